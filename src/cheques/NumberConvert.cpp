/*
 * Turns numbers into words and Roman numerals. SetLanguage fills a table of number names and a
 * table of scale words, SetNumber admits only what fits a signed 64-bit whole part, and Text
 * splits the number into sign, whole part and decimals. The whole part goes through a recursion
 * that peels off the largest scale, while the decimals are read digit by digit. Text reads the
 * tables at each call, so edits made through names() and orders() count from the next one.
 */
#include "cheques/NumberConvert.h"

#include <cmath>
#include <stdexcept>

namespace lumora {

namespace {
// Fits 64 bits for powers up to 19, since 10^19 is below 2^64; wholeWords skips orders outside 0
// to 19.
quint64 powerOfTen(int power)
{
    quint64 p = 1;
    for (int i = 0; i < power; ++i) p *= 10;
    return p;
}
} // namespace

// A virtual call made in a constructor runs this class's own version, so an override in a derived
// class does not fill the tables here.
TNumberToText::TNumberToText() { SetLanguage(nlEnglishUS); }

void TNumberToText::SetLanguage(TNumberLanguage language)
{
    language_ = language;
    // The current tables, decimal separator and minus word stay as they are; the other languages
    // replace them, dropping edits made by the caller.
    if (language == nlCustom) return;
    DecimalSeparator = QStringLiteral("point");
    MinusName = QStringLiteral("minus");
    names_.clear();
    static const char* const small[] = {
        "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
        "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    for (int v = 0; v < 20; ++v) names_.push_back({v, QString::fromLatin1(small[v]), {}});
    static const char* const tens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    for (int i = 0; i < 8; ++i) names_.push_back({20 + 10 * i, QString::fromLatin1(tens[i]), {}});
    const bool british = language == nlEnglishBritish;
    // Only the first form is given, which wholeWords then uses for every multiplier. The British
    // names follow the long scale, so 10^9 is a milliard and 10^12 a billion.
    orders_ = {{2, gFeminine, QStringLiteral("hundred"), {}, {}, {}},
               {3, gFeminine, QStringLiteral("thousand"), {}, {}, {}},
               {6, gMasculine, QStringLiteral("million"), {}, {}, {}},
               {9, gFeminine, british ? QStringLiteral("milliard") : QStringLiteral("billion"), {}, {}, {}},
               {12, gMasculine, british ? QStringLiteral("billion") : QStringLiteral("trillion"), {}, {}, {}},
               {15, gFeminine, british ? QStringLiteral("billiard") : QStringLiteral("quadrillion"), {}, {}, {}}};
}

void TNumberToText::SetNumber(long double number)
{
    // 2^63 is exact in a long double; the whole part must lie strictly inside ±2^63.
    constexpr long double limit = 9223372036854775808.0L;
    // -2^63 is refused as well, because Text negates the whole part in 64 bits.
    if (std::isnan(number) || std::trunc(number) >= limit || std::trunc(number) <= -limit)
        throw std::out_of_range("TNumberToText: the number does not fit 64 bits");
    number_ = number;
}

void TNumberToText::SetText(const QString&) { throw std::logic_error("TNumberToText.SetText() Unsupported feature."); }

void TNumberToText::join(QString& into, const QString& piece) const
{
    if (piece.isEmpty()) return;
    if (!into.isEmpty()) into += Separator;
    into += piece;
}

// Picks the largest power of ten that fits, then speaks the multiplier before the scale word and
// the remainder after it, both by recursion. 1254 gives q = 1 and r = 254, then 254 gives q = 2
// and r = 54, and 54 has no scale left: "one thousand two hundred fifty four".
QString TNumberToText::wholeWords(quint64 n, TGender gender, bool ignoreOne) const
{
    if (n == 0) return {};
    const TNumberOrder* chosen = nullptr;
    quint64 best = n;
    for (const TNumberOrder& order : orders_) {
        if (order.power < 0 || order.power > 19) continue;
        const quint64 q = n / powerOfTen(order.power);
        // Starting from best = n shuts out power 0, whose quotient is n itself, so each recursion
        // gets a smaller number and the calls end.
        if (q >= 1 && q < best) {
            chosen = &order;
            best = q;
        }
    }
    QString out;
    if (!chosen) {
        // Takes the largest name that still fits, so 54 gives fifty, then four. Names of value 0
        // are passed over, as subtracting them would never end the loop.
        while (n > 0) {
            const TNumberName* pick = nullptr;
            for (const TNumberName& name : names_)
                if (name.value > 0 && quint64(name.value) <= n && (!pick || name.value > pick->value)) pick = &name;
            if (!pick) break; // a custom table without a name for what remains
            join(out, gender == gFeminine && !pick->feminineWord.isEmpty() ? pick->feminineWord : pick->word);
            n -= quint64(pick->value);
        }
        return out;
    }
    const quint64 p = powerOfTen(chosen->power);
    const quint64 q = n / p, r = n % p;
    const bool spoken = !(q == 1 && ignoreOne);
    const QString& a = chosen->formA;
    const QString& b = chosen->formB.isEmpty() ? a : chosen->formB;
    auto fallback = [&](const QString& form) -> const QString& { return form.isEmpty() ? b : form; };
    QString scale;
    // Tested before the last digit, so that 11 to 14 take form D and not the forms for 1 or for 2
    // to 4; 21 goes on to the last-digit test.
    if (q % 100 >= 5 && q % 100 <= 20)
        scale = fallback(chosen->formD);
    else if (q % 10 == 1)
        scale = spoken || a.isEmpty() ? b : a;
    else if (q % 10 >= 2 && q % 10 <= 4)
        scale = fallback(chosen->formC);
    else
        scale = fallback(chosen->formD);
    if (scale.isEmpty())
        throw std::runtime_error(
            QStringLiteral("NumberToText() Name of the order %1 is not set.").arg(chosen->power).toStdString());
    // With IgnoreOne set, the multiplier inherits it but the remainder does not: 1100 gives
    // "thousand one hundred", and 100000 gives "hundred thousand".
    if (spoken) join(out, wholeWords(q, chosen->gender, ignoreOne));
    join(out, scale);
    join(out, wholeWords(r, gMasculine, false));
    return out;
}

QString TNumberToText::Text() const
{
    const long double whole = std::trunc(number_);
    const qint64 w = qint64(whole);
    QString out;
    if (w == 0) {
        for (const TNumberName& name : names_)
            if (name.value == 0) out = name.word;
        // The whole part of -0.5 has lost its sign, so the sign is taken from the number itself.
        if (number_ < 0) out = MinusName + Separator + out;
    } else if (w < 0) {
        out = MinusName;
        join(out, wholeWords(quint64(-w), gMasculine, IgnoreOne));
    } else {
        out = wholeWords(quint64(w), gMasculine, IgnoreOne);
    }
    const long double fraction = std::fabs(number_ - whole);
    if (fraction > 0) {
        // The fraction's digits as a double shows them: 15 significant digits in all.
        int wholeDigits = 0;
        for (quint64 a = quint64(w < 0 ? -w : w); a > 0; a /= 10) ++wholeDigits;
        // For 1254.5 the fraction gets 15 - 4 = 11 decimals, "0.50000000000"; mid(2) drops the
        // "0." and the trimming leaves "5".
        QString digits = QString::number(double(fraction), 'f', qMax(1, 15 - wholeDigits)).mid(2);
        while (digits.endsWith(u'0')) digits.chop(1);
        if (!digits.isEmpty()) {
            join(out, DecimalSeparator);
            for (QChar c : digits) {
                const int v = c.digitValue();
                for (const TNumberName& name : names_)
                    if (name.value == v) {
                        join(out, name.word);
                        break;
                    }
            }
        }
    }
    return out;
}

QString TNumberToRoman::RomanNumber() const { return CardToRoman(Number); }

void TNumberToRoman::SetRomanNumber(const QString&)
{
    throw std::logic_error("TNumberToRoman.SetRomanNumber() Unsupported feature.");
}

QString CardToRoman(quint32 n)
{
    static const quint32 values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char* const letters[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};
    QString out;
    // The table runs downward and holds the subtractive pairs, so greedy subtraction is enough:
    // 1994 gives M, CM, XC, IV. The index moves on only when a value no longer fits, which repeats
    // letters, and the closing 1 brings n to 0 before the table ends.
    for (int i = 0; n != 0;) {
        if (values[i] <= n) {
            out += QLatin1String(letters[i]);
            n -= values[i];
        } else {
            ++i;
        }
    }
    return out;
}

// The test for 0 is needed to end the loop, as 0 divides by 10 without end; 12500 gives 125.
quint64 TrimRightZeros(quint64 n)
{
    while (n != 0 && n % 10 == 0) n /= 10;
    return n;
}

} // namespace lumora
