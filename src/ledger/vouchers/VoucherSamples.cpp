/*
 * Keeps voucher lines as reusable samples in two tables: a GLSample head with name and remark, and
 * VoucherSample lines that refer to it. Saving folds the debit and credit cells into one signed
 * value, and filling rows splits it again by sign. Loading goes through plain structs, so fillRows
 * works without the database.
 */
#include "ledger/vouchers/VoucherSamples.h"

#include "ledger/vouchers/VoucherSaver.h"
#include "core/Amounts.h"

namespace lumora {

std::optional<oid_t> VoucherSamples::findByName(const QString& name)
{
    dbCursor<GLSample> c;
    dbQuery q;
    // Assignment binds tighter than the comma, so the text is set first and the name is then
    // appended as its operand.
    q = "name=", name;
    if (c.select(q) == 0 || !c.first()) return std::nullopt;
    return c.currentOid();
}

VoucherSamples::SaveResult VoucherSamples::save(const QString& name, const QString& remark, const VoucherRows& rows)
{
    SaveResult result;
    // Opened before the old lines are deleted, so that a refusal at a later row can bring them
    // back.
    dbSavepoint savepoint;
    dbReference<GLSample> sample;
    if (const std::optional<oid_t> existing = findByName(name)) {
        // The head record is kept and only its lines are replaced, so the sample's oid, which a
        // form may hold as lastSample, stays valid.
        sample = dbReference<GLSample>(*existing);
        dbCursor<VoucherSample> old(dbCursorForUpdate);
        dbQuery q;
        q = "glSample=", sample;
        if (old.select(q) > 0) old.removeAllSelected();
        dbCursor<GLSample> c(dbCursorForUpdate);
        c.at(sample);
        c->remark = remark;
        c.update();
    } else {
        GLSample g;
        g.name = name;
        g.remark = remark;
        sample = insert(g);
    }
    const int last = lastLineRow(rows);
    for (int r = 1; r <= last; ++r) {
        const VoucherRow& row = rows[size_t(r)];
        if (row[colCode].isEmpty()) continue;
        VoucherSample line;
        // The check also receives line.accCat to fill in, so it must run before the line is
        // inserted. It gets r, the grid row, so gaps do not shift the row reported.
        if (std::optional<VoucherRefusal> refusal = VoucherSaver::lineRefusal(row, r, &line.accCat)) {
            savepoint.rollback();
            result.refusal = *refusal;
            return result;
        }
        line.description = row[colDesc];
        // The debit cell decides by being empty or not: "40" beside an empty credit stores 40, an
        // empty debit beside "40" stores -40.
        line.value = row[colDebit].isEmpty() ? -amountTextToNumber(row[colCredit]) : amountTextToNumber(row[colDebit]);
        line.glSample = sample;
        insert(line);
    }
    savepoint.release();
    result.stored = true;
    result.id = sample.getOid();
    return result;
}

std::optional<StoredSample> VoucherSamples::load(oid_t id)
{
    if (id == 0 || !db.exists(GLSample::dbDescriptor(), id)) return std::nullopt;
    dbCursor<GLSample> c;
    c.at(dbReference<GLSample>(id));
    StoredSample s;
    s.id = id;
    s.name = c->name;
    s.remark = c->remark;
    dbCursor<VoucherSample> lines;
    dbQuery q;
    q = "glSample=", dbReference<GLSample>(id);
    dbCursor<AccCat> account;
    // When nothing is selected the pointer starts as null, and the sample comes back with no
    // lines.
    for (VoucherSample* v = lines.select(q) ? lines.first() : nullptr; v; v = lines.next()) {
        SampleLine line;
        // A line whose account is gone is kept with an empty code and name. Once in the grid it no
        // longer counts as a line until a code is entered.
        if (!v->accCat.isNull() && db.exists(AccCat::dbDescriptor(), v->accCat.getOid())) {
            account.at(v->accCat);
            line.code = QString::number(account->accCode);
            line.name = account->chinese;
        }
        line.description = v->description;
        line.value = v->value;
        s.lines.push_back(line);
    }
    return s;
}

void VoucherSamples::fillRows(const StoredSample& sample, VoucherRows& rows)
{
    const size_t n = sample.lines.size();
    // Only ever grows: 4 lines into 3 rows give 7, with the caption in row 0, the lines in 1 to 4,
    // and 5 and 6 blank.
    if (rows.size() < n + 1) rows.resize(n + 3);
    for (size_t i = 0; i < n; ++i) {
        const SampleLine& l = sample.lines[i];
        VoucherRow& row = rows[i + 1];
        row[colCode] = l.code;
        row[colName] = l.name;
        row[colDesc] = l.description;
        row[colDebit] = l.value > 0 ? formatAmount(l.value, false, -1) : QString();
        // The stored sign is turned back for display, so -40 appears as a credit of 40; a value of
        // 0 also lands on this side.
        row[colCredit] = l.value > 0 ? QString() : formatAmount(-l.value, false, -1);
    }
    // Clears what an earlier, longer voucher left below the new lines.
    for (size_t r = n + 1; r < rows.size(); ++r) rows[r] = VoucherRow{};
}

std::vector<SampleListRow> VoucherSamples::list()
{
    std::vector<SampleListRow> out;
    // The left join keeps samples without lines, for which count(v.oid) is 0 and coalesce turns
    // the null sum into 0. Lines of 40 and -40 give a count of 2 and a debit of 40.
    dbStatement st(QStringLiteral(
        "SELECT s.oid, s.name, s.remark, count(v.oid), coalesce(sum(CASE WHEN v.value > 0 THEN v.value END), 0) "
        "FROM GLSample s LEFT JOIN VoucherSample v ON v.glSample = s.oid GROUP BY s.oid ORDER BY s.name, s.oid"));
    while (st.next())
        out.push_back({oid_t(st.integer(0)), st.text(1), st.text(2), int(st.integer(3)), roundToLedger(st.real(4))});
    return out;
}

// Changes the head alone; the lines refer to it by oid, not by name, and need no update.
bool VoucherSamples::rename(oid_t id, const QString& name)
{
    if (id == 0 || !db.exists(GLSample::dbDescriptor(), id)) return false;
    dbCursor<GLSample> c(dbCursorForUpdate);
    c.at(dbReference<GLSample>(id));
    c->name = name;
    c.update();
    return true;
}

bool VoucherSamples::remove(oid_t id)
{
    // Tested before the cursor is positioned, so an id that no longer exists ends as false.
    if (id == 0 || !db.exists(GLSample::dbDescriptor(), id)) return false;
    dbCursor<GLSample> c(dbCursorForUpdate);
    c.at(dbReference<GLSample>(id));
    c.remove();
    return true;
}

} // namespace lumora
