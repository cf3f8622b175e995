// The main window's F4 opens the voucher list; the voucher form's F11 prints its voucher and its
// Ctrl+Alt+F designs the voucher's template.
#include "ledger/TGeneralLedgerForm.h"
#include "ledger/TGeneralLedgerListForm.h"
#include "ledger/VoucherPage.h"
#include "shell/ScreenFactory.h"

static const lumora::ScreenRegistration voucherListScreen(lumora::screens::VoucherList, [](QWidget* owner) {
    TGeneralLedgerListForm form(owner);
    form.exec();
});

static const bool voucherFormPrint = [] {
    TGeneralLedgerForm::setExtension(QStringLiteral("printAction"), printVoucherForm);
    TGeneralLedgerForm::setExtension(QStringLiteral("frAction"), designVoucherTemplate);
    registerVoucherPicture();
    return true;
}();
