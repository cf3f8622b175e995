// The party rules on a real company file: categories and the id proposal, storing and removing
// parties, the balance as at a day and the list's search, and the workbook import's checks.

#include <QtTest>
#include <limits>

#include "PartyFixture.h"
#include "SheetRows.h"
#include "parties/PartyBalance.h"
#include "parties/PartyImport.h"
#include "core/Amounts.h"

Q_DECLARE_METATYPE(PartyKind)

namespace {
using Outcome = PartyCategories::Outcome;
constexpr int kTop = std::numeric_limits<int>::max();

void kinds()
{
    QTest::addColumn<PartyKind>("kind");
    QTest::newRow("customer") << PartyKind::Customer;
    QTest::newRow("supplier") << PartyKind::Supplier;
}

QStringList ids(const QVector<PartyListRow>& rows)
{
    QStringList out;
    for (const PartyListRow& r : rows) out << r.id;
    return out;
}

// The balance by the rule as first written, one selection per document kind: the stored amount, the
// settlements that lowered it added back and the invoices taken off when dated after the day.
double perRecordBalance(PartyKind kind, oid_t party, const QDate& day)
{
    const tavixTDateTime end = PartyBalance::endOfDay(day);
    double balance = PartyFixture::party(kind, party).amount;
    if (kind == PartyKind::Supplier) {
        dbCursor<Pay> pays;
        dbQuery q;
        q = "transDate.stamp >", end.stamp, " and payable=true and supplier=", dbReference<Supplier>(party);
        for (Pay* p = pays.select(q) ? pays.first() : nullptr; p; p = pays.next()) balance += p->amount;
        dbCursor<Payable> docs;
        dbQuery d;
        d = "dueDate.stamp >", end.stamp, " and supplier=", dbReference<Supplier>(party);
        for (Payable* p = docs.select(d) ? docs.first() : nullptr; p; p = docs.next()) balance -= p->amount;
    } else {
        dbCursor<Receive> pays;
        dbQuery q;
        q = "transDate.stamp >", end.stamp, " and receivable=true and customer=", dbReference<Customer>(party);
        for (Receive* p = pays.select(q) ? pays.first() : nullptr; p; p = pays.next()) balance += p->amount;
        dbCursor<Receivable> docs;
        dbQuery d;
        d = "dueDate.stamp >", end.stamp, " and customer=", dbReference<Customer>(party);
        for (Receivable* p = docs.select(d) ? docs.first() : nullptr; p; p = docs.next()) balance -= p->amount;
    }
    return balance;
}
} // namespace

class PartyRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void categoryNames_data() { kinds(); }
    void categoryNames();
    void counterTexts_data();
    void counterTexts();
    void categoryDeletion();
    void proposal();
    void proposalAtTheTop();
    void storingParties_data() { kinds(); }
    void storingParties();
    void removingParties_data() { kinds(); }
    void removingParties();
    void balanceAsAtADay_data() { kinds(); }
    void balanceAsAtADay();
    void listFiltersAndOrders();
    void listMatchesThePerRecordRule();
    void importChecks();
    void importStoresAllOrNothing();
};

void PartyRulesTest::categoryNames()
{
    QFETCH(PartyKind, kind);
    PartyFixture f;
    PartyCategories c(kind);
    oid_t shop = 0, obrien = 0;
    QCOMPARE(c.add({QStringLiteral("零售"), QStringLiteral("R"), QStringLiteral("1")}, &shop), Outcome::Done);
    QCOMPARE(c.add({QStringLiteral("O'Brien"), QStringLiteral("OB"), QStringLiteral("1")}, &obrien), Outcome::Done);
    // Bound, never pasted: a name with an apostrophe is found as a duplicate.
    QCOMPARE(c.add({QStringLiteral("O'Brien"), QString(), QStringLiteral("1")}), Outcome::DuplicateName);
    QCOMPARE(c.add({QStringLiteral("零售"), QString(), QStringLiteral("1")}), Outcome::DuplicateName);
    QCOMPARE(c.change(shop, {QStringLiteral("O'Brien"), QStringLiteral("R"), QStringLiteral("1")}),
             Outcome::DuplicateName);
    // The other kind's categories are no duplicates.
    const PartyKind other = kind == PartyKind::Customer ? PartyKind::Supplier : PartyKind::Customer;
    QCOMPARE(PartyCategories(other).add({QStringLiteral("零售"), QString(), QStringLiteral("1")}), Outcome::Done);
    // Changing only the prefix or the counter keeps the name and checks nothing; the proposal follows.
    QCOMPARE(c.change(shop, {QStringLiteral("零售"), QStringLiteral("S"), QStringLiteral("40")}), Outcome::Done);
    QCOMPARE(c.proposal(shop), QStringLiteral("S40"));
    QCOMPARE(c.list().size(), 2);
    QCOMPARE(c.list().first().name, QStringLiteral("零售"));
}

