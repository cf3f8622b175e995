/*
 * Keeps the common descriptions in an order held in each record's position. Reads go through one
 * ordered query, and append relies on its last entry having the highest position. Steps that write
 * several records run inside a savepoint, so they take effect together.
 */
#include "ledger/vouchers/DescriptionList.h"

#include <limits>

namespace lumora {

namespace {

void setPosition(oid_t oid, int position)
{
    GLDescription d;
    // The whole record is read and written back, so the text survives a change of position; a
    // missing record is passed over.
    if (!db.fetchRecord(GLDescription::dbDescriptor(), oid, &d)) return;
    d.position = position;
    db.updateRecord(GLDescription::dbDescriptor(), oid, &d);
}

} // namespace

std::vector<DescriptionList::Entry> DescriptionList::entries()
{
    dbStatement st(QStringLiteral("SELECT oid, position, description FROM GLDescription ORDER BY position, oid"));
    std::vector<Entry> list;
    while (st.next()) list.push_back({oid_t(st.integer(0)), int(st.integer(1)), st.text(2)});
    return list;
}

oid_t DescriptionList::append(const QString& text)
{
    std::vector<Entry> list = entries();
    dbSavepoint save;
    // Positions 3, 9 and 2147483647 become 1, 2 and 3, and the new text gets 4. The list in memory
    // is renumbered too, because the next position is read from its last entry.
    if (!list.empty() && list.back().position == std::numeric_limits<int4>::max()) {
        for (size_t i = 0; i < list.size(); ++i) {
            list[i].position = int(i) + 1;
            setPosition(list[i].oid, list[i].position);
        }
    }
    GLDescription d;
    d.position = list.empty() ? 1 : list.back().position + 1;
    d.description = text;
    const oid_t oid = insert(d).getOid();
    save.release();
    return oid;
}

void DescriptionList::change(oid_t oid, const QString& text)
{
    GLDescription d;
    if (!db.fetchRecord(GLDescription::dbDescriptor(), oid, &d)) return;
    d.description = text;
    db.updateRecord(GLDescription::dbDescriptor(), oid, &d);
}

void DescriptionList::remove(const std::vector<oid_t>& oids)
{
    dbSavepoint save;
    // An oid listed twice is gone by its second turn and is skipped.
    for (const oid_t oid : oids)
        if (db.exists(GLDescription::dbDescriptor(), oid)) db.removeRecord(GLDescription::dbDescriptor(), oid);
    save.release();
}

void DescriptionList::exchange(oid_t a, oid_t b)
{
    GLDescription da, dbRec;
    if (!db.fetchRecord(GLDescription::dbDescriptor(), a, &da) ||
        !db.fetchRecord(GLDescription::dbDescriptor(), b, &dbRec))
        return;
    dbSavepoint save;
    // Both positions were read before this first write, so b still gets a's old one.
    setPosition(a, dbRec.position);
    setPosition(b, da.position);
    save.release();
}

} // namespace lumora
