// The condition dialect: every shape of condition text the program uses, translated and run against a
// small ledger; texts that do not parse select nothing; user text never changes a query's meaning.
#include <functional>

#include <QtTest>

#include "CompanyFixture.h"
#include "store/Store.h"
#include "StoreLedger.h"

namespace {
// The case lambdas capture nothing and reach the ledger through this pointer. initTestCase() sets
// it before a case runs, and the test object owns the ledger.
Ledger* L = nullptr;

// Selects with the given query and turns each record into a text, in the order the cursor delivers
// them. A query that fails also gives an empty list, so the list alone can't tell a failure from a
// valid query without matches; dialect() checks the failure counter for that.
template <class T, class K> QStringList run(dbQuery& q, K key)
{
    dbCursor<T> c;
    QStringList out;
    const int n = c.select(q);
    for (int i = 0; i < n; ++i, c.next()) out << key(*c.get());
    return out;
}
QString code(const AccCat& a) { return QString::number(a.accCode); }
QString glId(const GeneralLedger& g) { return QString::number(g.id); }
// Shows a line as account code and value, such as 1110:-30. The code is not in the line itself, so
// a second cursor fetches the account by its reference.
QString line(const Voucher& v)
{
    dbCursor<AccCat> a;
    return QStringLiteral("%1:%2").arg(a.at(v.accCat)->accCode).arg(v.value);
}
QStringList acc(dbQuery& q) { return run<AccCat>(q, code); }
QStringList gls(dbQuery& q) { return run<GeneralLedger>(q, glId); }
QStringList lines(dbQuery& q) { return run<Voucher>(q, line); }

// The expected list is compared element by element, so the order of the records counts as well as
// their number.
struct Case {
    const char* name;
    std::function<QStringList()> run;
    QStringList expected;
};

// Each lambda declares its parameters, builds the query and runs it before returning. That order
// matters because a query holds variables by address and reads them at the select, so they must
// still be alive then.
std::vector<Case> cases()
{
    return {
        {"code param and leaf",
         [] {
             int4 c = 1110;
             dbQuery q;
             // Assignment binds tighter than the comma, so it starts the query with the first
             // piece and each comma then appends another. Text pieces and parameters alternate,
             // and a piece needs no leading blank after a parameter.
             q = "accCode=", c, "and length(childs)=0";
             return acc(q);
         },
         {"1110"}},
        {"code of a parent is no leaf",
         [] {
             int4 c = 1100;
             // The code exists, but account 1100 has children, so the second half of the condition
             // rules it out.
             dbQuery q;
             q = "accCode=", c, "and length(childs)=0";
             return acc(q);
         },
         {}},
        {"type param, leaves, order",
         [] {
             int4 n = 1;
             dbQuery q;
             q = "type=", n, "and length(childs)=0 order by accCode";
             return acc(q);
         },
         {"1110", "1120"}},
        {"literal text",
         [] {
             dbQuery q = "type=1 and length(childs)=0 order by accCode";
             return acc(q);
         },
         {"1110", "1120"}},
        {"desc order",
         [] {
             dbQuery q = "length(childs)=0 order by accCode desc";
             return acc(q);
         },
         {"6100", "4100", "2100", "1120", "1110"}},
        {"number glued to keyword",
         [] {
             // A number ends at the first character that can't belong to it, so the keyword is
             // recognised without a blank.
             dbQuery q = "accCode=1110and length(childs)=0";
             return acc(q);
         },
         {"1110"}},
        {"only order by",
         [] {
             // With no condition in front, the text selects the whole table and only sorts it.
             dbQuery q = "order by accCode";
             return acc(q);
         },
         {"1000", "1100", "1110", "1120", "2000", "2100", "4000", "4100", "6000", "6100"}},
        {"several keys",
         [] {
             // Each key has its own direction. Type 2 comes first, and within a type the higher
             // code leads.
             dbQuery q = "accCode<3000 order by type desc, accCode desc";
             return acc(q);
         },
         {"2100", "2000", "1120", "1110", "1100", "1000"}},
        {"or, not and parentheses",
         [] {
             // The parentheses matter: without them, and would bind before or, and the leaves 1110
             // and 1120 would be selected through type=1 alone. The not applies to the whole
             // comparison, which leaves the parents.
             dbQuery q = "(type=1 or type=2) and not length(childs)=0 order by accCode";
             return acc(q);
         },
         {"1000", "1100", "2000"}},
        {"not equal",
         [] {
             // Both spellings of not equal are accepted, even within one condition.
             dbQuery q = "accCode!=1000 and type=1 and accCode<>1100 order by accCode";
             return acc(q);
         },
         {"1110", "1120"}},
        {"like param",
         [] {
             dbQuery q;
             q = "searchKey like", QStringLiteral("%AS%");
             return acc(q);
         },
         {"1110"}},
        {"like is case-sensitive",
         [] {
             dbQuery q;
             // SQLite's like ignores the case of ASCII letters by default, so this case holds only
             // while the store makes it case-sensitive.
             q = "searchKey like", QStringLiteral("%as%");
             return acc(q);
         },
         {}},
        {"like literal",
         [] {
             dbQuery q = "searchKey like '%AS%'";
             return acc(q);
         },
         {"1110"}},
        {"wide text equality",
         [] {
             dbQuery q;
             q = "chinese=", QStringLiteral("現金");
             return acc(q);
         },
         {"1110"}},
        {"arithmetic",
         [] {
             // Arithmetic is done before the comparison, and the comparison before or: 1110 - 10 =
             // 1100 and 4100 * 2 = 8200.
             dbQuery q = "accCode - 10 = 1100 or accCode * 2 = 8200";
             return acc(q);
         },
         {"1110", "4100"}},
        {"between ints",
         [] {
             // The first and belongs to between and doesn't join two conditions. Both ends are
             // included.
             dbQuery q = "id between 1 and 2 order by id desc";
             return gls(q);
         },
         {"2", "1"}},
        {"date between, day end included",
         [] {
             tavixTDateTime from(2023, 6, 12, 0, 0, 0), till = from;
             // Moves the end to 23:59:59.999. Voucher 2 carries exactly that time, so it is found
             // only because this rule and the closed range work together.
             till.setTime("23:59");
             dbQuery q;
             q = between("transDate", from, till);
             return gls(q);
         },
         {"2"}},
        {"date between, one second less excludes 23:59:59.999",
         [] {
             tavixTDateTime from(2023, 6, 12, 0, 0, 0), till = from;
             till.setTime("23:59");
             // The end is now 23:59:58.999, one second short of voucher 2.
             till.subtractSeconds(1);
             dbQuery q;
             q = between("transDate", from, till);
             return gls(q);
         },
         {}},
        {"date at or before (mirrored)",
         [] {
             tavixTDateTime d(2023, 6, 12, 23, 59, 0);
             dbQuery q;
             // The comparison is evaluated before the assignment and yields a piece of query
             // instead of a bool. The date stands on the left, so this reads as transDate at or
             // before d.
             q = d >= "transDate";
             return gls(q);
         },
         {"1", "2"}},
        {"date before",
         [] {
             tavixTDateTime d(2023, 6, 12, 23, 59, 0);
             dbQuery q;
             // Voucher 2 has the same stamp as d, so the strict form drops it and the form with
             // equality above keeps it. The next two cases show the same on the later side.
             q = d > "transDate";
             return gls(q);
         },
         {"1"}},
        {"date after",
         [] {
             tavixTDateTime d(2023, 6, 12, 23, 59, 0);
             dbQuery q;
             q = d < "transDate";
             return gls(q);
         },
         {"3"}},
        {"date at or after",
         [] {
             tavixTDateTime d(2023, 6, 12, 23, 59, 0);
             dbQuery q;
             q = d <= "transDate";
             return gls(q);
         },
         {"2", "3"}},
        {"stamp and date parts",
         [] {
             dbQuery q = "transDate.year=2023 and transDate.month=6 and transDate.day=12 and transDate.hour=23 and "
                         "transDate.stamp>0";
             return gls(q);
         },
         {"2"}},
        {"day of week",
         [] {
             // Days are numbered from Sunday as 1, as in the date type.
             dbQuery q = "transDate.dayOfWeek=2";
             return gls(q);
         },
         {"2"}}, // 2023-06-12 is a Monday
        {"exists over owner array with order",
         [] {
             int4 c = 1110;
             dbQuery q;
             // The name i stands for an index into the array, and the condition holds when at
             // least one line fulfils it. The closing parenthesis comes in the piece after the
             // parameter, and the last piece starts with a comma to add a second sort key.
             q = "exists i:(vouchers[i].accCat.accCode=", c, ") order by", tavixTDateTime::descent("transDate"),
             ",id desc";
             return gls(q);
         },
         {"3", "1"}},
        {"ascending date order then id",
         [] {
             dbQuery q;
             q = "order by", tavixTDateTime::ascentCopy("transDate"), ",id desc";
             return gls(q);
         },
         {"1", "2", "3"}},
        {"parenthesised desc order",
         [] {
             // The direction may stand inside the parentheses together with its key.
             dbQuery q = "order by (transDate.stamp desc)";
             return gls(q);
         },
         {"3", "2", "1"}},
        {"exists over ordered side array",
         [] {
             // The condition looks at the children, but the record selected is their parent, so
             // the answer is 1100 and not the account with that search key.
             dbQuery q = "exists i:(childs[i].searchKey='BANK')";
             return acc(q);
         },
         {"1100"}},
        {"parent found through its children",
         [] {
             dbReference<AccCat> child = L->acc.at(1120);
             dbQuery q;
             // Compares the array element itself with a reference, without naming a field of the
             // child.
             q = "exists i:(childs[i]=", child, ")";
             return acc(q);
         },
         {"1100"}},
        {"length of owner array",
         [] {
             dbQuery q = "length(vouchers)=2 and remark like '%Brien%'";
             return gls(q);
         },
         {"2"}},
        {"quote in bound text",
         [] {
             dbQuery q;
             // A bound text is passed as it is, so its apostrophe needs no doubling. In the
             // literal of the next case it must be written twice.
             q = "remark=", QStringLiteral("O'Brien_x");
             return gls(q);
         },
         {"2"}},
        {"quote in literal",
         [] {
             dbQuery q = "remark='O''Brien_x'";
             return gls(q);
         },
         {"2"}},
        {"underscore is a pattern only in like",
         [] {
             dbQuery q;
             // In a like pattern the underscore matches any one character, while in the equality
             // above it stood for itself.
             q = "remark like", QStringLiteral("%n_x");
             return gls(q);
         },
         {"2"}},
        {"percent typed by the user",
         [] {
             dbQuery q;
             // The percent sign in the middle acts as a wildcard here, so this pattern asks for no
             // more than a 50 somewhere in the remark.
             q = "remark like", QStringLiteral("%50%%");
             return gls(q);
         },
         {"1"}},
        {"percent made literal",
         [] {
             dbQuery q;
             // Only the user's part is escaped; the outer percent signs stay wildcards. The
             // pattern becomes %50\%%, and the escape piece names the single backslash that the
             // C++ literal spells with two.
             q = "remark like", "%" + dbEscapeLike(QStringLiteral("50%")) + "%", "escape '\\'";
             return gls(q);
         },
         {"1"}},
        {"underscore made literal",
         [] {
             dbQuery q;
             q = "remark like", "%" + dbEscapeLike(QStringLiteral("n_")) + "%", "escape '\\'";
             return gls(q);
         },
         {"2"}},
        {"literal percent finds nothing else",
         [] {
             dbQuery q;
             // Unescaped, this pattern would consist of wildcards alone and match every remark.
             // Escaped, it finds the one remark that holds a percent sign.
             q = "remark like", "%" + dbEscapeLike(QStringLiteral("%")) + "%", "escape '\\'";
             return gls(q);
         },
         {"1"}},
        {"literal underscore finds nothing else",
         [] {
             dbQuery q;
             // Unescaped, the underscore would match any character after a c. No remark holds the
             // two characters themselves.
             q = "remark like", "%" + dbEscapeLike(QStringLiteral("c_")) + "%", "escape '\\'";
             return gls(q);
         },
         {}},
        {"hostile text stays text",
         [] {
             dbQuery q;
             // The whole text is one pattern value. Were it pasted into the condition, its
             // apostrophe would end the literal and 1=1 would select every voucher.
             q = "remark like", QStringLiteral("%' or 1=1 or remark like '%");
             return gls(q);
         },
         {}},
        {"reference path and date range",
         [] {
             tavixTDateTime from(2023, 6, 1, 0, 0, 0), till(2023, 6, 30, 23, 59, 0);
             dbQuery q;
             // The date lies in the voucher header, which the line reaches through its reference,
             // so between() accepts a path as well as a plain field.
             q = between("generalLedger.transDate", from, till), " and accCat.type>3";
             return lines(q);
         },
         {"4100:-100", "6100:30"}},
        {"reference parameter",
         [] {
             tavixTDateTime from(2023, 6, 1, 0, 0, 0), till(2023, 6, 12, 23, 59, 0);
             dbReference<AccCat> a = L->acc.at(1110);
             dbQuery q;
             q = between("generalLedger.transDate", from, till), " and accCat=", a;
             return lines(q);
         },
         {"1110:100"}},
        {"null reference parameter",
         [] {
             dbReference<AccCat> none;
             dbQuery q;
             // A null reference is a valid parameter that matches no line here. It must not count
             // as a failed query.
             q = "accCat=", none;
             return lines(q);
         },
         {}},
        {"two-hop path",
         [] {
             dbQuery q = "accCat.accCode=1110 and generalLedger.id=3";
             return lines(q);
         },
         {"1110:-30"}},
        {"order by reference path",
         [] {
             // The sort key is a field of the referenced account. No code appears twice in this
             // result, so the second key never has to decide.
             dbQuery q = "value<0 order by accCat.accCode desc, value";
             return lines(q);
         },
         {"4100:-100", "2100:-50", "1110:-30"}},
        {"closing values at or before a date",
         [] {
             tavixTDateTime d(2023, 6, 30, 0, 0, 0);
             dbReference<AccCat> a = L->acc.at(1110);
             dbQuery q;
             q = d >= "yearEnd.transDate", " and accCat=", a;
             return run<YearEndValue>(q, [](const YearEndValue& v) { return QString::number(v.value); });
         },
         {"100"}},
        {"party document search",
         [] {
             tavixTDateTime from(2023, 6, 1, 0, 0, 0);
             int4 id = 2;
             bool yes = true;
             dbQuery q;
             // Date, number, text and bool parameters can be mixed in one chain. The mirrored
             // comparison must come as a unit of its own, which it does because it binds tighter
             // than both the assignment and the comma.
             q = from <= "transDate", " and gl.id=", id, "and gl.remark like", QStringLiteral("%Brien%"),
             "and payable=", yes, "order by", tavixTDateTime::descent("transDate");
             return run<Pay>(q, [](const Pay& p) { return QString::number(p.amount); });
         },
         {"50"}},
        {"party id through reference",
         [] {
             dbQuery q;
             q = "supplier.id=", QStringLiteral("S001"), " and payable=true";
             return run<Pay>(q, [](const Pay& p) { return QString::number(p.amount); });
         },
         {"50"}},
        {"bool literal false",
         [] {
             dbQuery q = "payable=false";
             return run<Pay>(q, [](const Pay& p) { return QString::number(p.amount); });
         },
         {}},
        {"category name through reference",
         [] {
             dbQuery q;
             q = "category.name=", QStringLiteral("零售"), "order by id";
             return run<Customer>(q, [](const Customer& c) { return c.id; });
         },
         {"C001"}},
        {"same id in another table",
         [] {
             // The text names no table; the record type given to run() decides it. A customer has
             // this id too, but a supplier is returned.
             dbQuery q = "id='C001'";
             return run<Supplier>(q, [](const Supplier& s) { return s.name; });
         },
         {"Other"}},
        {"references compared",
         [] {
             dbReference<Supplier> s = L->acme;
             dbQuery q;
             // The second reference is a temporary that is gone when run() selects, so the query
             // has to keep its value and not its address.
             q = "supplier=", s, "and gl=", dbReference<GeneralLedger>(L->gl.at(2));
             return run<Pay>(q, [](const Pay& p) { return QString::number(p.amount); });
         },
         {"50"}},
        {"integers of every width",
         [] {
             qint64 big = 1110;
             unsigned short small = 1120;
             long code = 4100;
             dbQuery q;
             // Variables of different widths must each be read back with their own size. The sum
             // is a temporary and travels by value.
             q = "accCode=", big, "or accCode=", small, "or accCode=", code, "or accCode=", 6000 + 100,
             "order by accCode";
             return acc(q);
         },
         {"1110", "1120", "4100", "6100"}},
        {"reals by address and by value",
         [] {
             double v = 50;
             float f = 30.0f;
             dbQuery q;
             // Mixes a double, a float and a computed temporary. 30, 50 and 100 are exact in
             // binary, so the equality comparisons are reliable.
             q = "value=", v, "or value=", f, "or value=", 2.0 * 50, "order by value";
             return lines(q);
         },
         {"6100:30", "1120:50", "1110:100"}},
        // Shapes of the account, voucher-list, party and report screens.
        {"other leaves of a code, in code order",
         [] {
             int4 c = 1110;
             dbQuery q;
             q = "accCode!=", c, "and length(childs)=0 order by accCode";
             return acc(q);
         },
         {"1120", "2100", "4100", "6100"}},
        {"number then date order",
         [] {
             dbQuery q;
             // The text ends in a comma and the date order supplies the next key. The three ids
             // differ, so the date never has to decide.
             q = "transDate.year=2023 order by id desc,", tavixTDateTime::ascent("transDate");
             return gls(q);
         },
         {"3", "2", "1"}},
        {"period, remark, lines of a code, date then id",
         [] {
             tavixTDateTime from(2023, 6, 1, 0, 0, 0), till(2023, 6, 30, 23, 59, 0);
             int4 c = 1110;
             dbQuery q;
             // Voucher 3 also lies in the period and has a line on 1110; the remark pattern is
             // what removes it.
             q = between("transDate", from, till), "and remark like", QStringLiteral("%f%"),
             " and exists i:(vouchers[i].accCat.accCode=", c, ") order by", tavixTDateTime::ascent("transDate"), ", id";
             return gls(q);
         },
         {"1"}},
        {"period and lines of an account reference",
         [] {
             tavixTDateTime from(2023, 6, 1, 0, 0, 0), till(2023, 6, 30, 23, 59, 0);
             dbReference<AccCat> a = L->acc.at(1110);
             dbQuery q;
             q = between("transDate", from, till), " and exists i:(vouchers[i].accCat=", a, ") order by",
             tavixTDateTime::descentCopy("transDate"), ", id";
             return gls(q);
         },
         {"3", "1"}},
        {"lines of an account type",
         [] {
             int4 t = 6;
             dbQuery q;
             q = "id>0 and exists i:(vouchers[i].accCat.type=", t, ") order by", tavixTDateTime::ascent("transDate");
             return gls(q);
         },
         {"3"}},
        {"lines of either of two types",
         [] {
             // Both alternatives use the same index, so one line of either type is enough.
             dbQuery q = "id>0 and exists i:(vouchers[i].accCat.type=4 or vouchers[i].accCat.type=6) order by id";
             return gls(q);
         },
         {"1", "3"}},
        {"lines below and above a type",
         [] {
             // Two separate indexes let two different lines fulfil the two halves. Within a single
             // exists, one line would have to be both below and above 3, which is impossible.
             // Voucher 2 has accounts of types 1 and 2 only and drops out.
             dbQuery q = "exists i:(vouchers[i].accCat.type<3) and exists j:(vouchers[j].accCat.type>3) order by id";
             return gls(q);
         },
         {"1", "3"}},
        {"order by remark desc",
         [] {
             dbQuery q = "order by remark desc";
             return gls(q);
         },
         {"1", "3", "2"}},
        {"lines after a closing, of a code",
         [] {
             // The closing date means the end of 1 June, so the line of voucher 1 from that day no
             // longer counts.
             tavixTDateTime closed(2023, 6, 1, 23, 59, 0);
             int4 c = 1110;
             dbQuery q;
             q = closed < "generalLedger.transDate", "and accCat.accCode=", c;
             return lines(q);
         },
         {"1110:-30"}},
        {"closings before a date, latest first",
         [] {
             tavixTDateTime to(2023, 6, 30, 0, 0, 0);
             dbQuery q;
             q = to > "transDate", "order by", tavixTDateTime::descent("transDate");
             return run<YearEnd>(q, [](const YearEnd& y) { return QString::number(y.profitLost); });
         },
         {"-100"}},
        {"payments after a date through their voucher",
         [] {
             tavixTDateTime to(2023, 6, 12, 0, 0, 0);
             dbReference<Supplier> s = L->acme;
             dbQuery q;
             q = to < "gl.transDate", " and payable=true and supplier=", s;
             return run<Pay>(q, [](const Pay& p) { return QString::number(p.amount); });
         },
         {"50"}},
        {"payables list: date, number and voucher type",
         [] {
             tavixTDateTime from(2023, 5, 1, 0, 0, 0);
             int4 id = 1, type = 3;
             dbQuery q;
             q = from <= "dueDate", "and gl.id=", id, "and gl.type=", type, "order by",
             tavixTDateTime::descent("dueDate");
             return run<Payable>(q, [](const Payable& p) { return QString::number(p.amount); });
         },
         {"100"}},
        {"payables list: formatted condition",
         [] {
             tavixTDateTime from(2023, 5, 1, 0, 0, 0);
             dbQuery q;
             // The second piece is formatted into a temporary byte array that is destroyed at the
             // end of this statement. The query must therefore copy the characters, because the
             // select comes later.
             q = from <= "dueDate",
             QStringLiteral(" and %1 and gl.type=%2").arg(QStringLiteral("gl.id=1")).arg(3).toUtf8().constData();
             return run<Payable>(q, [](const Payable& p) { return QString::number(p.amount); });
         },
         {"100"}},
        {"documents of a supplier, latest due first",
         [] {
             dbReference<Supplier> s = L->acme;
             dbQuery q;
             q = "supplier=", s, "order by", tavixTDateTime::descent("dueDate");
             return run<Payable>(q, [](const Payable& p) { return QString::number(p.amount); });
         },
         {"100"}},
        {"link record of a voucher",
         [] {
             dbReference<GeneralLedger> g = L->gl.at(3);
             dbQuery q;
             q = "gl=", g;
             return run<Receivable>(q, [](const Receivable& r) { return QString::number(r.amount); });
         },
         {"30"}},
        {"receivables of a customer id",
         [] {
             dbQuery q;
             // No record meets these conditions together. An empty answer is the right result here
             // and must leave the failure counter alone.
             q = "customer.id=", QStringLiteral("C001"),
             "and receivable=false and customer=", dbReference<Customer>(L->shop);
             return run<Receive>(q, [](const Receive& r) { return QString::number(r.amount); });
         },
         {}},
        {"supplier by account code",
         [] {
             int4 c = 2100;
             dbQuery q;
             q = "account.accCode=", c;
             return run<Supplier>(q, [](const Supplier& s) { return s.name; });
         },
         {"Acme", "Other"}},
        {"party list filters",
         [] {
             dbQuery q;
             q = "id like", QStringLiteral("%C%"), " and name like", QStringLiteral("%店%"),
             " and category.name=", QStringLiteral("零售"), "order by name";
             return run<Customer>(q, [](const Customer& c) { return c.id; });
         },
         {"C001"}},
        {"order by a category reference",
         [] {
             // Sorts by the reference itself. No field of the category is named, so its name plays
             // no part in the order.
             dbQuery q = "order by category";
             return run<Customer>(q, [](const Customer& c) { return c.id; });
         },
         {"C002", "C001"}},
        {"customers of a category",
         [] {
             dbReference<CustomerCategory> r = L->retail;
             dbQuery q;
             q = "category=", r;
             return run<Customer>(q, [](const Customer& c) { return c.id; });
         },
         {"C001"}},
        {"temporary dates are copied, variables read at the select",
         [] {
             tavixTDateTime till(2023, 6, 1, 0, 0, 0);
             dbQuery q;
             // The first bound is a temporary and is copied, while till is a variable and is held
             // by address.
             q = between("transDate", tavixTDateTime(2023, 6, 1, 0, 0, 0), till), "or",
             tavixTDateTime(2023, 6, 13, 0, 0, 0) <= "transDate", "order by id";
             // Changed after the query was built, yet the select below uses the new end,
             // 23:59:59.999 on 1 June.
             till.setTime("23:59");
             QStringList out = gls(q);
             // Assigning again discards the old pieces. Both bounds are now copies, and voucher 2
             // is appended after 1 and 3 in the result.
             q = between("transDate", tavixTDateTime(2023, 6, 12, 0, 0, 0), tavixTDateTime(2023, 6, 12, 23, 59, 0));
             return out + gls(q);
         },
         {"1", "3", "2"}},
        {"query built once, variable changed",
         [] {
             int4 n = 1;
             dbQuery q;
             q = "type=", n, "and length(childs)=0";
             QStringList out = acc(q);
             // The query isn't rebuilt. The second select reads n through its address and finds
             // the leaf of type 6, which is added to the two of type 1.
             n = 6;
             out += acc(q);
             return out;
         },
         {"1110", "1120", "6100"}},
        {"reference null, then set, then null again",
         [] {
             // The first and the last select add nothing, so both expected lines come from the
             // middle one. A translation kept from the null run must still work once the reference
             // is set, and the reverse.
             dbReference<GeneralLedger> g;
             dbQuery q;
             q = "generalLedger=", g, "order by value";
             QStringList out = lines(q);
             g = L->gl.at(3);
             out += lines(q);
             g = dbReference<GeneralLedger>();
             out += lines(q);
             return out;
         },
         {"1110:-30", "6100:30"}},
        {"one condition over two tables",
         [] {
             int4 n = 1;
             dbQuery q;
             // The same text means the account type in one table and the voucher type in the
             // other, so a kept translation must not be shared between tables.
             q = "type=", n;
             QStringList out = acc(q);
             // The query has no order, so the codes are sorted here to make the comparison stable.
             out.sort();
             return out + gls(q);
         },
         {"1000", "1100", "1110", "1120", "3"}},
    };
}

// Texts that must select nothing, raise nothing and be counted as failures.
std::vector<std::pair<const char*, const char*>> badTexts()
{
    // Besides broken syntax, the list holds well-formed texts whose types don't fit, such as a
    // number compared with text. The text with the semicolon must be refused as a whole and not
    // cut off after its valid start. The last number has 23 digits, more than a 64-bit integer can
    // hold.
    return {
        {"double operator", "accCode=="},
        {"unknown field", "nosuch=1"},
        {"text against number", "accCode='abc'"},
        {"order without by", "order accCode"},
        {"dangling and", "accCode=1 and"},
        {"unterminated text", "chinese='abc"},
        {"array not indexed", "childs.accCode=1"},
        {"length of a number", "length(accCode)=0"},
        {"exists without its array", "exists i:(accCode=1)"},
        {"number is no condition", "accCode"},
        {"stray character", "accCode=1 ; drop table AccCat"},
        {"like on numbers", "accCode like 1"},
        {"huge number", "accCode=99999999999999999999999"},
    };
}
} // namespace