void PartyRulesTest::counterTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: refused
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("top") << "2147483647" << kTop;
    QTest::newRow("letters") << "x" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("past the top") << "2147483648" << -1;
    QTest::newRow("decimal") << "1.5" << -1;
    QTest::newRow("empty") << "" << -1;
}

// A counter is a whole number 0 to 2147483647; anything else writes nothing.
void PartyRulesTest::counterTexts()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    PartyFixture f;
    PartyCategories c(PartyKind::Customer);
    oid_t oid = 0;
    const Outcome added = c.add({QStringLiteral("批發"), QStringLiteral("W"), text}, &oid);
    if (value < 0) {
        QCOMPARE(added, Outcome::BadCounter);
        QVERIFY(c.list().isEmpty());
        const oid_t kept =
            PartyFixture::addCategory(PartyKind::Customer, QStringLiteral("零售"), QStringLiteral("R"), 5);
        QCOMPARE(c.change(kept, {QStringLiteral("零售"), QStringLiteral("R"), text}), Outcome::BadCounter);
        QCOMPARE(PartyFixture::counter(PartyKind::Customer, kept), 5);
    } else {
        QCOMPARE(added, Outcome::Done);
        QCOMPARE(PartyFixture::counter(PartyKind::Customer, oid), value);
    }
}

void PartyRulesTest::categoryDeletion()
{
    PartyFixture f;
    const PartyKind kind = PartyKind::Supplier;
    PartyCategories c(kind);
    const oid_t used = PartyFixture::addCategory(kind, QStringLiteral("原料"), QStringLiteral("M"));
    const oid_t spare = PartyFixture::addCategory(kind, QStringLiteral("雜項"));
    const oid_t party = PartyFixture::addParty(kind, used, QStringLiteral("M1"), QStringLiteral("大興"));
    // A party marked removed still uses its category.
    PartyRecord p = PartyFixture::party(kind, party);
    p.removed = true;
    QCOMPARE(PartyRules(kind).update(party, p), PartyRules::Outcome::Done);
    QCOMPARE(c.remove(used), Outcome::InUse);
    QCOMPARE(c.list().size(), 2);
    QCOMPARE(c.remove(spare), Outcome::Done);
    QCOMPARE(PartyRules(kind).remove(party), PartyRules::Outcome::Done);
    QCOMPARE(c.remove(used), Outcome::Done); // the last one
    QVERIFY(c.list().isEmpty());
    QCOMPARE(c.remove(used), Outcome::Missing);
}

void PartyRulesTest::proposal()
{
    PartyFixture f;
    const PartyKind kind = PartyKind::Customer;
    PartyCategories c(kind);
    const oid_t bare = PartyFixture::addCategory(kind, QStringLiteral("無首字"), QString(), 7);
    QCOMPARE(c.proposal(bare), QStringLiteral("7"));
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"), QStringLiteral("C"), 3);
    // Ids typed by hand or imported do not move the counter; the proposal skips them.
    PartyFixture::addParty(kind, bare, QStringLiteral("C3"), QStringLiteral("甲"));
    QCOMPARE(c.proposal(cat), QStringLiteral("C4"));
    PartyFixture::addParty(kind, bare, QStringLiteral("C4"), QStringLiteral("乙"));
    QCOMPARE(c.proposal(cat), QStringLiteral("C5"));
    QCOMPARE(PartyFixture::counter(kind, cat), 3);
    // Storing a party of the category advances its counter, whatever id it took.
    PartyFixture::addParty(kind, cat, QStringLiteral("X"), QStringLiteral("丙"));
    QCOMPARE(PartyFixture::counter(kind, cat), 4);
    QCOMPARE(c.proposal(cat), QStringLiteral("C5"));
    // Ids of the other kind are not in the way.
    PartyFixture::addParty(PartyKind::Supplier, PartyFixture::addCategory(PartyKind::Supplier, QStringLiteral("S")),
                           QStringLiteral("C5"), QStringLiteral("丁"));
    QCOMPARE(c.proposal(cat), QStringLiteral("C5"));
}

