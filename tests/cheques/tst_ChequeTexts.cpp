// The cheque and receipt texts: one table of amounts in capitals, English words and figures (rounding
// at the cent, other decimal places, the refusals of the one amount rule), the receipt's words and
// split, the date labels past 2038, and the two lines of words at a layout's width.

#include <QFontMetrics>
#include <QtTest>

#include "cheques/ChequeTexts.h"
#include "core/Amounts.h"

using namespace lumora;
using namespace lumora::cheques;

// Runs typed amounts and dates through the cheque text functions and compares the exact strings.
// Qt Test calls the private slots itself: a slot ending in _data fills a table, and the slot of
// the same name without that ending runs once per row. Most paths start at readChequeAmount, whose
// result is checked and then handed to the Chinese, English, figure or receipt functions. The
// decimalPlaces setting is shared by all of them, so it is put back to 2 around every run.
class ChequeTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every data row, not just once per slot. The slots that don't set
    // decimalPlaces themselves, such as receiptWords, count on finding 2 here.
    void init() { decimalPlaces = 2; }
    // Runs even after a failed check has left the test early, so a row with 0 or 3 places can't
    // leak its setting.
    void cleanup() { decimalPlaces = 2; }

    // Values must be streamed in the order the columns are added, and QFETCH finds them by column
    // name and type.
    void amountTexts_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("figure");
        // The typed text doubles as the row's name in the test output. Capitals need fromUtf8
        // because they hold Chinese characters; the English and the figures are plain ASCII.
        auto row = [](const char* typed, const char* capitals, const char* english, const char* figure,
                      int places = 2) {
            QTest::newRow(typed) << places << QString::fromUtf8(typed) << QString::fromUtf8(capitals)
                                 << QString::fromLatin1(english) << QString::fromLatin1(figure);
        };
        // Zero is a special case for the figure: "0" without decimals, whereas 3 gives "3.00".
        row("0", "零圓整", "ZERO ONLY", "0");
        row("0.01", "零圓壹仙整", "ZERO AND CENT ONE ONLY", "0.01");
        // The noun comes before the number and takes its plural from it: CENT ONE for 0.01, CENTS
        // FIVE here.
        row("0.05", "零圓伍仙整", "ZERO AND CENTS FIVE ONLY", "0.05");
        row("0.80", "零圓捌角整", "ZERO AND CENTS EIGHTY ONLY", "0.80");
        row("3", "叁圓整", "THREE ONLY", "3.00");
        row("10", "壹拾圓整", "TEN ONLY", "10.00");
        row("101", "壹佰零壹圓整", "ONE HUNDRED AND ONE ONLY", "101.00");
        // The skipped hundreds digit becomes a single 零 in Chinese, but English puts no AND after
        // THOUSAND here. In 101 the AND stands inside the group of three digits.
        row("1,010", "壹仟零壹拾圓整", "ONE THOUSAND TEN ONLY", "1,010.00");
        row("1,254.50", "壹仟貳佰伍拾肆圓伍角整", "ONE THOUSAND TWO HUNDRED AND FIFTY FOUR AND CENTS FIFTY ONLY",
            "1,254.50");
        row("10,001", "壹萬零壹圓整", "TEN THOUSAND ONE ONLY", "10,001.00");
        row("100,000", "壹拾萬圓整", "ONE HUNDRED THOUSAND ONLY", "100,000.00");
        row("120,000", "壹拾貳萬圓整", "ONE HUNDRED AND TWENTY THOUSAND ONLY", "120,000.00");
        row("900,520", "玖拾萬零伍佰貳拾圓整", "NINE HUNDRED THOUSAND AND FIVE HUNDRED AND TWENTY ONLY", "900,520.00");
        row("1,000,000.10", "壹佰萬圓壹角整", "ONE MILLION AND CENTS TEN ONLY", "1,000,000.10");
        // Chinese groups by four digits and English by three. 1,0010,0000 is 1 億 and 0010 萬, so 零
        // marks the leading zeros of the second group; 100,100,000 is read as 100 million and 100
        // thousand.
        row("100,100,000", "壹億零壹拾萬圓整", "ONE HUNDRED MILLION ONE HUNDRED THOUSAND ONLY", "100,100,000.00");
        row("3,000,000,000", "叁拾億圓整", "THREE BILLION ONLY", "3,000,000,000.00");
        row("100,000,000,000", "壹仟億圓整", "ONE HUNDRED BILLION ONLY", "100,000,000,000.00");
        // The largest amount accepted at two places; half a cent more is in the refused table.
        row("999,999,999,999.99", "玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖圓玖角玖仙整",
            "NINE HUNDRED AND NINETY NINE BILLION NINE HUNDRED AND NINETY NINE MILLION NINE HUNDRED AND NINETY "
            "NINE THOUSAND NINE HUNDRED AND NINETY NINE AND CENTS NINETY NINE ONLY",
            "999,999,999,999.99");
        // At the cent: figure and words from the same rounded text.
        row("1,254.505", "壹仟貳佰伍拾肆圓伍角壹仙整",
            "ONE THOUSAND TWO HUNDRED AND FIFTY FOUR AND CENTS FIFTY ONE ONLY", "1,254.51");
        // The zero case is decided after rounding: 0.004 becomes 0.00 and so gets "0", the same as
        // a typed zero.
        row("0.004", "零圓整", "ZERO ONLY", "0");
        // Rounding carries into the whole part, 0.995 to 1.00, and no cents may be left in the
        // words.
        row("0.995", "壹圓整", "ONE ONLY", "1.00");
        // With no decimals 1254.5 rounds up to 1255, and the words follow the rounded value, so 伍角
        // is gone.
        QTest::newRow("no decimals") << 0 << "1254.5" << QStringLiteral("壹仟貳佰伍拾伍圓整")
                                     << "ONE THOUSAND TWO HUNDRED AND FIFTY FIVE ONLY"
                                     << "1,255";
        // The figure shows all three places, but the words still count in cents: 1.250 is twenty
        // five cents.
        QTest::newRow("three places") << 3 << "1.25" << QStringLiteral("壹圓貳角伍仙整")
                                      << "ONE AND CENTS TWENTY FIVE ONLY"
                                      << "1.250";
    }
    void amountTexts()
    {
        QFETCH(int, places);
        QFETCH(QString, typed);
        QFETCH(QString, capitals);
        QFETCH(QString, english);
        QFETCH(QString, figure);
        // Must come before the read, because the setting changes the result: 1254.5 gives 1,254.50
        // at two places and 1,255 at none.
        decimalPlaces = places;
        const auto a = readChequeAmount(typed);
        // QVERIFY returns from the slot on failure, so the dereferences below are reached only
        // with a value.
        QVERIFY(a);
        QCOMPARE(chineseCapitals(*a, false), capitals);
        QCOMPARE(englishChequeWords(*a), english);
        QCOMPARE(chequeFigure(*a, false), figure);
        QCOMPARE(chequeFigure(*a, true), "**" + figure + "**");
    }

    void digitThreeByYearKind()
    {
        const auto a = readChequeAmount(QStringLiteral("3"));
        QVERIFY(a);
        QCOMPARE(chineseCapitals(*a, false), QStringLiteral("叁圓整"));
        // The flag changes only the character for three, 叁 to 參; the rest of the text stays the
        // same.
        QCOMPARE(chineseCapitals(*a, true), QStringLiteral("參圓整"));
        QCOMPARE(ustring().size(), 14);
        QCOMPARE(mstring().size(), 14);
        // A group's text marks zeros with blanks. The one in the middle here is the zero hundreds
        // digit, which shows as 零 in the full text of 1,010. "100" keeps a blank at both ends, and
        // an all-zero group gives an empty text.
        QCOMPARE(chineseGroup(QStringLiteral("1010"), false), QStringLiteral("壹仟 壹拾"));
        QCOMPARE(chineseGroup(QStringLiteral("100"), false), QStringLiteral(" 壹佰 "));
        QCOMPARE(chineseGroup(QStringLiteral("0000"), false), QString());
    }

    void refused_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("typed");
        QTest::newRow("negative") << 2 << "-5";
        QTest::newRow("past the limit") << 2 << "1,000,000,000,000";
        // Below the limit as typed, but at two places it rounds to 1,000,000,000,000.00, so the
        // limit has to be tested on the rounded amount.
        QTest::newRow("past the limit after rounding") << 2 << "999,999,999,999.995";
        // Three places keep the half cent that two places would round away, and an amount that
        // isn't whole cents is refused.
        QTest::newRow("a fraction of a cent") << 3 << "1.005";
        // An empty text is not taken as zero, though a typed "0" is accepted.
        QTest::newRow("empty") << 2 << "";
        QTest::newRow("blank") << 2 << "   ";
        QTest::newRow("two points") << 2 << "1..2";
        QTest::newRow("letters") << 2 << "abc";
        QTest::newRow("huge") << 2 << "1e30";
    }
    void refused()
    {
        QFETCH(int, places);
        QFETCH(QString, typed);
        decimalPlaces = places;
        QVERIFY(!readChequeAmount(typed));
    }

    void receiptWords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("separateLen");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The default of 36 is the first line's length in characters, not pixels.
        auto row = [](const char* typed, const char* first, const char* second, int len = 36) {
            QTest::newRow(typed) << QString::fromLatin1(typed) << len << QString::fromLatin1(first)
                                 << QString::fromLatin1(second);
        };
        row("0", "ZERO ONLY", "");
        row("0.25", "ZERO AND TWENTY FIVE CENTS ONLY", "");
        row("1.01", "ONE AND ONE CENT ONLY", "");
        // Receipt words have no AND after HUNDRED, unlike the cheque words for the same amount.
        row("101", "ONE HUNDRED ONE ONLY", "");
        row("1000", "ONE THOUSAND ONLY", "");
        // After a whole part of 1000 the noun leads, CENTS FIFTY; with 1234.56 it follows, FIFTY
        // SIX CENTS.
        row("1000.5", "ONE THOUSAND AND CENTS FIFTY ONLY", "");
        row("1000.01", "ONE THOUSAND AND CENT ONE ONLY", "");
        // The first line is exactly 36 characters long, so the limit is inclusive.
        row("1234.56", "ONE THOUSAND TWO HUNDRED THIRTY FOUR", "AND FIFTY SIX CENTS ONLY");
        // The first line has 35 characters; FIVE would make it 40, so it moves down even though
        // that parts FORTY from FIVE.
        row("12345.67", "TWELVE THOUSAND THREE HUNDRED FORTY", "FIVE AND SIXTY SEVEN CENTS ONLY");
        // The figure rounds half up; the words say the same amount.
        row("1.999", "TWO ONLY", "");
        row("3,000,000,000", "THREE BILLION ONLY", "");
        // ONE THOUSAND takes 12 characters and TWO would make 16. The second line runs to 48, so
        // the length limits only the first.
        QTest::newRow("separateLen 15") << "1234.56" << 15 << "ONE THOUSAND"
                                        << "TWO HUNDRED THIRTY FOUR AND FIFTY SIX CENTS ONLY";
        // "ONLY" never stands alone on the second line.
        QTest::newRow("ONLY not alone") << "1000" << 13 << "ONE"
                                        << "THOUSAND ONLY";
    }
    void receiptWords()
    {
        QFETCH(QString, typed);
        QFETCH(int, separateLen);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const auto a = readChequeAmount(typed);
        QVERIFY(a);
        // With "ONE THOUSAND ONLY" at 13, ONE THOUSAND would fit in 12 characters, but THOUSAND
        // moves down to keep ONLY company.
        const ReceiptLines lines = splitReceiptWords(AmountInEnglishWords(*a), separateLen);
        QCOMPARE(lines.first, first);
        QCOMPARE(lines.second, second);
    }

    void dates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("englishMonth");
        QTest::addColumn<bool>("manYear");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("2023-06-05") << QDate(2023, 6, 5) << false << false << "5"
                                    << "6"
                                    << "2023";
        // The ROC year is the calendar year less 1911: 2023 gives 112.
        QTest::newRow("English month, ROC year") << QDate(2023, 6, 5) << true << true << "5"
                                                 << "Jun"
                                                 << "112";
        // One day after signed 32-bit seconds since 1970 run out.
        QTest::newRow("past 2038-01-19") << QDate(2038, 1, 20) << true << false << "20"
                                         << "Jan"
                                         << "2038";
        QTest::newRow("2040-02-29") << QDate(2040, 2, 29) << false << true << "29"
                                    << "2"
                                    << "129";
    }
    void dates()
    {
        QFETCH(QDate, date);
        QFETCH(bool, englishMonth);
        QFETCH(bool, manYear);
        const ChequeDateTexts t = chequeDateTexts(date, englishMonth, manYear);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QCOMPARE(t.day, day);
        QCOMPARE(t.month, month);
        QCOMPARE(t.year, year);
    }

    void twoLinesAtWidths()
    {
        QFont font(QStringLiteral("Noto Sans CJK TC"));
        // A size in pixels keeps the measured widths independent of the screen's resolution.
        font.setPixelSize(21);
        const QFontMetrics m(font);
        const QString english = englishChequeWords(*readChequeAmount(QStringLiteral("12,345")));
        // 401 px: two lines, broken at a blank, each within the width, nothing lost.
        AmountLines l = twoLines(english, font, 401);
        QVERIFY(l.fits);
        QVERIFY(!l.second.isEmpty());
        QVERIFY(m.horizontalAdvance(l.first) <= 401);
        QVERIFY(m.horizontalAdvance(l.second) <= 401);
        // The blank at the break belongs to neither line, so joining with one blank must restore
        // the text.
        QCOMPARE(l.first + " " + l.second, english);
        // Chinese words break between characters.
        const QString chinese = chineseCapitals(*readChequeAmount(QStringLiteral("1254.5")), false);
        // Room for six characters plus two pixels, too little for a seventh, which fixes the break
        // after 壹仟貳佰伍拾.
        const int width = m.horizontalAdvance(chinese.left(6)) + 2;
        l = twoLines(chinese, font, width);
        QVERIFY(l.fits);
        QCOMPARE(l.first, chinese.left(6));
        QCOMPARE(l.second, chinese.mid(6));
        // Short words: one line, the second empty.
        l = twoLines(QStringLiteral("TEN ONLY"), font, 401);
        QCOMPARE(l.first, QStringLiteral("TEN ONLY"));
        QVERIFY(l.second.isEmpty());
        QVERIFY(l.fits);
        // 89 px (no layout loaded): these words need a third line.
        l = twoLines(english, font, 89);
        QVERIFY(!l.fits);
    }
};

// Supplies main() with the application object that fonts need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ChequeTextsTest)
#include "tst_ChequeTexts.moc"
