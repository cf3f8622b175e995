/*
 * Converts between amount texts, doubles and whole ledger units. Reading tries shortDecimal first
 * and leaves what it declines to a pattern check and Qt's own parser; a throwing function wraps
 * its try twin and turns "nothing" into a ConversionError. Showing works on the magnitude, split
 * into its floor and a scaled fraction that is rounded in integers, with sign and separators added
 * last. The limit on typed amounts is tested on the value rounded through toLedgerUnits. Where the
 * decimals are passed as -1, decimalPlaces is read at the call, so a changed setting shows in the
 * next result.
 */
#include "core/Amounts.h"

#include <QRegularExpression>
#include <charconv>
#include <climits>
#include <cmath>

int decimalPlaces = -1;

ConversionError::ConversionError(const QString& text, Kind kind)
    : std::runtime_error(QStringLiteral("'%1' is not a valid number").arg(text).toStdString()), m_text(text),
      m_kind(kind)
{}

namespace {

// Whether a formatted magnitude shows only zeros (so its sign must not be shown).
bool showsZero(const QString& s)
{
    for (QChar c : s)
        if (c != u'0' && c != u'.' && c != u',') return false;
    return true;
}

// Takes an already formatted magnitude, because only the rounded text tells whether digits are
// left: -0.004 at two decimals arrives as "0.00" and stays unsigned.
QString negated(const QString& magnitude) { return showsZero(magnitude) ? magnitude : QStringLiteral("-") + magnitude; }

QString num(qint64 v) { return QString::number(v); }
QString padded(qint64 v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// The fraction's thousandths (or finer units), with the small allowance that keeps 1.005 at 5.
qint64 units(double x, double g, double allowance, double scale)
{
    // For 1.005 the fraction is stored just under 0.005; with 0.0001 added it scales to 5.1 and
    // truncates to 5, not 4. A fraction close to 1 can reach the full scale (0.99995 gives 1000),
    // which callers must treat as a carry into the whole part.
    return static_cast<qint64>(std::trunc((x - g + allowance) * scale));
}

} // namespace

QString wholeNumberText(double g)
{
    // The cast needs a value that fits 64 bits; larger ones go through the exponent form, where
    // "1E+20" becomes "1E20".
    if (std::fabs(g) < 1e15) return num(static_cast<qint64>(g));
    QString s = QString::number(g, 'g', 15).toUpper();
    s.replace(QStringLiteral("E+"), QStringLiteral("E"));
    return s;
}

QString groupThousands(const QString& s)
{
    if (s.size() < 4) return s;
    // Counts characters, not digits, so sign and decimals must be off beforehand: "1234567" gives
    // "1,234,567", but "-123" would give "-,123".
    return groupThousands(s.left(s.size() - 3)) + QLatin1Char(',') + s.right(3);
}

QString formatTwoDecimals(double x)
{
    if (x > -0.0001 && x < 0.0001) return QStringLiteral("0");
    if (!std::isfinite(x)) return QStringLiteral("Nan");
    // Recursing on the magnitude makes halves round away from zero on both sides, and floor below
    // never sees a negative value.
    if (x < 0) return negated(formatTwoDecimals(-x));
    const double g = std::floor(x);
    // Adding 5 thousandths before the division by 10 rounds the hundredths: 2.345 gives 345 + 5 =
    // 350, shown as "2.35". 1.996 gives 1001, past the last branch's bound, and becomes "2".
    const qint64 t = units(x, g, 0.0001, 1000) + 5;
    if (t < 10) return wholeNumberText(g);
    if (t < 100) return wholeNumberText(g) + QStringLiteral(".0") + num(t / 10);
    if (t < 1000) return wholeNumberText(g) + QLatin1Char('.') + num(t / 10);
    return wholeNumberText(g + 1);
}

QString formatDecimals(double x, int d)
{
    if (x > -0.000001 && x < 0.000001) return QStringLiteral("0");
    if (!std::isfinite(x)) return QStringLiteral("Nan");
    if (x < 0) return negated(formatDecimals(-x, d));
    if (d == -1) {
        d = decimalPlaces;
        // The setting itself may still be -1, hence the second test.
        if (d == -1) d = 2;
    }
    const double g = std::floor(x);
    const QString whole = wholeNumberText(g);
    const qint64 h = units(x, g, 0.0001, 1000);
    switch (d) {
    case 0: return h + 500 < 1000 ? whole : wholeNumberText(g + 1);
    case 1: {
        // Half a tenth is 50 thousandths: 1.25 gives 300 and "1.3", while 0.96 gives 1010 and
        // carries to "1.0".
        const qint64 k = h + 50;
        if (k < 100) return whole + QStringLiteral(".0");
        if (k < 1000) return whole + QLatin1Char('.') + num(k / 100);
        return wholeNumberText(g + 1) + QStringLiteral(".0");
    }
    case 2: {
        // 1.005 gives 5 + 5 = 10, so padded(1, 2) supplies the "01" of "1.01"; without the padding
        // it would read "1.1".
        const qint64 k = h + 5;
        if (k < 10) return whole + QStringLiteral(".00");
        if (k < 1000) return whole + QLatin1Char('.') + padded(k / 10, 2);
        return wholeNumberText(g + 1) + QStringLiteral(".00");
    }
    case 3:
        if (h < 1) return whole;
        if (h < 1000) return whole + QLatin1Char('.') + padded(h, 3);
        return wholeNumberText(g + 1);
    case 4: {
        // The allowance stays at a tenth of the last digit shown. The 0.0001 used above would add
        // a whole unit here and turn 1.2345 into 1.2346.
        const qint64 t = units(x, g, 0.00001, 10000);
        if (t < 1) return whole;
        if (t < 10000) return whole + QLatin1Char('.') + padded(t, 4);
        return wholeNumberText(g + 1);
    }
    case 6: {
        const qint64 t = units(x, g, 0.0000001, 1000000);
        if (t < 1) return whole;
        if (t < 1000000) return whole + QLatin1Char('.') + padded(t, 6);
        return wholeNumberText(g + 1);
    }
    default: return QStringLiteral("0");
    }
}

namespace {

// The usual amount text read without the general parser: blanks around, an optional sign, then digits
// with an optional "." and further digits, at most 15 digits in all (commas between them skipped when
// `commas`). The digits as a whole number (below 2^53) and the power of ten (up to 10^15) are exact
// doubles, so their one division gives the decimal correctly rounded, the value the general reading
// gives. None for any other text: the general reading decides it.
std::optional<double> shortDecimal(QStringView s, bool commas)
{
    // Indexed by the count of decimals, which cannot pass 15 because the digits are capped at 15.
    static constexpr double tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    qsizetype end = s.size();
    while (i < end && s[i] == u' ') ++i;
    while (end > i && s[end - 1] == u' ') --end;
    bool negative = false;
    if (i < end && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    qint64 whole = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < end; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // Leading zeros count too, so a long zero-padded number is left to the general
            // reading.
            if (++digits > 15) return std::nullopt;
            whole = whole * 10 + (c - u'0');
            decimals += point ? 1 : 0;
        } else if (c == u'.' && !point && digits > 0) {
            point = true;
        } else if (!(c == u',' && commas)) {
            return std::nullopt;
        }
    }
    // Texts such as "5." or a lone sign end here; ".5" was already declined at its point. The
    // general pattern then accepts "5." and ".5" but not the sign.
    if (digits == 0 || (point && decimals == 0)) return std::nullopt;
    // "1,234.50" with commas allowed arrives as 123450 with 2 decimals, giving 1234.5.
    const double v = double(whole) / tens[decimals];
    return negative ? -v : v;
}

} // namespace

