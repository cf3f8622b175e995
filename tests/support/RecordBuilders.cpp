/*
 * Puts test records into the store and reads them back through cursors. Records that belong
 * together are linked by reference: the parent is inserted first, and the reference its insert
 * returns goes into each of its lines. Account codes become references through accountByCode, so
 * the chart must hold them beforehand. No function here calls commit; that is left to the caller.
 */
#include "RecordBuilders.h"

#include <QStringList>
#include <stdexcept>

dbReference<AccCat> accountByCode(int code)
{
    dbCursor<AccCat> c;
    dbQuery q;
    q = "accCode=", int4(code);
    // Exactly one match is required: a duplicated code throws just as a missing one does.
    if (c.select(q) != 1) throw std::runtime_error("no account");
    return c.currentId();
}

QString accountChildren(int code)
{
    dbCursor<AccCat> c;
    dbQuery q;
    q = "accCode=", int4(code);
    // An unknown code gives the same empty string as an account without children, so an empty
    // result does not prove that the account exists.
    if (c.select(q) != 1) return QString();
    QStringList out;
    for (const dbReference<AccCat>& ref : c->childs) {
        AccCat child;
        if (db.fetchRecord(AccCat::dbDescriptor(), ref.getOid(), &child)) out << QString::number(child.accCode);
    }
    return out.join(QLatin1Char(','));
}

dbReference<GeneralLedger> storeVoucher(int id, const tavixTDateTime& when, const QString& remark,
                                        const QList<std::tuple<int, double, QString>>& lines, int type)
{
    GeneralLedger h;
    h.id = id;
    h.transDate = when;
    h.remark = remark;
    h.type = int1(type);
    // The header goes in before the lines because each line stores its reference. If the third
    // line's code is unknown, accountByCode throws with the header and two lines already inserted.
    const auto ref = insert(h);
    for (const auto& [code, value, desc] : lines) {
        Voucher v;
        v.accCat = accountByCode(code);
        v.value = value;
        v.description = desc;
        v.generalLedger = ref;
        insert(v);
    }
    return ref;
}

dbReference<GeneralLedger> storeVoucher(int id, const tavixTDateTime& when, std::vector<std::pair<int, double>> lines)
{
    QList<std::tuple<int, double, QString>> full;
    for (auto [code, value] : lines) full.append({code, value, QString()});
    return storeVoucher(id, when, QString(), full);
}

dbReference<YearEnd> storeClosing(const tavixTDateTime& when, std::vector<std::pair<int, double>> values)
{
    YearEnd y;
    y.transDate = when;
    const auto ref = insert(y);
    for (auto [code, value] : values) {
        YearEndValue v;
        v.accCat = accountByCode(code);
        v.value = value;
        v.yearEnd = ref;
        insert(v);
    }
    return ref;
}

void storeCustomerOn(int code)
{
    Customer c;
    c.id = QStringLiteral("C001");
    c.name = QStringLiteral("小店");
    c.account = accountByCode(code);
    insert(c);
}

void storeSupplierOn(int code)
{
    Supplier s;
    s.id = QStringLiteral("S001");
    s.name = QStringLiteral("Acme");
    s.account = accountByCode(code);
    insert(s);
}

void storeSampleOn(int code, const QString& name)
{
    GLSample g;
    g.name = name;
    const auto ref = insert(g);
    VoucherSample line;
    line.accCat = accountByCode(code);
    line.value = 10;
    line.glSample = ref;
    insert(line);
}

namespace {
// The settings row for a change; one is added when there is none.
template <class Change> void changeSettings(Change change)
{
    dbCursor<AccValue> c(dbCursorForUpdate);
    // The select is repeated after the insert because the first selection was empty and first()
    // needs a row to change.
    if (c.select() == 0) {
        insert(AccValue());
        c.select();
    }
    c.first();
    change(*c.get());
    c.update();
}
} // namespace

AccValue ledgerSettings()
{
    dbCursor<AccValue> c;
    // Reading inserts nothing: an empty table gives default values, while the setters below add
    // the row.
    if (c.select() == 0) return AccValue();
    return *c.first();
}

void setClosingAccount(int code)
{
    // Code 0 skips the lookup and stores a null reference; another code must exist, or
    // accountByCode throws.
    changeSettings([code](AccValue& v) { v.closeCat = code ? accountByCode(code) : dbReference<AccCat>(); });
}

void setDayLimit(int days)
{
    changeSettings([days](AccValue& v) { v.day = days; });
}

void setNextVoucherNumber(int next)
{
    changeSettings([next](AccValue& v) { v.generalLedger = next; });
}

void setSearchKey(int code, const QString& key)
{
    dbCursor<AccCat> c(dbCursorForUpdate);
    dbQuery q;
    q = "accCode=", int4(code);
    if (c.select(q) != 1) throw std::runtime_error("no account");
    c->searchKey = key;
    c.update();
}

int voucherCount()
{
    dbCursor<GeneralLedger> c;
    return c.select();
}

StoredVoucher storedVoucher(int number)
{
    StoredVoucher s;
    dbCursor<GeneralLedger> c;
    dbQuery q;
    q = "id=", int4(number);
    if (c.select(q) == 0) return s;
    s.found = true;
    s.header = *c.first();
    dbCursor<Voucher> lines;
    dbQuery lq;
    lq = "generalLedger=", c.currentId();
    // first() is called only when the select found lines; a voucher without lines comes back with
    // found true and an empty list.
    for (Voucher* v = lines.select(lq) ? lines.first() : nullptr; v; v = lines.next()) {
        dbCursor<AccCat> a;
        a.at(v->accCat);
        s.lines.append({a->accCode, v->description, v->value});
    }
    return s;
}
