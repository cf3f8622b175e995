// Serves the payment form's "支票 F8" and the receipt form's "列印收據" (the parties never link the
// cheque screens).
#include "cheques/TChequeHKPrintForm.h"
#include "cheques/TPaymentReceiptForm.h"
#include "parties/TPartyDocumentForm.h"
#include "shell/ScreenFactory.h"

using namespace lumora;

namespace {
const ExtensionRegistration payCheque(extensions::PayCheque, [](QWidget* screen) {
    auto* form = qobject_cast<TPartyDocumentForm*>(screen);
    if (!form) return;
    const ChequeHandOff h = chequeHandOff(*form);
    TChequeHKPrintForm cheque(form);
    cheque.setHandOff(h.description, h.payee, h.amount);
    cheque.exec();
});
} // namespace

namespace {
const ExtensionRegistration receiveReceipt(extensions::ReceiveReceipt, [](QWidget* screen) {
    auto* form = qobject_cast<TPartyDocumentForm*>(screen);
    if (!form) return;
    const ReceiptHandOff h = receiptHandOff(*form);
    TPaymentReceiptForm receipt(form);
    receipt.setHandOff(h.name, h.date, h.bank, h.cheque, h.amount, h.payment);
    receipt.exec();
});
} // namespace
