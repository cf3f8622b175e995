/*
 * Keeps the voucher picture's settings in one database row. Each function first makes sure that
 * the table is registered, then works on the first row its cursor finds. The two writers open the
 * cursor for update and leave the commit to their caller.
 */
#include "ledger/vouchers/ScannerSetup.h"

dbTableDescriptor& ScannerSetup::dbDescriptor()
{
    static dbTableDescriptor d =
        dbTableDescriptor::make<ScannerSetup>("ScannerSetup", {
                                                                  dbField("scanner", &ScannerSetup::scanner),
                                                                  dbField("used", &ScannerSetup::used),
                                                              });
    return d;
}

void registerScannerSetupTable() { dbRegisterTable<ScannerSetup>(); }

namespace {
// Registered with the store at start-up, before any database is opened.
const bool registered = (registerScannerSetupTable(), true);
} // namespace

namespace lumora {

bool picturePanelShown()
{
    registerScannerSetupTable();
    dbCursor<ScannerSetup> c;
    // The order matters: `used` is read only after a row was found and the cursor stands on it.
    return c.select() > 0 && c.first() && c->used;
}

bool rememberPicturePanel(bool shown)
{
    registerScannerSetupTable();
    dbCursor<ScannerSetup> c(dbCursorForUpdate);
    // Creating a row here would store an empty scanner name, so a missing row is only reported.
    if (c.select() == 0 || !c.first()) return false;
    c->used = shown;
    c.update();
    return true;
}

std::optional<QString> storedScanner()
{
    registerScannerSetupTable();
    dbCursor<ScannerSetup> c;
    if (c.select() == 0 || !c.first()) return std::nullopt;
    return c->scanner;
}

void storeScanner(const QString& name)
{
    registerScannerSetupTable();
    dbCursor<ScannerSetup> c(dbCursorForUpdate);
    if (c.select() > 0 && c.first()) {
        c->scanner = name;
        c.update();
        return;
    }
    ScannerSetup row;
    row.scanner = name;
    row.used = true;
    insert(row);
}

} // namespace lumora