void PartyRulesTest::proposalAtTheTop()
{
    PartyFixture f;
    const PartyKind kind = PartyKind::Supplier;
    PartyCategories c(kind);
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("頂"), QStringLiteral("T"), kTop);
    QCOMPARE(c.proposal(cat), QStringLiteral("T2147483647"));
    PartyFixture::addParty(kind, cat, QStringLiteral("T2147483647"), QStringLiteral("甲"));
    // The advance leaves the counter at the top, never wraps; with that id taken nothing is offered.
    QCOMPARE(PartyFixture::counter(kind, cat), kTop);
    QCOMPARE(c.proposal(cat), QString());
}

void PartyRulesTest::storingParties()
{
    QFETCH(PartyKind, kind);
    PartyFixture f;
    PartyRules rules(kind);
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"), QStringLiteral("P"));
    const oid_t a = PartyFixture::addParty(kind, cat, QStringLiteral("O'1"), QStringLiteral("甲"), 120);
    QCOMPARE(PartyFixture::counter(kind, cat), 2);

    // The same id, typed with its apostrophe, is a duplicate; nothing is stored, no counter moves.
    PartyRecord dup;
    dup.id = QStringLiteral("O'1");
    dup.name = QStringLiteral("乙");
    dup.category = cat;
    QCOMPARE(rules.insert(dup), PartyRules::Outcome::DuplicateId);
    QCOMPARE(PartyFixture::partyCount(kind), 1);
    QCOMPARE(PartyFixture::counter(kind, cat), 2);
    // Compared as stored: a trailing blank makes another id.
    dup.id = QStringLiteral("O'1 ");
    oid_t b = 0;
    QCOMPARE(rules.insert(dup, &b), PartyRules::Outcome::Done);

    // An update keeps the balance; an unchanged id is not judged, even on a file that holds it twice
    // (older files may); a changed one must be free.
    PartyRecord older = PartyFixture::party(kind, a);
    if (kind == PartyKind::Customer) {
        Customer twin;
        twin.id = older.id;
        twin.name = QStringLiteral("舊");
        insert(twin);
    } else {
        Supplier twin;
        twin.id = older.id;
        twin.name = QStringLiteral("舊");
        insert(twin);
    }
    older.name = QStringLiteral("甲改");
    older.amount = 0;
    QCOMPARE(rules.update(a, older), PartyRules::Outcome::Done);
    QCOMPARE(PartyFixture::party(kind, a).name, QStringLiteral("甲改"));
    QCOMPARE(PartyFixture::party(kind, a).amount, 120.0);
    older.id = dup.id;
    QCOMPARE(rules.update(a, older), PartyRules::Outcome::DuplicateId);
    QCOMPARE(PartyFixture::party(kind, a).id, QStringLiteral("O'1"));
    QCOMPARE(PartyFixture::counter(kind, cat), 3);
}

