/*
 * Checks the conversions between doubles and amount texts, the rounding to whole ledger units and
 * the comparison of amounts. Most slots come in pairs: a _data slot fills a table, and Qt Test
 * runs the slot of the same name once per row, which fetches the columns by name. Much of the
 * tested code reads the global decimalPlaces, so a slot whose result depends on it sets it before
 * the first such call, and cleanup puts it back.
 */
#include "core/Amounts.h"

#include <QtTest>
#include <cstring>
#include <random>
#include <cmath>
#include <limits>

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

class AmountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after every row as well as after every plain slot, so one row's setting
    // can't leak into the next. -1 means unset, which the rows below expect to act like two
    // places.
    void cleanup() { decimalPlaces = -1; }

    void formatting_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("arg");    // d, or for formatAmount the twoDecimals flag
        QTest::addColumn<int>("places"); // decimalPlaces while formatting
        QTest::addColumn<QString>("expected");
        // Taking x as a double matters: Qt Test checks the streamed type against the column, so a
        // bare 1234 streamed as an int would not fit a double column.
        auto row = [](const char* name, const char* f, double x, int arg, int places, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(f) << x << arg << places << QString::fromLatin1(expected);
        };
        // formatAmount (x, twoDecimals, -1)
        row("amount 2 places", "amount", 1234567.891, 0, 2, "1,234,567.89");
        row("amount 0 places", "amount", 1234567.891, 0, 0, "1,234,568");
        row("amount 1 place", "amount", 1234567.891, 0, 1, "1,234,567.9");
        // Three places are cut, not rounded: 1234.5678 gives 1,234.567, while 0, 1 and 2 places
        // round, as 1234567.891 to 1,234,568.
        row("amount 3 places cut", "amount", 1234.5678, 0, 3, "1,234.567");
        row("amount unset places", "amount", 1234.5, 0, -1, "1,234.50");
        row("amount negative", "amount", -1234.5, 0, 2, "-1,234.50");
        // A magnitude below 0.0001 gives a bare "0" without decimals. 0.0001 itself is already
        // outside the band and gives "0.00".
        row("amount zero band", "amount", 0.00009, 0, 2, "0");
        row("amount zero band negative", "amount", -0.00009, 0, 2, "0");
        row("amount band edge", "amount", 0.0001, 0, 2, "0.00");
        // The sign goes by the rounded digits, not by x: -0.001 comes to 0.00 at two places and
        // must not show as "-0.00".
        row("amount tiny negative no minus", "amount", -0.001, 0, 2, "0.00");
        row("amount band edge negative no minus", "amount", -0.0001, 0, 2, "0.00");
        // The double nearest 1.005 lies slightly below it, so rounding the stored binary value as
        // it is would give 1.00. The formatter has to round the decimal number that was meant.
        row("amount half up", "amount", 1.005, 0, 2, "1.01");
        // The carry runs through all the nines and adds a digit, so grouping has to come after
        // rounding.
        row("amount carry", "amount", 999.999, 0, 2, "1,000.00");
        // 1e14 is the last magnitude that is formatted. A double can still hold the extra 0.5
        // there, so the next rows really are past the limit.
        row("amount 1e14", "amount", 1e14, 0, 2, "100,000,000,000,000.00");
        row("amount above 1e14", "amount", 100000000000000.5, 0, 2, "NAN");
        row("amount below -1e14", "amount", -100000000000000.5, 0, 2, "NAN");
        row("amount nan", "amount", kNan, 0, 2, "NAN");
        row("amount inf", "amount", kInf, 0, 2, "NAN");
        row("amount -inf", "amount", -kInf, 0, 2, "NAN");
        row("amount two decimals", "amount", 1234.5, 1, 2, "1,234.50");
        // With the flag set, a whole amount loses its decimals, while 1234.5 above keeps both. The
        // flag adds none when the setting is 0 places, as the next row shows.
        row("amount two decimals whole", "amount", 1234, 1, 2, "1,234");
        row("amount two decimals 0 places", "amount", 1234.5, 1, 0, "1,235");
        // formatDecimals (x, d)
        row("decimals below band", "decimals", 0.0000005, 2, 2, "0");
        row("decimals 5 unsupported", "decimals", 2.5, 5, 2, "0");
        row("decimals 12 d2", "decimals", 12, 2, 2, "12.00");
        // Three digits leave a whole number bare, unlike two digits, where 12 becomes 12.00.
        row("decimals 12 d3", "decimals", 12, 3, 2, "12");
        // Three and four digits are cut as in formatAmount: 1.2346 gives 1.234, and 1.23456 gives
        // 1.2345 further down.
        row("decimals cut d3", "decimals", 1.2346, 3, 2, "1.234");
        // Cutting must not lose the last digit to binary noise, which would turn 1.007 into 1.006.
        row("decimals d3 small", "decimals", 1.007, 3, 2, "1.007");
        // Rounding may carry across the decimal point, and the number of decimals stays as asked:
        // 9.996 gives 10.00 and 0.96 gives 1.0.
        row("decimals carry d2", "decimals", 9.996, 2, 2, "10.00");
        row("decimals carry d1", "decimals", 0.96, 1, 2, "1.0");
        row("decimals d1 plain", "decimals", 3.14, 1, 2, "3.1");
        row("decimals d0 down", "decimals", 2.49, 0, 2, "2");
        row("decimals d0 up", "decimals", 2.5, 0, 2, "3");
        row("decimals d4", "decimals", 1.23456, 4, 2, "1.2345");
        row("decimals d4 small", "decimals", 1.0012, 4, 2, "1.0012");
        row("decimals d6", "decimals", 1.5, 6, 2, "1.500000");
        // A digit count of -1 falls back to decimalPlaces, so 7.25 at one place gives 7.3. With
        // both at -1, two digits are used.
        row("decimals -1 setting", "decimals", 7.25, -1, 1, "7.3");
        row("decimals -1 unset", "decimals", 7.25, -1, -1, "7.25");
        row("decimals negative", "decimals", -7.25, 2, 2, "-7.25");
        row("decimals rounds to zero, no minus", "decimals", -0.004, 2, 2, "0.00");
        // formatDecimals and formatTwoDecimals write "Nan" where formatAmount writes "NAN", and
        // the comparison is case-sensitive. Infinities share the same text.
        row("decimals nan", "decimals", kNan, 2, 2, "Nan");
        row("decimals inf", "decimals", kInf, 2, 2, "Nan");
        row("decimals huge", "decimals", 1e20, 2, 2, "1E20.00");
        // formatTwoDecimals (x)
        row("two 3.999", "two", 3.999, 0, 2, "4");
        // The rounded value decides whether decimals are shown: 3.999 rounds to 4.00 and 12.004 to
        // 12.00, so both lose them, while 3.1 keeps two.
        row("two 3.1", "two", 3.1, 0, 2, "3.10");
        row("two 12.004", "two", 12.004, 0, 2, "12");
        row("two 1.005", "two", 1.005, 0, 2, "1.01");
        row("two 2.5", "two", 2.5, 0, 2, "2.50");
        row("two 0.07", "two", 0.07, 0, 2, "0.07");
        row("two negative", "two", -3.1, 0, 2, "-3.10");
        row("two rounds to zero, no minus", "two", -0.001, 0, 2, "0");
        row("two nan", "two", kNan, 0, 2, "Nan");
        row("two -inf", "two", -kInf, 0, 2, "Nan");
    }

    void formatting()
    {
        QFETCH(QString, function);
        QFETCH(double, x);
        QFETCH(int, arg);
        QFETCH(int, places);
        QFETCH(QString, expected);
        // The formatters take the setting from this global and not from an argument, so it has to
        // be in place before the call.
        decimalPlaces = places;
        QString got;
        // A further function needs its own branch here, because the last else takes every other
        // name as formatTwoDecimals.
        if (function == QLatin1String("amount"))
            got = formatAmount(x, arg != 0, -1);
        else if (function == QLatin1String("decimals"))
            got = formatDecimals(x, arg);
        else
            got = formatTwoDecimals(x);
        QCOMPARE(got, expected);
    }

    void grouping()
    {
        // groupThousands works on a plain run of digits, counted in threes from the right. It does
        // not depend on decimalPlaces, and an empty string stays empty.
        QCOMPARE(groupThousands(QStringLiteral("1234567")), QStringLiteral("1,234,567"));
        QCOMPARE(groupThousands(QStringLiteral("123")), QStringLiteral("123"));
        QCOMPARE(groupThousands(QStringLiteral("1234")), QStringLiteral("1,234"));
        QCOMPARE(groupThousands(QString()), QString());
        // The text functions below read the number first and then write it with this many
        // decimals, which is why 1,234 gains ".00".
        decimalPlaces = 2;
        QCOMPARE(groupThousandsText(QStringLiteral("-1234567.5")), QStringLiteral("-1,234,567.50"));
        QCOMPARE(groupThousandsText(QStringLiteral("1,234")), QStringLiteral("1,234.00"));
        // The minus typed by the user is dropped when the rounded number is zero.
        QCOMPARE(groupThousandsText(QStringLiteral("-0.001")), QStringLiteral("0.00"));
        QCOMPARE(reformatAmountText(QStringLiteral("1,234.5")), QStringLiteral("1234.50"));
        decimalPlaces = 0;
        // The same text as above, now with no decimals: the half goes up, so 1234.5 becomes 1235,
        // and the separator is gone.
        QCOMPARE(reformatAmountText(QStringLiteral("1,234.5")), QStringLiteral("1235"));
        // Empty text is an error here, although tryAmountTextToNumber reads it as zero.
        QVERIFY_THROWS_EXCEPTION(ConversionError, reformatAmountText(QString()));
        QVERIFY_THROWS_EXCEPTION(ConversionError, groupThousandsText(QStringLiteral("12x")));
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("empty is zero") << QString() << true << 0.0;
        QTest::newRow("separators") << QStringLiteral("1,234.5") << true << 1234.5;
        QTest::newRow("negative") << QStringLiteral("-1,234,567.25") << true << -1234567.25;
        QTest::newRow("plus sign") << QStringLiteral("+5") << true << 5.0;
        QTest::newRow("blanks around") << QStringLiteral("  12 ") << true << 12.0;
        QTest::newRow("leading dot") << QStringLiteral(".5") << true << 0.5;
        QTest::newRow("trailing dot") << QStringLiteral("5.") << true << 5.0;
        QTest::newRow("exponent") << QStringLiteral("-3.5e2") << true << -350.0;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("Infinity") << QStringLiteral("Infinity") << false << 0.0;
        QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0;
        QTest::newRow("NaN") << QStringLiteral("NaN") << false << 0.0;
        QTest::newRow("hex") << QStringLiteral("0x1F") << false << 0.0;
        QTest::newRow("two dots") << QStringLiteral("1.2.3") << false << 0.0;
        QTest::newRow("trailing junk") << QStringLiteral("12abc") << false << 0.0;
        QTest::newRow("double sign") << QStringLiteral("--1") << false << 0.0;
        // The largest double is about 1.8e308. A number past it is refused and does not become
        // infinity.
        QTest::newRow("overflow") << QStringLiteral("1e400") << false << 0.0;
        QTest::newRow("currency") << QStringLiteral("$12") << false << 0.0;
        QTest::newRow("inner blank") << QStringLiteral("1 2") << false << 0.0;
        // Only ASCII digits count as digits.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << false << 0.0;
        QTest::newRow("comma decimal") << QStringLiteral("1;5") << false << 0.0;
        // Text that is empty only once its separators are removed is not the empty text that reads
        // as zero.
        QTest::newRow("only separators") << QStringLiteral(",") << false << 0.0;
        QTest::newRow("sign alone") << QStringLiteral("-") << false << 0.0;
        // Blanks around the number are allowed, but a line break is not.
        QTest::newRow("line break") << QStringLiteral("12\n") << false << 0.0;
    }

    // Runs each text through both readers: tryAmountTextToNumber answers a bad text with an empty
    // optional, amountTextToNumber with a ConversionError.
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> got = tryAmountTextToNumber(text);
        // Checked first because the branch below dereferences the optional.
        QCOMPARE(got.has_value(), valid);
        if (valid) {
            QCOMPARE(*got, value);
            QCOMPARE(amountTextToNumber(text), value);
        } else {
            try {
                amountTextToNumber(text);
                // Reached only when nothing was thrown, which is the failure looked for here.
                QFAIL("no conversion error");
            } catch (const ConversionError& e) {
                // The error carries the text exactly as passed in, with its blanks and separators.
                QCOMPARE(e.text(), text);
            }
        }
    }

    // Short amount texts are read without the general parser: every value, its rounding and its
    // sign must be those of QString::toDouble on the text without separators.
    void shortTextsAsTheGeneralReading()
    {
        // The fixed seed repeats the same random sequence on each run, so a failing text comes up
        // again.
        std::mt19937 random(20240301);
        const auto digitsText = [&random](int n) {
            QString t;
            for (int i = 0; i < n; ++i) t += QChar(u'0' + char16_t(random() % 10));
            return t;
        };
        for (int k = 0; k < 20000; ++k) {
            // One to 17 digits, plus up to 7 decimals below, gives texts on both sides of the 15
            // digits that a double is sure to keep. That covers short texts as well as long ones.
            QString text = digitsText(1 + int(random() % 17));
            // Zero decimals are possible, which leaves a trailing dot as in "5.".
            if (random() % 2) text += QLatin1Char('.') + digitsText(int(random() % 8));
            // The text has at least one digit, so the modulo is never by zero. The comma can land
            // in front but not after the last character.
            if (random() % 3 == 0) text.insert(int(random() % text.size()), QLatin1Char(','));
            // The empty sign is listed twice so that unsigned texts come up more often. " -" puts
            // a blank before the sign.
            const char* signs[] = {"", "-", "+", " -", ""};
            text = QLatin1String(signs[random() % 5]) + text + QString(int(random() % 2), QLatin1Char(' '));
            bool ok = false;
            // The reference reading works on a copy, because remove changes the string it is
            // called on and the readers below need the commas.
            const double expected = QString(text).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
            const std::optional<double> got = tryAmountTextToNumber(text);
            QVERIFY2(got.has_value() == ok, qPrintable(text));
            if (!ok) continue;
            // Compares the bytes, since == would take -0.0 and 0.0 as equal and QCOMPARE on
            // doubles is only approximate.
            QVERIFY2(std::memcmp(&*got, &expected, sizeof(double)) == 0, qPrintable(text)); // -0 too
            // The plain number readers take no separators, so texts with a comma are left out
            // here.
            if (!text.contains(QLatin1Char(','))) {
                const std::optional<double> plain = tryTextToFloat(text);
                QVERIFY2(plain && std::memcmp(&*plain, &expected, sizeof(double)) == 0, qPrintable(text));
                // At most 17 digits always fit 64 bits, so ok turns false here only for a dot in
                // the text. The int reader must then succeed exactly when whole lies in the int
                // range.
                const qlonglong whole = text.trimmed().toLongLong(&ok);
                const std::optional<int> integer = tryTextToInt(text);
                QVERIFY2(integer.has_value() == (ok && whole >= INT_MIN && whole <= INT_MAX), qPrintable(text));
                if (integer) QCOMPARE(qlonglong(*integer), whole);
            }
        }
        QVERIFY(std::signbit(*tryAmountTextToNumber(QStringLiteral("-0.00"))));
        // Separators are dropped wherever they stand, not only between groups of three: this reads
        // as -12.50.
        QCOMPARE(*tryAmountTextToNumber(QStringLiteral("-,1,2.5,0")), -12.5);
        QCOMPARE(*tryAmountTextToNumber(QStringLiteral("999,999,999,999,999")), 999999999999999.0);
        QCOMPARE(*tryAmountTextToNumber(QStringLiteral("0.1")), 0.1);
        QVERIFY(!tryTextToFloat(QStringLiteral("1,5")).has_value());
        // Leading zeros don't count towards the size of the number, however many there are.
        QCOMPARE(*tryTextToInt(QStringLiteral(" -000000000000042 ")), -42);
        // "5." is a valid amount but not a valid integer, even though its value is whole.
        QVERIFY(!tryTextToInt(QStringLiteral("5.")).has_value());
    }

    void integers()
    {
        QCOMPARE(textToInt(QStringLiteral(" 42 ")), 42);
        // The smallest int has no positive counterpart, so a reader that builds the digits in an
        // int and negates them afterwards would overflow here.
        QCOMPARE(textToInt(QStringLiteral("-2147483648")), INT_MIN);
        QCOMPARE(textToInt(QStringLiteral("2147483646")), 2147483646);
        // One past INT_MAX must be refused and not wrap round to a negative number.
        QVERIFY(!tryTextToInt(QStringLiteral("2147483648")).has_value());
        // Twenty nines don't fit 64 bits either, so reading into a wider type and checking the
        // range is not enough without an overflow check.
        QVERIFY(!tryTextToInt(QStringLiteral("99999999999999999999")).has_value());
        QVERIFY(!tryTextToInt(QStringLiteral("0x10")).has_value());
        QVERIFY(!tryTextToInt(QStringLiteral("1.0")).has_value());
        // Empty text is no integer, while as an amount it is zero.
        QVERIFY(!tryTextToInt(QString()).has_value());
        QVERIFY_THROWS_EXCEPTION(ConversionError, textToInt(QStringLiteral("abc")));
    }

    // Rounding to the ledger's decimals: binary noise never decides, halves go away from zero.
    void ledgerUnits_data()
    {
        QTest::addColumn<int>("places"); // decimalPlaces (the argument is -1)
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("units"); // -1000000007: none
        QTest::addColumn<double>("rounded");
        // Marks the rows where toLedgerUnits returns nothing, as the column can hold only a
        // number. A row with real units must not use this value.
        const qint64 none = -1000000007;
        // The sum is 0.30000000000000004 as a double, yet it must give the same 30 units as 0.3
        // and round to exactly the double 0.3.
        QTest::newRow("0.1+0.2 at 2") << 2 << 0.1 + 0.2 << qint64(30) << 0.3;
        QTest::newRow("0.3 at 2") << 2 << 0.3 << qint64(30) << 0.3;
        QTest::newRow("1.005 at 2") << 2 << 1.005 << qint64(101) << 1.01;
        QTest::newRow("-1.005 at 2") << 2 << -1.005 << qint64(-101) << -1.01;
        // This literal names the same double as 1.005, so it has to give the same 101 units.
        QTest::newRow("1.0049999999999999 at 2") << 2 << 1.0049999999999999 << qint64(101) << 1.01;
        QTest::newRow("1.004 at 2") << 2 << 1.004 << qint64(100) << 1.0;
        QTest::newRow("0.285 at 2") << 2 << 0.285 << qint64(29) << 0.29;
        QTest::newRow("100.003 at 2") << 2 << 100.003 << qint64(10000) << 100.0;
        QTest::newRow("unset as 2") << -1 << 2.675 << qint64(268) << 2.68;
        QTest::newRow("10.5 at 0") << 0 << 10.5 << qint64(11) << 11.0;
        QTest::newRow("-10.5 at 0") << 0 << -10.5 << qint64(-11) << -11.0;
        // Close to a half but clearly below it: the tolerance for binary noise must not lift
        // 10.4999 to 11.
        QTest::newRow("10.4999 at 0") << 0 << 10.4999 << qint64(10) << 10.0;
        QTest::newRow("1.0005 at 3") << 3 << 1.0005 << qint64(1001) << 1.001;
        QTest::newRow("0.1+0.7 at 1") << 1 << 0.1 + 0.7 << qint64(8) << 0.8;
        QTest::newRow("tiny at 2") << 2 << 0.004 << qint64(0) << 0.0;
        // Doubles of this size lie about 0.000015 apart, so the stored value can miss .345 by far
        // more than it does near 1. The half, 12345678901234.5 units, must still go up.
        QTest::newRow("large at 2") << 2 << 123456789012.345 << qint64(12345678901235) << 123456789012.35;
        // 3e16 units is past 2^53, where doubles no longer hold every whole number, and the count
        // must still be exact.
        QTest::newRow("3e14 at 2") << 2 << 3e14 << qint64(30000000000000000) << 3e14;
        // 2e16 at two places would be 2e18 units. That fits a qint64 but is past the 1e18 limit,
        // so there are no units and roundToLedger returns x unchanged, as it does for infinity.
        QTest::newRow("beyond 1e18 units") << 2 << 2e16 << none << 2e16;
        QTest::newRow("nan") << 2 << kNan << none << kNan;
        QTest::newRow("inf") << 2 << kInf << none << kInf;
    }

    void ledgerUnits()
    {
        QFETCH(int, places);
        QFETCH(double, x);
        QFETCH(qint64, units);
        QFETCH(double, rounded);
        decimalPlaces = places;
        const std::optional<qint64> got = toLedgerUnits(x);
        // The same number as none in ledgerUnits_data; the two have to change together.
        if (units == -1000000007) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            QCOMPARE(*got, units);
        }
        const double r = roundToLedger(x);
        // NaN is not equal even to itself, so it needs its own check. The other values are
        // compared with ==, because QCOMPARE would let a slightly different double pass.
        if (std::isnan(rounded))
            QVERIFY(std::isnan(r));
        else
            QVERIFY2(r == rounded, qPrintable(QString::number(r, 'g', 17))); // exactly that double
    }

    void equality_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("equal");
        // At two places the order of the arguments matters: a may lie 5e-7 above b but not 5e-7
        // below it. Below, 5e-8 still counts as equal.
        QTest::newRow("2: 5e-7 above") << 2 << 1.0000005 << 1.0 << true;
        QTest::newRow("2: 5e-7 below") << 2 << 0.9999995 << 1.0 << false;
        QTest::newRow("2: 5e-8 below") << 2 << 0.99999995 << 1.0 << true;
        QTest::newRow("2: 2e-6 above") << 2 << 1.000002 << 1.0 << false;
        QTest::newRow("unset like 2") << -1 << 1.0000005 << 1.0 << true;
        QTest::newRow("0 places") << 0 << 0.9999995 << 1.0 << false;
        // Three places use a wider margin, the same on both sides: 5e-5 is equal, 2e-4 is not.
        QTest::newRow("3: 5e-5 above") << 3 << 1.00005 << 1.0 << true;
        QTest::newRow("3: 5e-5 below") << 3 << 0.99995 << 1.0 << true;
        QTest::newRow("3: 2e-4 above") << 3 << 1.0002 << 1.0 << false;
        // The margin is absolute. One relative to b would shrink to nothing here, and a leftover
        // of 1e-8 would not count as a settled balance.
        QTest::newRow("balance at zero") << 2 << 1e-8 << 0.0 << true;
        QTest::newRow("nan never equal") << 2 << kNan << 0.0 << false;
    }

    void equality()
    {
        QFETCH(int, places);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, equal);
        decimalPlaces = places;
        QCOMPARE(amountsEqual(a, b), equal);
    }

    // The rule of every typed amount: a number whose value at the ledger's decimals lies within
    // ±999,999,999,999.99; the fault named with the text as typed.
    void typedAmounts_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fault"); // -1 none, else the ConversionError kind
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("named");
        // The kinds are kept as ints so that -1 can stand beside them for a row without a fault.
        const int none = -1, nan = ConversionError::Amount, big = ConversionError::AmountTooLarge;
        QTest::newRow("the largest") << 2 << "999,999,999,999.99" << none << 999999999999.99 << "";
        QTest::newRow("the largest negative") << 2 << "-999999999999.99" << none << -999999999999.99 << "";
        QTest::newRow("negative") << 2 << "-50" << none << -50.0 << "";
        QTest::newRow("empty") << 2 << "" << none << 0.0 << "";
        QTest::newRow("sum") << 2 << "100+50.5" << none << 150.5 << "";
        // The limit applies after rounding: the half cent goes up to 1,000,000,000,000.00, which
        // is past it. With no decimals, the .6 in the next row does the same.
        QTest::newRow("rounds past the limit") << 2 << "999999999999.995" << big << 0.0 << "999999999999.995";
        QTest::newRow("rounds past it with no decimals") << 0 << "999999999999.6" << big << 0.0 << "999999999999.6";
        QTest::newRow("a trillion") << 2 << "1,000,000,000,000" << big << 0.0 << "1,000,000,000,000";
        QTest::newRow("1e15") << 2 << "1e15" << big << 0.0 << "1e15";
        QTest::newRow("-1e15") << 2 << "-1e15" << big << 0.0 << "-1e15";
        // Past the range of a double the text counts as no number at all, so the fault is Amount
        // and not AmountTooLarge.
        QTest::newRow("beyond a double") << 2 << "1e309" << nan << 0.0 << "1e309";
        // Each part is held to the limit by itself, so this is refused although the sum is 0. The
        // error names the whole text, not the part.
        QTest::newRow("a part past the limit") << 2 << "1e15+-1e15" << big << 0.0 << "1e15+-1e15";
        // Both parts are within the limit here, and only their total of 1.2 trillion is past it.
        QTest::newRow("a sum past the limit") << 2 << "600000000000+600000000000" << big << 0.0
                                              << "600000000000+600000000000";
        QTest::newRow("a part no number") << 2 << "10+abc" << nan << 0.0 << "10+abc";
    }

    void typedAmounts()
    {
        QFETCH(int, places);
        QFETCH(QString, text);
        QFETCH(int, fault);
        QFETCH(double, value);
        QFETCH(QString, named);
        decimalPlaces = places;
        try {
            // A refused text leaves this line through the exception, so its filler value is not
            // compared.
            QCOMPARE(typedAmountSum(text), value);
            // Fails a row that expects a fault when nothing was thrown.
            QCOMPARE(fault, -1);
        } catch (const ConversionError& e) {
            QCOMPARE(int(e.kind()), fault);
            QCOMPARE(e.text(), named);
        }
        // A single amount reads the same way (a "+" is no part of it).
        if (!text.contains(QLatin1Char('+'))) {
            // tryTypedAmount reports the same refusals as an empty optional, without the kind of
            // fault.
            QCOMPARE(tryTypedAmount(text).has_value(), fault == -1);
            if (fault == -1) QCOMPARE(typedAmount(text), value);
        }
    }
};

// Runs with a QCoreApplication only, as nothing here needs a screen. The class is declared in a
// .cpp file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(AmountsTest)
#include "tst_Amounts.moc"
