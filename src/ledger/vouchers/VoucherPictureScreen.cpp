// The voucher form's picture: a click opens TImageForm on a copy of the form's picture; whatever
// way the dialog closes, its picture becomes the form's (stored with the voucher by the next save).
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/TImageForm.h"
#include "shell/ScreenFactory.h"

static const lumora::ExtensionRegistration picture(lumora::extensions::VoucherPicture, [](QWidget* screen) {
    auto& form = *static_cast<TGeneralLedgerForm*>(screen);
    TImageForm dialog(&form);
    dialog.setPicture(form.Image->picture());
    dialog.exec();
    form.Image->setPicture(dialog.picture());
});