void PartyRulesTest::removingParties()
{
    QFETCH(PartyKind, kind);
    PartyFixture f;
    PartyRules rules(kind);
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"));
    const oid_t invoiced = PartyFixture::addParty(kind, cat, QStringLiteral("A"), QStringLiteral("甲"));
    const oid_t paid = PartyFixture::addParty(kind, cat, QStringLiteral("B"), QStringLiteral("乙"));
    const oid_t free = PartyFixture::addParty(kind, cat, QStringLiteral("C"), QStringLiteral("丙"));
    PartyFixture::addInvoice(kind, invoiced, tavixTDateTime(2024, 6, 1, 9, 0, 0), 10);
    PartyFixture::addSettlement(kind, invoiced, tavixTDateTime(2024, 6, 2, 9, 0, 0), 10);
    PartyFixture::addSettlement(kind, paid, tavixTDateTime(2024, 6, 2, 9, 0, 0), 10, false);
    QCOMPARE(rules.remove(invoiced), PartyRules::Outcome::HasDocuments);
    QCOMPARE(rules.remove(paid), PartyRules::Outcome::HasSettlements);
    QCOMPARE(rules.remove(free), PartyRules::Outcome::Done);
    QCOMPARE(PartyFixture::partyCount(kind), 2);
}

void PartyRulesTest::balanceAsAtADay()
{
    QFETCH(PartyKind, kind);
    PartyFixture f; // today is 2024-06-15
    const PartyBalance balance(kind);
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"));
    // 300 on file after an invoice of 100 and a payment of 50, both today.
    const oid_t example = PartyFixture::addParty(kind, cat, QStringLiteral("A"), QStringLiteral("甲"), 300);
    PartyFixture::addInvoice(kind, example, tavixTDateTime(2024, 6, 15, 9, 0, 0), 100);
    PartyFixture::addSettlement(kind, example, tavixTDateTime(2024, 6, 15, 11, 0, 0), 50);
    // A payment that did not lower the balance changes no day's figure.
    PartyFixture::addSettlement(kind, example, tavixTDateTime(2024, 6, 20, 9, 0, 0), 999, false);
    QCOMPARE(balance.asAt(example, QDate(2024, 6, 14)), 250.0);
    QCOMPARE(balance.asAt(example, QDate(2024, 6, 15)), 300.0);
    QCOMPARE(balance.asAt(example, QDate(2024, 6, 16)), 300.0);

    // An invoice at 23:59:30 of a day belongs to that day; one dated after today is undone for today
    // as for any day before it.
    const oid_t later = PartyFixture::addParty(kind, cat, QStringLiteral("B"), QStringLiteral("乙"), 500);
    PartyFixture::addInvoice(kind, later, tavixTDateTime(2024, 6, 10, 23, 59, 30), 40);
    PartyFixture::addInvoice(kind, later, tavixTDateTime(2024, 6, 20, 9, 0, 0), 200);
    QCOMPARE(balance.asAt(later, QDate(2024, 6, 10)), 300.0);
    QCOMPARE(balance.asAt(later, QDate(2024, 6, 9)), 260.0);
    QCOMPARE(balance.asAt(later, QDate(2024, 6, 15)), 300.0);
    QCOMPARE(balance.asAt(later, QDate(2024, 6, 20)), 500.0);

    PartyListFilter filter;
    filter.day = QDate(2024, 6, 14);
    const QVector<PartyListRow> rows = balance.list(filter);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].balance, 250.0);
    QCOMPARE(rows[1].balance, 300.0);
    QCOMPARE(partyListTotal(rows), 550.0);
}

