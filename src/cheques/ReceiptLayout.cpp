#include "cheques/ReceiptLayout.h"

#include "cheques/StoredFont.h"

namespace lumora::cheques {

dbTableDescriptor& PaymentReceiptSetup::dbDescriptor()
{
    using R = PaymentReceiptSetup;
    static dbTableDescriptor d =
        dbTableDescriptor::make<R>("PaymentReceiptSetup", {dbField("pageWidth", &R::pageWidth),
                                                           dbField("pageHeight", &R::pageHeight),
                                                           dbField("nameLeft", &R::nameLeft),
                                                           dbField("nameTop", &R::nameTop),
                                                           dbField("nameColor", &R::nameColor),
                                                           dbField("nameFont", &R::nameFont),
                                                           dbField("amountLeft", &R::amountLeft),
                                                           dbField("amountTop", &R::amountTop),
                                                           dbField("amountColor", &R::amountColor),
                                                           dbField("amountFont", &R::amountFont),
                                                           dbField("amountTextLeft", &R::amountTextLeft),
                                                           dbField("amountTextTop", &R::amountTextTop),
                                                           dbField("amountTextColor", &R::amountTextColor),
                                                           dbField("amountTextFont", &R::amountTextFont),
                                                           dbField("chequeLeft", &R::chequeLeft),
                                                           dbField("chequeTop", &R::chequeTop),
                                                           dbField("chequeColor", &R::chequeColor),
                                                           dbField("chequeFont", &R::chequeFont),
                                                           dbField("bankLeft", &R::bankLeft),
                                                           dbField("bankTop", &R::bankTop),
                                                           dbField("bankColor", &R::bankColor),
                                                           dbField("bankFont", &R::bankFont),
                                                           dbField("dateLeft", &R::dateLeft),
                                                           dbField("dateTop", &R::dateTop),
                                                           dbField("dateColor", &R::dateColor),
                                                           dbField("dateFont", &R::dateFont),
                                                           dbField("amount2Left", &R::amount2Left),
                                                           dbField("amount2Top", &R::amount2Top),
                                                           dbField("vertical", &R::vertical),
                                                           dbField("paymentLeft", &R::paymentLeft),
                                                           dbField("paymentTop", &R::paymentTop),
                                                           dbField("paymentColor", &R::paymentColor),
                                                           dbField("paymentFont", &R::paymentFont),
                                                           dbField("separateLen", &R::separateLen)});
    return d;
}

void registerPaymentReceiptTable() { dbRegisterTable<PaymentReceiptSetup>(); }

namespace {
const bool registered = (registerPaymentReceiptTable(), true);
}

PaymentReceiptSetup newReceiptSetup()
{
    PaymentReceiptSetup r;
    const QString ming = QStringLiteral("細明體");
    r.nameFont = toArray(designFontBytes(ming, 21));
    for (dbArray<int1>* f : {&r.amountFont, &r.amountTextFont, &r.chequeFont, &r.bankFont, &r.dateFont, &r.paymentFont})
        *f = toArray(designFontBytes(ming, 19));
    for (int4* c : {&r.nameColor, &r.amountColor, &r.amountTextColor, &r.chequeColor, &r.bankColor, &r.dateColor,
                    &r.paymentColor})
        *c = windowTextColor;
    return r;
}

} // namespace lumora::cheques
