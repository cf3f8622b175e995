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
    return c.select() > 0 && c.first() && c->used;
}

bool rememberPicturePanel(bool shown)
{
    registerScannerSetupTable();
    dbCursor<ScannerSetup> c(dbCursorForUpdate);
    if (c.select() == 0 || !c.first()) return false;
    c->used = shown;
    c.update();
    return true;
}

} // namespace lumora
