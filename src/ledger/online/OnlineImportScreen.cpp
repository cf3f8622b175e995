// The voucher list's "線上匯入" runs the online sales import.
#include "ledger/online/OnlineImportList.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ExtensionRegistration onlineImport(lumora::extensions::VoucherListOnlineImport, [](QWidget* list) {
    runOnlineImport(*static_cast<TGeneralLedgerListForm*>(list));
});