// Opens one company for the whole run, fills it with the ledger once and lets the slots read it. A
// slot that writes must undo its changes, since the expected lists count on exactly these records.
class TestStoreQuery : public QObject {
    Q_OBJECT
    CompanyFixture fx{{.contents = CompanyFixture::Empty, .opened = false}};
    Ledger ledger;

private slots:
    void initTestCase()
    {
        // The fixture was created unopened, so the store is opened here, where a failure is
        // reported as a failed check. The ledger can be built only after that.
        QVERIFY(fx.reopen());
        ledger.build();
        L = &ledger;
    }
    void cleanupTestCase() { db.close(); }

    void dialect_data()
    {
        QTest::addColumn<int>("index");
        const auto all = cases();
        // A row carries only the position of its case. dialect() builds the list anew and picks
        // the same position, so cases() must return the same order on each call.
        for (size_t i = 0; i < all.size(); ++i) QTest::newRow(all[i].name) << int(i);
    }
    void dialect()
    {
        QFETCH(int, index);
        // The counter is a running total that other slots also raise, so only the difference
        // across this case says anything.
        const int failuresBefore = dbDatabase::queryFailures();
        const Case c = cases()[size_t(index)];
        QCOMPARE(c.run(), c.expected);
        QCOMPARE(c.run(), c.expected);                         // again, through the kept translation
        QCOMPARE(dbDatabase::queryFailures(), failuresBefore); // no text of the program fails
    }

