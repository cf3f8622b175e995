/*
 * Describes the receipt layout record to the store and builds a new row with its default fonts and
 * colours. The descriptor is built on its first call and kept, and the table is registered while
 * the program's static objects are initialised.
 */
#include "cheques/ReceiptLayout.h"

#include "cheques/StoredFont.h"

namespace lumora::cheques {

dbTableDescriptor& PaymentReceiptSetup::dbDescriptor()
{
    using R = PaymentReceiptSetup;
    static dbTableDescriptor d = [] {
        std::vector<dbFieldDescriptor> f = {dbField("pageWidth", &R::pageWidth), dbField("pageHeight", &R::pageHeight)};
        for (auto [prefix, element] : {std::pair{"name", &R::name}, std::pair{"amount", &R::amount},
                                       std::pair{"amountText", &R::amountText}, std::pair{"cheque", &R::cheque},
                                       std::pair{"bank", &R::bank}, std::pair{"date", &R::date}})
            appendPlaceFields(f, prefix, element);
        // The second words line has a place only, so it gets two plain fields and no colour or
        // font.
        f.push_back(dbField("amount2Left", &R::amount2Left));
        f.push_back(dbField("amount2Top", &R::amount2Top));
        f.push_back(dbField("vertical", &R::vertical));
        appendPlaceFields(f, "payment", &R::payment);
        f.push_back(dbField("separateLen", &R::separateLen));
        return dbTableDescriptor::make<R>("PaymentReceiptSetup", std::move(f));
    }();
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
    r.name.font = toArray(designFontBytes(ming, 21));
    // An element added to the record must join this list and the next, or a new row leaves its
    // font and colour at the member defaults.
    for (dbArray<int1>* f : {&r.amount.font, &r.amountText.font, &r.cheque.font, &r.bank.font, &r.date.font, &r.payment.font})
        *f = toArray(designFontBytes(ming, 19));
    for (int4* c : {&r.name.color, &r.amount.color, &r.amountText.color, &r.cheque.color, &r.bank.color,
                    &r.date.color, &r.payment.color})
        *c = windowTextColor;
    return r;
}

} // namespace lumora::cheques
