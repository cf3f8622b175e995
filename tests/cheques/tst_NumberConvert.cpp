// Numbers in words: the English tables, the ignore-one flag, British scale words, multipliers above
// the largest scale, custom tables, the 64-bit bounds and the refusals; Roman numerals.

#include <QtTest>
#include <cmath>
#include <limits>

#include "cheques/NumberConvert.h"

using namespace lumora;

// Checks number-to-words and Roman numeral conversion against exact strings. A TNumberToText is
// given its language, flags and separator, then a number, and Text() returns the words; the later
// slots change its tables, or hand it values it must refuse with an exception. Each run builds its
// own converter, so no settings pass between rows. Roman numerals are checked through both the
// free function and the class.
class NumberConvertTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The language travels as an int and is cast back to TNumberLanguage in the test.
    void englishWords_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("ignoreOne");
        QTest::addColumn<QString>("words");
        auto us = [](const char* tag, qint64 n, const char* w) {
            QTest::newRow(tag) << n << int(nlEnglishUS) << false << QString::fromLatin1(w);
        };
        us("0", 0, "zero");
        us("15", 15, "fifteen");
        us("21", 21, "twenty one");
        us("100", 100, "one hundred");
        us("101 no linking word", 101, "one hundred one");
        us("1000", 1000, "one thousand");
        us("1234", 1234, "one thousand two hundred thirty four");
        us("100000", 100000, "one hundred thousand");
        us("1000000", 1000000, "one million");
        us("2147483647", 2147483647,
           "two billion one hundred forty seven million four hundred eighty three thousand six hundred forty seven");
        us("-5", -5, "minus five");
        us("10^9 US", 1000000000, "one billion");
        // Quadrillion, 10^15, is the largest scale word, so the rest is spoken as its multiplier:
        // 10^18 is 1000 times 10^15.
        us("10^18: multiplier above the largest scale", 1000000000000000000LL, "one thousand quadrillion");
        us("2^63-1", std::numeric_limits<qint64>::max(),
           "nine thousand two hundred twenty three quadrillion three hundred seventy two trillion thirty six billion "
           "eight hundred fifty four million seven hundred seventy five thousand eight hundred seven");
        // The lowest number accepted; -2^63 itself is among the refusals.
        us("-(2^63-1)", -std::numeric_limits<qint64>::max(),
           "minus nine thousand two hundred twenty three quadrillion three hundred seventy two trillion thirty six "
           "billion eight hundred fifty four million seven hundred seventy five thousand eight hundred seven");
        // The British table has its own word for 10^9, which moves billion up to 10^12. That is
        // why 2,000,000,000,000 in the next row is "two billion".
        QTest::newRow("10^9 British") << qint64(1000000000) << int(nlEnglishBritish) << false << "one milliard";
        QTest::newRow("10^12 British") << qint64(2000000000000) << int(nlEnglishBritish) << false << "two billion";
        // The flag drops only a leading "one": 1000 loses it, 1100 still says "one hundred", and
        // 2000 is untouched.
        QTest::newRow("ignore one 1000") << qint64(1000) << int(nlEnglishUS) << true << "thousand";
        QTest::newRow("ignore one not in the remainder")
            << qint64(1100) << int(nlEnglishUS) << true << "thousand one hundred";
        QTest::newRow("ignore one 2000 spoken") << qint64(2000) << int(nlEnglishUS) << true << "two thousand";
    }
    void englishWords()
    {
        QFETCH(qint64, number);
        QFETCH(int, language);
        QFETCH(bool, ignoreOne);
        QFETCH(QString, words);
        TNumberToText t;
        t.SetLanguage(TNumberLanguage(language));
        t.IgnoreOne = ignoreOne;
        t.SetNumber(number);
        QCOMPARE(t.Text(), words);
    }

    void separatorAndFraction()
    {
        TNumberToText t;
        // The separator goes between all words, not just within compounds like thirty-four.
        t.Separator = QStringLiteral("-");
        t.SetNumber(1234);
        QCOMPARE(t.Text(), QStringLiteral("one-thousand-two-hundred-thirty-four"));
        t.Separator = QStringLiteral(" ");
        // Decimals are spoken digit by digit, "two five" and not "twenty five". Both fractions
        // used here are exact in binary, so no stray digits can follow.
        t.SetNumber(12.25L);
        QCOMPARE(t.Text(), QStringLiteral("twelve point two five"));
        // The whole part is zero and can't carry the sign, so "minus" has to come from the full
        // value.
        t.SetNumber(-0.5L);
        QCOMPARE(t.Text(), QStringLiteral("minus zero point five"));
    }

    void customKeepsTablesAndMissingForms()
    {
        TNumberToText t;
        t.SetLanguage(nlEnglishBritish);
        // Choosing nlCustom leaves the tables of the language set before it in place, so 10^9 is
        // still a milliard.
        t.SetLanguage(nlCustom);
        QCOMPARE(t.Language(), nlCustom);
        t.SetNumber(1000000000);
        QCOMPARE(t.Text(), QStringLiteral("one milliard"));
        // A custom table with all forms of an order empty cannot speak it.
        t.orders()[1].formA.clear();
        // Index 1 of orders() is the thousands entry. The 3 in the expected message is its power
        // of ten, not its index.
        t.SetNumber(5000);
        try {
            (void)t.Text();
            QFAIL("an order without forms was spoken");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("NumberToText() Name of the order 3 is not set."));
        }
        // Form fall-backs: D empty falls back to B, then A.
        t.orders()[1].formA = QStringLiteral("a");
        // Clearing formA alone was enough to make the order unspeakable, so its other forms were
        // already empty. With A and B now both set, "five b" proves that B is taken before A.
        t.orders()[1].formB = QStringLiteral("b");
        t.SetNumber(5000);
        QCOMPARE(t.Text(), QStringLiteral("five b"));
    }

    void refusals()
    {
        TNumberToText t;
        // Set first so that the check after the refusals can show the old number survived them.
        t.SetNumber(42);
        // NaN compares false with every bound, so a plain "too small or too large" test would let
        // it through.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, t.SetNumber(std::nanl("")));
        // 2^63, one more than the largest qint64.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, t.SetNumber(9223372036854775808.0L));
        // -2^63 would fit a qint64 but is refused too, which keeps the range symmetric: the
        // magnitude of any accepted number also fits.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, t.SetNumber(-9223372036854775808.0L));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, t.SetNumber(std::numeric_limits<long double>::infinity()));
        QCOMPARE(t.Text(), QStringLiteral("forty two")); // unchanged by the refusals
        // Caught by hand because the message is compared as well as the type. QFAIL is reached
        // only if the setter doesn't throw.
        try {
            t.SetText(QStringLiteral("one"));
            QFAIL("Text was written");
        } catch (const std::logic_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("TNumberToText.SetText() Unsupported feature."));
        }
        TNumberToRoman r;
        try {
            r.SetRomanNumber(QStringLiteral("X"));
            QFAIL("RomanNumber was written");
        } catch (const std::logic_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("TNumberToRoman.SetRomanNumber() Unsupported feature."));
        }
    }

    void roman_data()
    {
        QTest::addColumn<quint32>("n");
        QTest::addColumn<QString>("roman");
        // Roman numerals have no zero, so the result is an empty text.
        QTest::newRow("0") << 0u << QString();
        QTest::newRow("4") << 4u << "IV";
        // Subtractive pairs at three levels: M, CM for 900, XC for 90, IV for 4.
        QTest::newRow("1994") << 1994u << "MCMXCIV";
        QTest::newRow("3999") << 3999u << "MMMCMXCIX";
        // There is no sign above M, so thousands simply repeat it and the text grows with the
        // number.
        QTest::newRow("4000 no upper limit") << 4000u << "MMMM";
    }
    void roman()
    {
        QFETCH(quint32, n);
        QFETCH(QString, roman);
        QCOMPARE(CardToRoman(n), roman);
        TNumberToRoman r;
        r.Number = n;
        QCOMPARE(r.RomanNumber(), roman);
    }

    void trimRightZeros()
    {
        // Zero must come back as zero; dividing by ten while the last digit is 0 would never end
        // on it.
        QCOMPARE(TrimRightZeros(0), 0ull);
        QCOMPARE(TrimRightZeros(7), 7ull);
        QCOMPARE(TrimRightZeros(1200), 12ull);
        // 10^19 is above the signed 64-bit maximum, about 9.22 × 10^18, so this holds only with
        // unsigned arithmetic.
        QCOMPARE(TrimRightZeros(10000000000000000000ull), 1ull);
    }
};

QTEST_MAIN(NumberConvertTest)
#include "tst_NumberConvert.moc"