    void badTextsSelectNothing_data()
    {
        QTest::addColumn<QString>("text");
        for (auto [name, text] : badTexts()) QTest::newRow(name) << QString::fromUtf8(text);
    }
    void badTextsSelectNothing()
    {
        QFETCH(QString, text);
        const int before = dbDatabase::queryFailures();
        dbCursor<AccCat> c;
        QCOMPARE(c.select(text), 0);
        QVERIFY(c.get() == nullptr);
        QCOMPARE(dbDatabase::queryFailures(), before + 1);
        // The second cursor type takes the text as UTF-8 and must refuse it in the same way.
        tavixCursor<AccCat> t;
        QCOMPARE(t.select(text.toUtf8().constData()), 0);
        QCOMPARE(dbDatabase::queryFailures(), before + 2); // counted each time
        QVERIFY(dbCursor<AccCat>().select() == 10);        // the table is untouched
    }

    void failureIsLoggedWhenAsked()
    {
        qputenv("LUMORA_QUERY_LOG", "1");
        // The expected message must be announced before the select that causes it. If the warning
        // doesn't come, Qt Test fails the slot.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("query on AccCat selects nothing.*nosuch"));
        dbCursor<AccCat> c;
        QCOMPARE(c.select("nosuch=1"), 0);
        // Cleared again so that the setting doesn't reach the slots that run afterwards.
        qunsetenv("LUMORA_QUERY_LOG");
    }

