/*
 * Stores the online import's settings and lists the accounts they may use. The table is registered
 * at start-up and again before each read or write, so the cursors find it whichever comes first.
 * Storing empties the table before inserting, which keeps it at one row.
 */
#include "ledger/online/OnlineImport.h"

dbTableDescriptor& OnlineImport::dbDescriptor()
{
    // Built on the first call and shared from then on; each string ties a stored column to its
    // member.
    static dbTableDescriptor d =
        dbTableDescriptor::make<OnlineImport>("OnlineImport", {
                                                                  dbField("domain", &OnlineImport::domain),
                                                                  dbField("ip", &OnlineImport::ip),
                                                                  dbField("port", &OnlineImport::port),
                                                                  dbField("id", &OnlineImport::id),
                                                                  dbField("password", &OnlineImport::password),
                                                                  dbField("accCatAsset", &OnlineImport::accCatAsset),
                                                                  dbField("accCatIncome", &OnlineImport::accCatIncome),
                                                              });
    return d;
}

void registerOnlineImportTable() { dbRegisterTable<OnlineImport>(); }

namespace {
// Registered with the store at start-up, before any database is opened.
const bool registered = (registerOnlineImportTable(), true);
} // namespace

namespace lumora {

std::optional<OnlineImport> readOnlineImport()
{
    registerOnlineImportTable();
    dbCursor<OnlineImport> c;
    if (c.select() == 0 || !c.first()) return std::nullopt;
    // Returns a copy, because the record is reached through a cursor that ends with this function.
    return *c.get();
}

void storeOnlineImport(const OnlineImport& settings)
{
    registerOnlineImportTable();
    dbCursor<OnlineImport> c(dbCursorForUpdate);
    // Removes every row, not just the first, so the next read cannot pick up an older one.
    if (c.select() > 0) c.removeAllSelected();
    insert(settings);
}

QList<OnlineImportAccount> onlineImportAccounts(int type)
{
    dbQuery q;
    // The type is passed as a value between the two pieces of text; for 4 the condition reads
    // type=4 and length(childs)=0.
    q = "type=", int4(type), "and length(childs)=0";
    dbCursor<AccCat> c;
    QList<OnlineImportAccount> out;
    for (AccCat* a = c.select(q) ? c.first() : nullptr; a; a = c.next()) out.append({c.currentId(), a->text()});
    return out;
}

} // namespace lumora
