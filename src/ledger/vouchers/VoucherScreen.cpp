// The main window's F3: new vouchers one after another.
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ScreenRegistration newVoucherScreen(lumora::screens::NewVoucher, [](QWidget* owner) {
    TGeneralLedgerForm::openNewVouchers(owner);
});

// The ledger settings panel on the chart screen.
#include "ledger/vouchers/LedgerSettingsPanel.h"

static const TAccCatSettingsRegistration ledgerSettingsPanel([](TAccCatForm* form, QWidget* area) {
    return new LedgerSettingsPanel(form, area);
});