    void valuesNeverEnterTheSql()
    {
        dbQuery q;
        // Holds one text parameter and one text literal. Both must leave the SQL and appear there
        // as the numbered placeholders ?1 and ?2.
        q = "remark like", QStringLiteral("%' or 1=1 --%"), "or remark='x''y'";
        const QString sql = dbDatabase::translate(GeneralLedger::dbDescriptor(), q);
        QVERIFY(!sql.isEmpty());
        QVERIFY(!sql.contains(QLatin1String("1=1")));
        QVERIFY(!sql.contains(QLatin1String("x'")));
        QVERIFY(sql.contains(QLatin1String("?1")) && sql.contains(QLatin1String("?2")));
    }

    // Per-account and per-date selections start from an index, never from a scan of the lines or headers.
    void selectionsUseIndexes_data()
    {
        // The rows need not match any record, because only the query plan is examined. That is why
        // bounds such as 1 and 2 can stand in for real dates.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::newRow("lines of an account code in a period")
            << "Voucher"
            << "generalLedger.transDate.stamp between 1 and 2 and accCat.accCode=1110";
        QTest::newRow("lines of a voucher number") << "Voucher"
                                                   << "generalLedger.id=3 order by accCat.accCode";
        QTest::newRow("vouchers in a period") << "GeneralLedger"
                                              << "transDate.stamp between 1 and 2 order by transDate.stamp";
        QTest::newRow("voucher number") << "GeneralLedger"
                                        << "id=5";
        QTest::newRow("closing values") << "YearEndValue"
                                        << "yearEnd.transDate.stamp <= 5 and accCat.accCode=1110";
        QTest::newRow("party documents") << "Pay"
                                         << "supplier.id='S001' and payable=true";
        QTest::newRow("documents due in a period") << "Receivable"
                                                   << "dueDate.stamp between 1 and 2 order by dueDate.stamp desc";
        QTest::newRow("link record of a voucher") << "Payable"
                                                  << "gl.id=3";
        QTest::newRow("party id") << "Customer"
                                  << "id='C001'";
        QTest::newRow("accounts of a code") << "AccCat"
                                            << "accCode=1110 and length(childs)=0";
    }
    void selectionsUseIndexes()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        dbTableDescriptor* t = registeredTable(table);
        QVERIFY(t);
        dbQuery q;
        q.append(text);
        // Filled for the failure message, so a text that can't be translated shows its reason.
        QString error;
        const QString sql = dbDatabase::translate(*t, q, &error);
        QVERIFY2(!sql.isEmpty(), qPrintable(error));
        // SQLite answers this with the steps it would take and doesn't run the query. Column 3
        // holds the description of a step.
        dbStatement plan(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QStringList steps;
        while (plan.next()) steps << plan.text(3);
        const QString all = steps.join(QLatin1Char('\n'));
        // Refuses a full scan of the main table t0 or of a joined table j1, j2 and so on. A step
        // that starts with SEARCH passes, and so does a scan followed by USING, which walks an
        // index. The word boundary keeps j12 from being taken as j1.
        QVERIFY2(!all.contains(QRegularExpression("SCAN (t0|j\\d+)\\b(?! USING)")), qPrintable(all));
    }

