// The main window's F4 opens the voucher list; the voucher form's F11 prints its voucher and its
// Ctrl+Alt+F designs the voucher's template (whose picture field is the form's picture control).
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "ledger/vouchers/VoucherPage.h"
#include "shell/ScreenFactory.h"

static const lumora::ScreenRegistration voucherListScreen(lumora::screens::VoucherList, [](QWidget* owner) {
    TGeneralLedgerListForm form(owner);
    form.exec();
});

static const lumora::ExtensionRegistration voucherFormPrint(lumora::extensions::VoucherPrint, [](QWidget* form) {
    printVoucherForm(*static_cast<TGeneralLedgerForm*>(form));
});

static const lumora::ExtensionRegistration voucherFormTemplate(lumora::extensions::VoucherTemplate, [](QWidget* form) {
    designVoucherTemplate(*static_cast<TGeneralLedgerForm*>(form));
});

static const bool voucherPictureKind = [] {
    registerVoucherPicture();
    return true;
}();