void PartyRulesTest::listFiltersAndOrders()
{
    PartyFixture f;
    const PartyKind kind = PartyKind::Supplier;
    const oid_t late = PartyFixture::addCategory(kind, QStringLiteral("乙類"));
    const oid_t early = PartyFixture::addCategory(kind, QStringLiteral("甲類"));
    PartyFixture::addParty(kind, early, QStringLiteral("B2"), QStringLiteral("Zeta"));
    PartyFixture::addParty(kind, late, QStringLiteral("A1"), QStringLiteral("Alpha_1"));
    PartyFixture::addParty(kind, early, QStringLiteral("10%OFF"), QStringLiteral("Beta"));
    PartyFixture::addParty(kind, late, QStringLiteral(" C3 "), QStringLiteral("Alpha21"));
    const PartyBalance balance(kind);
    auto listed = [&](auto change) {
        PartyListFilter filter;
        filter.day = QDate(2024, 6, 15);
        change(filter);
        return ids(balance.list(filter));
    };
    // By category: the category's identity, not its name.
    QCOMPARE(listed([](PartyListFilter&) {}), (QStringList{"A1", " C3 ", "B2", "10%OFF"}));
    QCOMPARE(listed([](PartyListFilter& x) { x.sortBy = 1; }), (QStringList{" C3 ", "10%OFF", "A1", "B2"}));
    QCOMPARE(listed([](PartyListFilter& x) { x.sortBy = 2; }), (QStringList{" C3 ", "A1", "10%OFF", "B2"}));
    QCOMPARE(listed([&](PartyListFilter& x) { x.category = early; }), (QStringList{"B2", "10%OFF"}));
    // % and _ are plain text; spaces typed around an id stay in the pattern; blanks only filter nothing.
    QCOMPARE(listed([](PartyListFilter& x) { x.id = QStringLiteral("%"); }), QStringList{"10%OFF"});
    QCOMPARE(listed([](PartyListFilter& x) { x.name = QStringLiteral("_"); }), QStringList{"A1"});
    QCOMPARE(listed([](PartyListFilter& x) { x.id = QStringLiteral("C3 "); }), QStringList{" C3 "});
    QCOMPARE(listed([](PartyListFilter& x) { x.id = QStringLiteral(" A1"); }), QStringList{});
    QCOMPARE(listed([](PartyListFilter& x) { x.id = QStringLiteral("   "); }).size(), 4);
    QCOMPARE(listed([](PartyListFilter& x) { x.name = QStringLiteral("alpha"); }), QStringList{});
}

// The list's one statement gives each party the figure of the rule read one party at a time.
void PartyRulesTest::listMatchesThePerRecordRule()
{
    PartyFixture f;
    for (PartyKind kind : {PartyKind::Customer, PartyKind::Supplier}) {
        const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"));
        QVector<oid_t> parties;
        for (int i = 0; i < 6; ++i)
            parties << PartyFixture::addParty(kind, cat, QString::number(i), QStringLiteral("P%1").arg(i),
                                              1000 + i * 10.25);
        for (int d = 0; d < 60; ++d) {
            const oid_t p = parties[(d * 5) % parties.size()];
            const tavixTDateTime when(2024, 5, 1 + d % 31, 8 + d % 15, 0, 0);
            if (d % 3 == 0)
                PartyFixture::addInvoice(kind, p, when, 10.5 + d);
            else
                PartyFixture::addSettlement(kind, p, when, 3.25 + d, d % 4 != 0);
        }
        for (const QDate& day : {QDate(2024, 4, 30), QDate(2024, 5, 12), QDate(2024, 5, 31), QDate(2024, 6, 15)}) {
            PartyListFilter filter;
            filter.day = day;
            const QVector<PartyListRow> rows = PartyBalance(kind).list(filter);
            QCOMPARE(rows.size(), parties.size());
            for (const PartyListRow& r : rows) {
                QCOMPARE(r.balance, roundToLedger(perRecordBalance(kind, r.oid, day)));
                QCOMPARE(PartyBalance(kind).asAt(r.oid, day), r.balance);
            }
        }
    }
}

