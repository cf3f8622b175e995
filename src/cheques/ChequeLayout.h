#pragma once
// Cheque layouts: the bank formats (ChequeHKSetup: one row per format, the next cheque number) and the
// designer's saved templates (ChequeHKTemplate). Both tables hold the same 48 fields in the same order
// and a last field `printerName`; they differ in the width of `dollar2Width` (32 and 16 bits).
// Positions and widths are pixels of the cheque panel (1/96 inch on paper), margins millimetres.
//
// ChequeLayout is the one value the screens work on; toLayout/fromLayout copy it to and from either
// record type. A layout whose positions, widths or margins do not fit their fields is refused
// (layoutFault), never wrapped.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "cheques/PrintedPlace.h"
#include "store/Store.h"

namespace lumora::cheques {

// 1/96 inch per pixel: 37.7952756 pixels per centimetre.
inline constexpr double pixelsPerMillimetre = 3.77952756;
int millimetresToPixels(double mm); // truncated towards zero
// Whether a figure fits a 16-bit field, checked on the figure itself (before any conversion).
bool fitsInt2(double v);
// Whether a margin of `mm` millimetres fits its 16-bit field in pixels.
bool marginFits(double mm);

struct ChequeElement {
    int left = 0, top = 0;
    qint32 color = 0;
    QByteArray font; // 60 bytes
};

struct ChequeLayout {
    QString name;
    ChequeElement payeeOnly, payee, amount, dollar1, year, month, day, bearer;
    int payeeWidth = 0, dollar1Width = 0;
    int dollar2Left = 0, dollar2Top = 0, dollar2Width = 0;
    bool vertical = false, chineseDollar = true, englishMonth = false;
    qint32 chequeNo = 1;
    int printer = -1;
    QString printerName; // wins over the index when set
    float leftMargin = 0, topMargin = 0;
    QString cross = QStringLiteral("XXXXXX");
    bool addStar = false, manYear = false;

    // The elements with their names, in the record's order.
    QList<QPair<QString, ChequeElement*>> elements();
};

// A new layout: the designer's design places and fonts, window-text colours; printer: the index of
// defaultPrinter in printers (the first when none is current, -1 for none).
ChequeLayout newChequeLayout(const QStringList& printers = {}, const QString& defaultPrinter = {});
// A message key of the designer ("5": a position or width out of range) or nothing when it fits.
std::optional<QString> layoutFault(const ChequeLayout& layout);

struct ChequeHKSetup {
    QString name;
    PrintedPlace payeeOnly;
    PrintedPlace payee;
    int2 payeeWidth = 0;
    PrintedPlace amount;
    PrintedPlace dollar1;
    int2 dollar2Left = 0, dollar2Top = 0;
    PrintedPlace year, month, day;
    bool vertical = false, chineseDollar = true, englishMonth = false;
    int4 chequeNo = 1;
    int1 printer = -1;
    real4 leftMargin = 0, topMargin = 0;
    PrintedPlace bearer;
    int4 dollar1Width = 0;
    QString cross;
    bool addStar = false, manYear = false;
    int4 dollar2Width = 0;
    QString printerName;
    static dbTableDescriptor& dbDescriptor();
};

// The same fields; dollar2Width in 16 bits.
struct ChequeHKTemplate : ChequeHKSetup {
    int2 dollar2Width16 = 0;
    static dbTableDescriptor& dbDescriptor();
};

void registerChequeTables();

ChequeLayout toLayout(const ChequeHKSetup& r);
ChequeLayout toLayout(const ChequeHKTemplate& r);
// Every field but chequeNo (which the record keeps). The layout must have passed layoutFault.
void fromLayout(const ChequeLayout& l, ChequeHKSetup& r);
void fromLayout(const ChequeLayout& l, ChequeHKTemplate& r);

// The printer a layout prints on: its name when stored and installed, else the installed printer at
// its index; nothing when that printer is gone (missing names it).
std::optional<QString> layoutPrinter(const ChequeLayout& l, const QStringList& printers, QString* missing = nullptr);

} // namespace lumora::cheques
