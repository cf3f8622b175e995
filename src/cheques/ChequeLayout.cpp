/*
 * Converts cheque layouts between ChequeLayout, the form used in memory, and the rows
 * ChequeHKSetup and ChequeHKTemplate, and describes both tables to the database. Positions are int
 * in a layout but narrower in the rows, so layoutFault has to pass before fromLayout, which casts
 * without checking. Both rows go through the same common copy functions and differ in the member
 * that holds dollar2Width. newChequeLayout supplies a starting layout, and layoutPrinter picks its
 * printer from a given list.
 */
#include "cheques/ChequeLayout.h"

#include <cmath>
#include <limits>

#include "cheques/StoredFont.h"

namespace lumora::cheques {

// Cuts toward zero: a product of 37.8 gives 37, and -37.8 gives -37. The cast is undefined outside
// the range of int, so an unchecked value goes through marginFits first.
int millimetresToPixels(double mm) { return int(std::trunc(mm * pixelsPerMillimetre)); }

// Takes a double so that a value is compared before it is narrowed; NaN fails both comparisons and
// gives false.
bool fitsInt2(double v) { return v >= std::numeric_limits<int2>::min() && v <= std::numeric_limits<int2>::max(); }

// Tests the truncated pixels, as millimetresToPixels yields them: a product of 32767.9 fits, 32768
// doesn't.
bool marginFits(double mm) { return std::isfinite(mm) && fitsInt2(std::trunc(mm * pixelsPerMillimetre)); }

// The pointers lead into this object: they hold only while it lives, and writing through them
// changes the layout.
QList<QPair<QString, ChequeElement*>> ChequeLayout::elements()
{
    return {{QStringLiteral("payeeOnly"), &payeeOnly},
            {QStringLiteral("payee"), &payee},
            {QStringLiteral("amount"), &amount},
            {QStringLiteral("dollar1"), &dollar1},
            {QStringLiteral("year"), &year},
            {QStringLiteral("month"), &month},
            {QStringLiteral("day"), &day},
            {QStringLiteral("bearer"), &bearer}};
}

ChequeLayout newChequeLayout(const QStringList& printers, const QString& defaultPrinter)
{
    ChequeLayout l;
    const QString sans = QStringLiteral("MS Sans Serif"), ming = QStringLiteral("細明體");
    auto element = [](int left, int top, const QByteArray& font) {
        return ChequeElement{left, top, windowTextColor, font};
    };
    l.payeeOnly = element(240, 40, designFontBytes(sans, 19, true));
    l.payee = element(80, 96, designFontBytes(ming, 21, false, big5Charset));
    l.dollar1 = element(80, 136, designFontBytes(ming, 21, false, big5Charset));
    l.amount = element(488, 128, designFontBytes(sans, 24));
    l.bearer = element(496, 96, designFontBytes(sans, 19));
    l.day = element(472, 48, designFontBytes(sans, 19));
    l.month = element(512, 48, designFontBytes(sans, 19));
    l.year = element(552, 48, designFontBytes(sans, 19));
    l.payeeWidth = 377;
    l.dollar1Width = 401;
    l.dollar2Left = 80;
    l.dollar2Top = 176;
    l.dollar2Width = 286;
    // With printers A and B, default B gives 1. For a default not in the list indexOf returns -1,
    // which qMax lifts to 0, the first printer; only an empty list leaves -1.
    l.printer = printers.isEmpty() ? -1 : qMax(0, int(printers.indexOf(defaultPrinter)));
    if (l.printer >= 0) l.printerName = printers[l.printer];
    return l;
}

std::optional<QString> layoutFault(const ChequeLayout& l)
{
    // elements() gives writable pointers and can't be called on a const layout, hence the copy.
    ChequeLayout copy = l;
    for (const auto& [name, e] : copy.elements())
        if (!fitsInt2(e->left) || !fitsInt2(e->top)) return QStringLiteral("5");
    for (int v : {l.payeeWidth, l.dollar1Width, l.dollar2Left, l.dollar2Top, l.dollar2Width})
        if (!fitsInt2(v)) return QStringLiteral("5");
    for (float m : {l.leftMargin, l.topMargin})
        if (!marginFits(m)) return QStringLiteral("5");
    // -1 stands for no printer, and 127 is the highest index an int1 holds.
    if (l.printer < -1 || l.printer > 127) return QStringLiteral("5");
    return std::nullopt;
}

namespace {
// Builds the same field list for both tables. The caller passes the dollar2Width descriptor
// because that one database name maps to a different member in each type.
template <class T> std::vector<dbFieldDescriptor> layoutFields(dbFieldDescriptor dollar2Width)
{
    std::vector<dbFieldDescriptor> f = {dbField("name", &T::name)};
    appendPlaceFields(f, "payeeOnly", &T::payeeOnly);
    appendPlaceFields(f, "payee", &T::payee, dbField("payeeWidth", &T::payeeWidth));
    appendPlaceFields(f, "amount", &T::amount);
    appendPlaceFields(f, "dollar1", &T::dollar1);
    f.push_back(dbField("dollar2Left", &T::dollar2Left));
    f.push_back(dbField("dollar2Top", &T::dollar2Top));
    for (auto [prefix, element] : {std::pair{"year", &T::year}, std::pair{"month", &T::month}, std::pair{"day", &T::day}})
        appendPlaceFields(f, prefix, element);
    for (dbFieldDescriptor d : {dbField("vertical", &T::vertical), dbField("chineseDollar", &T::chineseDollar),
                                dbField("englishMonth", &T::englishMonth), dbField("chequeNo", &T::chequeNo),
                                dbField("printer", &T::printer), dbField("leftMargin", &T::leftMargin),
                                dbField("topMargin", &T::topMargin)})
        f.push_back(std::move(d));
    appendPlaceFields(f, "bearer", &T::bearer);
    for (dbFieldDescriptor d : {dbField("dollar1Width", &T::dollar1Width), dbField("cross", &T::cross),
                                dbField("addStar", &T::addStar), dbField("manYear", &T::manYear),
                                std::move(dollar2Width), dbField("printerName", &T::printerName)})
        f.push_back(std::move(d));
    return f;
}

ChequeElement element(const PrintedPlace& p) { return {p.left, p.top, p.color, toBytes(p.font)}; }
// The casts don't check: a left of 40000 would be stored as -25536.
void store(const ChequeElement& e, PrintedPlace& p)
{
    p.left = int2(e.left);
    p.top = int2(e.top);
    p.color = e.color;
    p.font = toArray(e.font);
}

ChequeLayout commonToLayout(const ChequeHKSetup& r)
{
    ChequeLayout l;
    l.name = r.name;
    l.payeeOnly = element(r.payeeOnly);
    l.payee = element(r.payee);
    l.amount = element(r.amount);
    l.dollar1 = element(r.dollar1);
    l.year = element(r.year);
    l.month = element(r.month);
    l.day = element(r.day);
    l.bearer = element(r.bearer);
    l.payeeWidth = r.payeeWidth;
    l.dollar1Width = r.dollar1Width;
    l.dollar2Left = r.dollar2Left;
    l.dollar2Top = r.dollar2Top;
    l.dollar2Width = r.dollar2Width;
    l.vertical = r.vertical;
    l.chineseDollar = r.chineseDollar;
    l.englishMonth = r.englishMonth;
    l.chequeNo = r.chequeNo;
    l.printer = r.printer;
    l.printerName = r.printerName;
    l.leftMargin = r.leftMargin;
    l.topMargin = r.topMargin;
    l.cross = r.cross;
    l.addStar = r.addStar;
    l.manYear = r.manYear;
    return l;
}

// Leaves out chequeNo, which commonToLayout does read, so saving a layout doesn't touch the number
// in the row.
void commonFromLayout(const ChequeLayout& l, ChequeHKSetup& r)
{
    r.name = l.name;
    store(l.payeeOnly, r.payeeOnly);
    store(l.payee, r.payee);
    store(l.amount, r.amount);
    store(l.dollar1, r.dollar1);
    store(l.year, r.year);
    store(l.month, r.month);
    store(l.day, r.day);
    store(l.bearer, r.bearer);
    r.payeeWidth = int2(l.payeeWidth);
    r.dollar1Width = l.dollar1Width;
    r.dollar2Left = int2(l.dollar2Left);
    r.dollar2Top = int2(l.dollar2Top);
    r.dollar2Width = l.dollar2Width;
    r.vertical = l.vertical;
    r.chineseDollar = l.chineseDollar;
    r.englishMonth = l.englishMonth;
    r.printer = int1(l.printer);
    r.printerName = l.printerName;
    r.leftMargin = l.leftMargin;
    r.topMargin = l.topMargin;
    r.cross = l.cross;
    r.addStar = l.addStar;
    r.manYear = l.manYear;
}
} // namespace

dbTableDescriptor& ChequeHKSetup::dbDescriptor()
{
    // Built on the first call, so the registration during static initialization never meets an
    // unbuilt descriptor.
    static dbTableDescriptor d = dbTableDescriptor::make<ChequeHKSetup>(
        "ChequeHKSetup", layoutFields<ChequeHKSetup>(dbField("dollar2Width", &ChequeHKSetup::dollar2Width)));
    return d;
}

dbTableDescriptor& ChequeHKTemplate::dbDescriptor()
{
    static dbTableDescriptor d = dbTableDescriptor::make<ChequeHKTemplate>(
        "ChequeHKTemplate", layoutFields<ChequeHKTemplate>(dbField("dollar2Width", &ChequeHKTemplate::dollar2Width16)));
    return d;
}

void registerChequeTables()
{
    dbRegisterTable<ChequeHKSetup>();
    dbRegisterTable<ChequeHKTemplate>();
}

namespace {
// Registers both tables during static initialization; the comma expression gives the void call a
// value to store.
const bool registered = (registerChequeTables(), true);
}

ChequeLayout toLayout(const ChequeHKSetup& r) { return commonToLayout(r); }
ChequeLayout toLayout(const ChequeHKTemplate& r)
{
    ChequeLayout l = commonToLayout(r);
    // The common copy took the inherited dollar2Width, which fromLayout leaves at 0 for a
    // template.
    l.dollar2Width = r.dollar2Width16;
    return l;
}
void fromLayout(const ChequeLayout& l, ChequeHKSetup& r)
{
    const qint32 keep = r.chequeNo;
    commonFromLayout(l, r);
    r.chequeNo = keep;
}
void fromLayout(const ChequeLayout& l, ChequeHKTemplate& r)
{
    const qint32 keep = r.chequeNo;
    commonFromLayout(l, r);
    r.chequeNo = keep;
    // A width of 286 goes into dollar2Width16, the member this table maps; the inherited one is
    // cleared because it is no column here.
    r.dollar2Width16 = int2(l.dollar2Width);
    r.dollar2Width = 0;
}

// A stored name wins over the index. If it isn't in the list, the result is empty even when the
// index is valid, so a cheque doesn't go to a different printer. missing then receives the name,
// or an empty string when there was no name and the index was out of range, such as 2 in a list of
// two. It may be null and stays untouched on success.
std::optional<QString> layoutPrinter(const ChequeLayout& l, const QStringList& printers, QString* missing)
{
    if (!l.printerName.isEmpty()) {
        if (printers.contains(l.printerName)) return l.printerName;
        if (missing) *missing = l.printerName;
        return std::nullopt;
    }
    if (l.printer >= 0 && l.printer < printers.size()) return printers[l.printer];
    if (missing) *missing = QString();
    return std::nullopt;
}

} // namespace lumora::cheques