std::optional<double> tryTextToFloat(const QString& s)
{
    if (const auto v = shortDecimal(s, false)) return v;
    static const QRegularExpression number(
        QStringLiteral("\\A *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)? *\\z"));
    if (!number.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok); // QString::toDouble is locale-free
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

double textToFloat(const QString& s)
{
    if (auto v = tryTextToFloat(s)) return *v;
    throw ConversionError(s);
}

std::optional<int> tryTextToInt(const QString& s)
{
    // A whole number below 10^9 always fits: read directly.
    if (const auto v = shortDecimal(s, false); v && std::abs(*v) < 1e9 && !s.contains(u'.')) return int(*v);
    static const QRegularExpression whole(QStringLiteral("\\A *[+-]?[0-9]+ *\\z"));
    if (!whole.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong v = s.trimmed().toLongLong(&ok);
    // Parsing in 64 bits first lets "3000000000" be recognised as out of range instead of
    // wrapping.
    if (!ok || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return int(v);
}

int textToInt(const QString& s)
{
    if (auto v = tryTextToInt(s)) return *v;
    throw ConversionError(s, ConversionError::Integer);
}

std::optional<double> tryAmountTextToNumber(const QString& s)
{
    // Only the truly empty text is 0; one made of blanks holds no digit and is refused below.
    if (s.isEmpty()) return 0.0;
    if (const auto v = shortDecimal(s, true)) return v;
    return tryTextToFloat(QString(s).remove(QLatin1Char(',')));
}

double amountTextToNumber(const QString& s)
{
    if (auto v = tryAmountTextToNumber(s)) return *v;
    throw ConversionError(s, ConversionError::Amount);
}

namespace {
// Rounding comes before the comparison: at two decimals 999999999999.994 becomes .99 and passes,
// while .995 becomes 1000000000000 and is refused.
bool withinTypedLimit(double v) { return std::fabs(roundToLedger(v)) <= maxTypedAmount; }

void checkTypedLimit(double v, const QString& s)
{
    if (!withinTypedLimit(v)) throw ConversionError(s, ConversionError::AmountTooLarge);
}
} // namespace

double typedAmount(const QString& s)
{
    const double v = amountTextToNumber(s);
    checkTypedLimit(v, s);
    // The value goes back as read; the rounding served only the check.
    return v;
}

std::optional<double> tryTypedAmount(const QString& s)
{
    const std::optional<double> v = tryAmountTextToNumber(s);
    if (!v || !withinTypedLimit(*v)) return std::nullopt;
    return v;
}

double typedAmountSum(const QString& s)
{
    double sum = 0;
    for (const QString& part : s.split(QLatin1Char('+'))) {
        const std::optional<double> v = tryAmountTextToNumber(part);
        if (!v) throw ConversionError(s, ConversionError::Amount);
        // Each part is checked before it is added, so two oversized parts of opposite sign cannot
        // cancel out. The whole cell text, not the part, goes into the error.
        checkTypedLimit(*v, s);
        sum += *v;
    }
    checkTypedLimit(sum, s);
    return sum;
}

QString reformatAmountText(const QString& s)
{
    // Does not use tryAmountTextToNumber, which would turn the empty text into 0 instead of an
    // error.
    if (auto v = tryTextToFloat(QString(s).remove(QLatin1Char(',')))) return formatDecimals(*v, -1);
    throw ConversionError(s, ConversionError::Amount);
}

QString groupThousandsText(const QString& s)
{
    // The sign comes off first so that it is not counted as a character of a group. A lone "-" is
    // kept whole and fails in the parser.
    if (s.size() > 1 && s.startsWith(QLatin1Char('-'))) return negated(groupThousandsText(s.mid(1)));
    const QString r = reformatAmountText(s);
    const int dot = r.indexOf(QLatin1Char('.'));
    if (dot >= 0) return groupThousands(r.left(dot)) + r.mid(dot);
    return groupThousands(r);
}

QString formatAmount(double x, bool twoDecimals, int d)
{
    if (x > -0.0001 && x < 0.0001) return QStringLiteral("0");
    if (!(x <= 1e14 && x >= -1e14)) // also true for a value that is not a number
        return QStringLiteral("NAN");
    if (x < 0) return negated(formatAmount(-x, twoDecimals, d));
    if (twoDecimals) {
        const QString s = formatTwoDecimals(x);
        if (!s.contains(QLatin1Char('.'))) return groupThousands(s);
        // Reads the two-decimal text back to apply the decimals setting; d plays no part on this
        // path.
        return groupThousandsText(s);
    }
    const QString s = formatDecimals(x, d);
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) return groupThousands(s.left(dot)) + s.mid(dot);
    return groupThousands(s);
}

bool amountsEqual(double a, double b)
{
    // A setting of -1 takes the narrower band below. NaN on either side fails the comparisons, so
    // it equals nothing.
    if (decimalPlaces > 2) return b - 0.0001 < a && a < b + 0.0001;
    return b - 0.0000001 < a && a < b + 0.000001;
}

namespace {

int ledgerDecimals(int d)
{
    if (d == -1) d = decimalPlaces;
    return d == -1 ? 2 : d;
}

qint64 powerOfTen(int n)
{
    // n must not exceed 18, since 10^19 does not fit 64 bits; zero or less gives 1.
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

constexpr qint64 kMaxLedgerUnits = 1000000000000000000LL; // 1e18

} // namespace

std::optional<qint64> toLedgerUnits(double x, int d)
{
    d = ledgerDecimals(d);
    if (!std::isfinite(x) || d < 0 || d > 9) return std::nullopt;
    if (x == 0) return 0;
    // |x| as m * 10^(e - 14) with 15 digits in m: "d.dddddddddddddde+XX".
    char text[32];
    // The 15 digits come from decimal text rather than from multiplying x, which would bring the
    // binary error back in before rounding.
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, 14);
    if (written.ec != std::errc()) return std::nullopt;
    qint64 m = 0;
    const char* p = text;
    for (; p != written.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') m = m * 10 + (*p - '0');
    int e = 0;
    // from_chars reads a minus but not a plus, so the "+" of "e+02" is stepped over.
    if (p != written.ptr) std::from_chars(p + 1 + (p[1] == '+'), written.ptr, e);
    // 1.005 at 2 decimals: m = 100500000000000 and e = 0, so shift = -12. Dividing by 10^12 leaves
    // 100 and exactly half a unit, which rounds to 101.
    const int shift = e - 14 + d; // units = m * 10^shift
    qint64 units = 0;
    if (shift >= 0) {
        // The shift is bounded first to keep powerOfTen in range, and the limit is divided rather
        // than m multiplied, so the test itself cannot overflow.
        if (shift > 18 || m > kMaxLedgerUnits / powerOfTen(shift)) return std::nullopt;
        units = m * powerOfTen(shift);
    } else if (-shift <= 15) {
        // m is below 10^15, so with a shift past -15 the amount is under a tenth of a unit and
        // stays 0. At -15 it can still round up: 0.005 gives 1 hundredth.
        const qint64 unit = powerOfTen(-shift);
        units = m / unit;
        if ((m % unit) * 2 >= unit) // half or more of the next unit: away from zero
            ++units;
    }
    return x < 0 ? -units : units;
}

double fromLedgerUnits(qint64 units, int d) { return double(units) / double(powerOfTen(ledgerDecimals(d))); }

double roundToLedger(double x, int d)
{
    const std::optional<qint64> units = toLedgerUnits(x, d);
    return units ? fromLedgerUnits(*units, d) : x;
}
