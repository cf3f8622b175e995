#pragma once
// The receipt's page layout: the single row of PaymentReceiptSetup. Page sides in millimetres
// (10 to 2,000), each element's place in whole millimetres from the page's top-left corner (a top of
// 0 or less is not printed), its font and colour (StoredFont), and the largest number of characters
// of the first line of the amount in words. The second words line is drawn in the first line's font.

#include "store/Store.h"

namespace lumora::cheques {

struct PaymentReceiptSetup {
    real4 pageWidth = 170, pageHeight = 90;
    int2 nameLeft = 20, nameTop = 30;
    int4 nameColor = 0;
    dbArray<int1> nameFont;
    int2 amountLeft = 30, amountTop = 60;
    int4 amountColor = 0;
    dbArray<int1> amountFont;
    int2 amountTextLeft = 30, amountTextTop = 38;
    int4 amountTextColor = 0;
    dbArray<int1> amountTextFont;
    int2 chequeLeft = 80, chequeTop = 70;
    int4 chequeColor = 0;
    dbArray<int1> chequeFont;
    int2 bankLeft = 10, bankTop = 70;
    int4 bankColor = 0;
    dbArray<int1> bankFont;
    int2 dateLeft = 125, dateTop = 13;
    int4 dateColor = 0;
    dbArray<int1> dateFont;
    int2 amount2Left = 10, amount2Top = 43;
    bool vertical = true;
    int2 paymentLeft = 30, paymentTop = 50;
    int4 paymentColor = 0;
    dbArray<int1> paymentFont;
    int2 separateLen = 36;
    static dbTableDescriptor& dbDescriptor();
};

void registerPaymentReceiptTable();

// A new row: the values above, every colour the window-text colour, every font 細明體 regular
// (21 pixels for the name, 19 for the others).
PaymentReceiptSetup newReceiptSetup();

} // namespace lumora::cheques