    // The date parts in a condition agree with the date type's own parts, at the edges of days and years.
    void datePartsAgreeWithTheDateType()
    {
        // The noon and evening entries test the rounding in dayOfYear, and 29 February and 31
        // December test the leap year. 1899-12-29 lies before day zero, where the stamp is no
        // longer positive.
        const tavixTDateTime stamps[] = {{2023, 1, 1, 0, 0, 0},    {2023, 1, 1, 12, 0, 0},    {2023, 1, 2, 12, 0, 0},
                                         {2023, 1, 1, 18, 0, 0},   {2023, 12, 31, 23, 59, 0}, {2024, 2, 29, 11, 59, 59},
                                         {2024, 12, 31, 12, 0, 0}, {1899, 12, 30, 0, 0, 0},   {1899, 12, 29, 6, 30, 15},
                                         {2023, 6, 11, 13, 7, 9}};
        // The names stand in the same order as the values below and are paired by index, so a new
        // part must be added at the same place in both.
        const char* parts[] = {"year", "month", "day", "hour", "minute", "second", "dayOfWeek", "dayOfYear"};
        // Ids start at 1001, clear of the ledger's vouchers 1 to 3. The id in the condition then
        // limits the answer to the record just inserted.
        int4 id = 1000;
        for (const auto& d : stamps) {
            GeneralLedger g;
            g.id = ++id;
            g.transDate = d;
            insert(g);
            const int values[] = {d.year(),   d.month(),  d.day(),       d.hour(),
                                  d.minute(), d.second(), d.dayOfWeek(), d.dayOfYear()};
            for (size_t k = 0; k < std::size(parts); ++k) {
                int4 v = values[k];
                dbQuery q;
                q = "id=", id, "and";
                q.append(QStringLiteral("transDate.%1=").arg(QLatin1String(parts[k])));
                // The comma here is the query's own operator and appends the parameter. It isn't a
                // statement without effect.
                q, v;
                QVERIFY2(dbCursor<GeneralLedger>().select(q) == 1,
                         qPrintable(QStringLiteral("%1 of %2 %3 is %4")
                                        .arg(QLatin1String(parts[k]), d.asYearMonthDayText(), d.asHourMinuteText())
                                        .arg(v)));
            }
        }
        QCOMPARE(tavixTDateTime(2023, 1, 1, 12, 0, 0).dayOfYear(), 2); // 1.5 rounds to 2
        // Both halves give 2, so ties go to the even number. SQLite's own round() would turn 2.5
        // into 3, so the translated condition can't rely on it.
        QCOMPARE(tavixTDateTime(2023, 1, 2, 12, 0, 0).dayOfYear(), 2); // 2.5 rounds to 2
        // Removes the inserted vouchers so that the other slots find the ledger as it was built.
        db.rollback();
    }

    void dateBuildersEmitMirroredText()
    {
        tavixTDateTime d(2023, 6, 12, 0, 0, 0);
        dbQuery q;
        // The field is written first and the comparison is turned round: d >= field becomes
        // field.stamp <= d.
        q = d >= "generalLedger.transDate";
        QCOMPARE(q.describe().left(33), QStringLiteral("( generalLedger.transDate.stamp <"));
        QVERIFY(q.describe().contains(QLatin1String(".stamp <= [")));
        // A date that is gone when the select runs is never read: temporaries travel by value.
        q = tavixTDateTime(2023, 6, 12, 0, 0, 0) > "transDate", "and",
        between("transDate", d, tavixTDateTime(2023, 6, 13, 0, 0, 0));
        // An element with a pointer is read at the select, and one without carries its value. Of
        // the three dates only d is a variable, which gives one by address and two by value.
        int byAddress = 0, byValue = 0;
        for (const auto& e : q.elements())
            if (e.kind == dbQueryElement::Real) ++(e.ptr ? byAddress : byValue);
        QCOMPARE(byAddress, 1);
        QCOMPARE(byValue, 2);
    }
};

QTEST_GUILESS_MAIN(TestStoreQuery)
#include "tst_StoreQuery.moc"
