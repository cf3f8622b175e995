#pragma once
// The receipt's page layout: the single row of PaymentReceiptSetup. Page sides in millimetres
// (10 to 2,000), each element's place in whole millimetres from the page's top-left corner (a top of
// 0 or less is not printed), its font and colour (StoredFont), and the largest number of characters
// of the first line of the amount in words. The second words line is drawn in the first line's font.

#include "cheques/PrintedPlace.h"
#include "store/Store.h"

namespace lumora::cheques {

struct PaymentReceiptSetup {
    real4 pageWidth = 170, pageHeight = 90;
    PrintedPlace name{20, 30, 0, {}};
    PrintedPlace amount{30, 60, 0, {}};
    PrintedPlace amountText{30, 38, 0, {}};
    PrintedPlace cheque{80, 70, 0, {}};
    PrintedPlace bank{10, 70, 0, {}};
    PrintedPlace date{125, 13, 0, {}};
    int2 amount2Left = 10, amount2Top = 43;
    bool vertical = true;
    PrintedPlace payment{30, 50, 0, {}};
    int2 separateLen = 36;
    static dbTableDescriptor& dbDescriptor();
};

void registerPaymentReceiptTable();

// A new row: the values above, every colour the window-text colour, every font 細明體 regular
// (21 pixels for the name, 19 for the others).
PaymentReceiptSetup newReceiptSetup();

} // namespace lumora::cheques
