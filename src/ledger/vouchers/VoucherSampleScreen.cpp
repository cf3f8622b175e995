// The voucher form's samples (F5, F6, F8) and common descriptions (F2).
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherSampleActions.h"
#include "shell/ScreenFactory.h"

namespace {
// The cast has no runtime check, so the handlers below may only be called with a live
// TGeneralLedgerForm.
TGeneralLedgerForm& voucherForm(QWidget* form) { return *static_cast<TGeneralLedgerForm*>(form); }
} // namespace

// Constructing these static objects registers the handlers during static initialisation. Nothing
// here refers to them by name afterwards, so removing one drops its command without a compile
// error.
static const lumora::ExtensionRegistration saveSample(lumora::extensions::VoucherSaveSample, [](QWidget* form) {
    saveSampleActionExecute(voucherForm(form));
});
static const lumora::ExtensionRegistration useSample(lumora::extensions::VoucherUseSample,
                                                     [](QWidget* form) { useSampleActionExecute(voucherForm(form)); });
static const lumora::ExtensionRegistration previousSample(lumora::extensions::VoucherPreviousSample, [](QWidget* form) {
    usePreviousSampleExecute(voucherForm(form));
});
static const lumora::ExtensionRegistration descriptions(lumora::extensions::VoucherDescriptions, [](QWidget* form) {
    descriptionActionExecute(voucherForm(form));
});