void PartyRulesTest::importChecks()
{
    PartyFixture f;
    const PartyKind kind = PartyKind::Customer;
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"));
    const PartyImport import(kind, cat);
    const WorkbookSheet good = sheetOf({{"編號", "名稱"}, {"N1", "新一"}, {"N2", "新二"}});
    // No party on file: nothing to take the account from.
    QCOMPARE(import.check(good).problem.kind, PartyImportProblem::NoParty);
    const oid_t first = PartyFixture::addParty(kind, cat, QStringLiteral("OLD"), QStringLiteral("舊"));
    // The account of the party added last must still be a leaf account of the kind.
    const oid_t last = PartyFixture::addParty(kind, cat, QStringLiteral("OLD2"), QStringLiteral("舊二"), 0, 2230);
    QCOMPARE(import.check(good).problem.kind, PartyImportProblem::AccountGone);
    QCOMPARE(PartyRules(kind).remove(last), PartyRules::Outcome::Done);
    Q_UNUSED(first);

    struct Case {
        const char* name;
        QList<QStringList> rows;
        PartyImportProblem::Kind kind;
        int row, column, firstRow, parties;
    };
    const QList<Case> cases = {
        {"a blank id ends the rows",
         {{"", ""}, {"N1", "新一"}, {"  ", "x"}, {"N2", ""}},
         PartyImportProblem::None,
         0,
         0,
         0,
         1},
        {"an id on file", {{"", ""}, {"N1", "新一"}, {"OLD", "再"}}, PartyImportProblem::IdOnFile, 3, 1, 0, 0},
        {"an id repeated in the sheet",
         {{"", ""}, {"N1", "新一"}, {"N2", "新二"}, {"N1", "再"}},
         PartyImportProblem::IdRepeated,
         4,
         1,
         2,
         0},
        {"a name of blanks", {{"", ""}, {"N1", "新一"}, {"N2", "  "}}, PartyImportProblem::BlankName, 3, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const PartyImportPlan plan = import.check(sheetOf(c.rows));
        QVERIFY2(plan.problem.kind == c.kind, c.name);
        QCOMPARE(plan.problem.row, c.row);
        QCOMPARE(plan.problem.column, c.column);
        QCOMPARE(plan.problem.firstRow, c.firstRow);
        QCOMPARE(plan.rows.size(), c.parties);
    }

    // A number cell gives its digits; texts stay untrimmed; every row takes the category and the
    // account of the party added last.
    WorkbookSheet numbers = sheetOf({{"編號"}, {"", " 名 ", "", "", "", "", "", "", "", "", "備註"}});
    numbers.setCell(0, 1, WorkbookCell::fromNumber(1001));
    const PartyImportPlan plan = import.check(numbers);
    QVERIFY(plan.ok());
    QCOMPARE(plan.rows.size(), 1);
    QCOMPARE(plan.rows[0].id, QStringLiteral("1001"));
    QCOMPARE(plan.rows[0].name, QStringLiteral(" 名 "));
    QCOMPARE(plan.rows[0].remark, QStringLiteral("備註"));
    QCOMPARE(plan.rows[0].category, cat);
    QCOMPARE(plan.rows[0].account, PartyFixture::accountOid(1230));
}

void PartyRulesTest::importStoresAllOrNothing()
{
    PartyFixture f;
    const PartyKind kind = PartyKind::Supplier;
    const oid_t cat = PartyFixture::addCategory(kind, QStringLiteral("一般"), QStringLiteral("S"), 4);
    PartyFixture::addParty(kind, cat, QStringLiteral("S4"), QStringLiteral("舊"), 75);
    db.commit();
    const PartyImport import(kind, cat);
    PartyImportPlan plan = import.check(sheetOf({{"", ""}, {"N1", "新一"}, {"N2", "新二"}}));
    QVERIFY(plan.ok());
    QCOMPARE(import.store(plan), 2);
    QCOMPARE(PartyFixture::partyCount(kind), 3);
    QCOMPARE(PartyFixture::counter(kind, cat), 5); // imports leave the counter
    QCOMPARE(PartyFixture::party(kind, partyOids(kind).last()).amount, 0.0);
    // An id that reached the file after the check undoes every row of the import.
    db.rollback();
    plan = import.check(sheetOf({{"", ""}, {"N1", "新一"}, {"N2", "新二"}}));
    PartyFixture::addParty(kind, cat, QStringLiteral("N2"), QStringLiteral("搶先"));
    QCOMPARE(PartyRules(kind).insertImported(plan.rows), -1);
    QCOMPARE(PartyFixture::partyCount(kind), 2);
    // Stopped half-way, by the check or the store, nothing is stored.
    db.rollback();
    int told = 0;
    const auto stopAtSecond = [&](int, int) { return ++told < 2; };
    QCOMPARE(import.check(sheetOf({{"", ""}, {"N1", "新一"}, {"N2", "新二"}}), stopAtSecond).problem.kind,
             PartyImportProblem::Stopped);
    plan = import.check(sheetOf({{"", ""}, {"N1", "新一"}, {"N2", "新二"}}));
    told = 0;
    QCOMPARE(import.store(plan, stopAtSecond), -2);
    QCOMPARE(told, 2);
    QCOMPARE(PartyFixture::partyCount(kind), 1);
}

QTEST_GUILESS_MAIN(PartyRulesTest)
#include "tst_PartyRules.moc"
