// The chart text file: the export's bytes, the round trip in UTF-16 (both orders), UTF-8 with and
// without a mark and Big5, and every refusal of the import, each leaving the chart as it was.

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "ChartRows.h"
#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/accounts/ChartImportCheck.h"

using lumora::BuiltinChart;
using lumora::ChartImportCheck;
using lumora::ChartOfAccounts;
using lumora::ChartText;

namespace {
// Converts without writing a byte order mark, because no flag asks for one. The callers put the
// mark in front themselves where a case needs it.
QByteArray encode(const QString& text, QStringConverter::Encoding enc)
{
    QStringEncoder e(enc, QStringConverter::Flag::Stateless);
    return e(text);
}
} // namespace

// Every test starts with a company that has no accounts and imports into it. The refusal tests
// first store the built-in chart and commit it, then compare the stored rows with builtinRows to
// show that nothing was changed.
class ChartImportCheckTest : public QObject {
    Q_OBJECT
    CompanyFixture company{{.opened = false}};
    // The built-in chart as stored rows, read once before the tests and used as the yardstick for
    // imports and refusals.
    QStringList builtinRows;

private Q_SLOTS:
    // Opens the company with its chart just to read the rows, then closes it so that init() can
    // open an empty one for each test.
    void initTestCase()
    {
        QVERIFY(company.open());
        builtinRows = storedAccounts(true);
        company.close();
        QCOMPARE(builtinRows.size(), 52);
    }
    void init() { QVERIFY(company.open(CompanyFixture::Empty)); }
    void cleanup() { company.close(); }

    // Eight UTF-16 LE blocks, each with its own mark; lines end with CR LF and are tab-indented.
    void exportBytes()
    {
        const QByteArray bytes = ChartText::write(BuiltinChart::trees());
        // One mark for each of the eight categories, not one for the file; a reader has to expect
        // marks in the middle of the text.
        QCOMPARE(bytes.count("\xFF\xFE"), 8);
        QByteArray first("\xFF\xFE");
        // The first block goes down four levels, so it covers an indent of none, one, two and
        // three tabs.
        first +=
            encode(QStringLiteral("1000 資產\r\n\t1100 固定資產\r\n\t\t1110 辦公設備\r\n\t\t\t1111 辦公室設備成本\r\n"),
                   QStringConverter::Utf16LE);
        QVERIFY(bytes.startsWith(first));
        QByteArray last("\xFF\xFE");
        last += encode(QStringLiteral("8000 其他支出\r\n\t8100 利息支出\r\n\t8200 其他支出\r\n"),
                       QStringConverter::Utf16LE);
        QVERIFY(bytes.endsWith(last));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = BuiltinChart::text();
        // Each row holds the same chart in another encoding or layout, so one expected result
        // serves them all.
        QTest::newRow("our own export") << ChartText::write(BuiltinChart::trees());
        QTest::newRow("UTF-16 BE with mark") << QByteArray("\xFE\xFF") + encode(text, QStringConverter::Utf16BE);
        QTest::newRow("UTF-16 LE with mark") << QByteArray("\xFF\xFE") + encode(text, QStringConverter::Utf16LE);
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("UTF-8 without mark") << text.toUtf8();
        QStringEncoder big5("Big5");
        // The Big5 codec is not available on every system; without it this row is left out and the
        // others still run.
        if (big5.isValid()) {
            const QByteArray bytes = big5(text);
            // A character that Big5 lacks would be replaced during encoding, and the import would
            // then be compared with a text that was already damaged.
            QVERIFY(!big5.hasError());
            QTest::newRow("Big5 without mark, CR LF") << QByteArray(bytes).replace("\n", "\r\n");
        }
        QString blanks = text;
        blanks.replace(QLatin1Char('\t'), QLatin1Char(' '));
        // Covers two variations at once: one blank per level instead of a tab, and a lone CR as
        // the line end.
        QTest::newRow("blanks for tabs, CR only") << blanks.toUtf8().replace("\n", "\r");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        ChartOfAccounts chart;
        QVERIFY(ChartImportCheck::importBytes(chart, bytes).isNull());
        QCOMPARE(storedAccounts(true), builtinRows);
        // Exported again, the file is byte for byte the built-in chart's export.
        QCOMPARE(chart.exportBytes(), ChartText::write(BuiltinChart::trees()));
    }

    void bigFiveIsReadAsBigFive()
    {
        QStringEncoder big5("Big5");
        if (!big5.isValid()) QSKIP("no Big5 codec");
        // The text has no mark, so decode() has to recognise Big5 from the bytes alone.
        const QByteArray bytes = big5(QStringLiteral("1000 資產\n\t1100 銀行\n"));
        QCOMPARE(ChartText::decode(bytes), QStringLiteral("1000 資產\n\t1100 銀行\n"));
    }

    // A chart whose last trees are empty (books an earlier import left without categories 7 and 8)
    // exports lone marks; read back, it is refused naming the first missing top account, as no tab
    // of the chart may be left empty.
    void emptyTreesAreRefused()
    {
        lumora::ChartTrees trees = BuiltinChart::trees();
        trees[6].clear();
        trees[7].clear();
        const QByteArray bytes = ChartText::write(trees);
        // An empty tree still writes its mark, so categories 7 and 8 leave two marks with nothing
        // after them.
        QVERIFY(bytes.endsWith("\xFF\xFE\xFF\xFE"));
        ChartOfAccounts stored;
        // The complete chart is stored and committed first, so that the refused import has
        // something it could have damaged.
        QVERIFY(stored.importBuiltin().ok());
        db.commit();
        ChartOfAccounts chart;
        QCOMPARE(ChartImportCheck::importBytes(chart, bytes).text(), QStringLiteral("匯入檔沒有主帳戶 7000, 無法匯入"));
        QCOMPARE(storedAccounts(true), builtinRows);
        // The 3 are 8000, 8100 and 8200: the trees still hold the category that the refused bytes
        // lacked.
        QCOMPARE(chart.trees[7].front().count(), 3);
    }

    void leadingNonDigitsAndBlanksInNames()
    {
        ChartOfAccounts chart;
        // Three things are tolerated here: the letter before 1200 is skipped, the blank inside the
        // name is kept, and the empty line does not break the nesting, so 1210 still goes under
        // 1200. wholeChart() supplies the other categories, without which the import would be
        // refused.
        QVERIFY(ChartImportCheck::importText(chart, wholeChart(QStringLiteral("1000 資產\n\tA1200 流動 資產\n\n\t\t1210 現金\n")))
                    .isNull());
        AccCat stored;
        QVERIFY(lumora::ChartRules::find(1200, &stored));
        QCOMPARE(stored.chinese, QStringLiteral("流動 資產"));
        QCOMPARE(accountChildren(1200), QStringLiteral("1210"));
    }

    // Most of these texts also lack whole categories, yet the message expected is the one about
    // the line. Faults in a line are therefore reported ahead of missing top accounts. Line
    // numbers count from 1.
    void fileRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("a line without a code") << "1000 資產\n\t1100 固定資產\n\t資產\n"
                                               << "匯入檔第 3 行沒有帳戶編號: 資產";
        QTest::newRow("a code without a name") << "1000 資產\n\t1100\n"
                                               << "匯入檔第 2 行沒有帳戶編號: 1100";
        // The digits have to be followed by a blank; "11A0" is not read as account 11.
        QTest::newRow("digits then letters") << "1000 資產\n\t11A0 固定\n"
                                             << "匯入檔第 2 行沒有帳戶編號: 11A0 固定";
        QTest::newRow("two levels deeper") << "1000 資產\n\t\t1100 固定資產\n"
                                           << "匯入檔第 2 行比上一行深多於一層.";
        QTest::newRow("duplicate code") << "1000 資產\n\t1100 甲\n\t1100 乙\n"
                                        << "匯入檔第 3 行的帳戶編號 1100 重複.";
        QTest::newRow("duplicate top") << "1000 資產\n1000 資產\n"
                                       << "匯入檔第 2 行的帳戶編號 1000 重複.";
        // An account without indent is a top account and has to be a full thousand, so 1500 is
        // refused although its first digit is right.
        QTest::newRow("top not a thousand") << "1000 資產\n1500 雜項\n"
                                            << "匯入檔第 2 行的主帳戶編號 1500 必須是 1000 至 8000.";
        QTest::newRow("top 9000") << "9000 其他\n"
                                  << "匯入檔第 1 行的主帳戶編號 9000 必須是 1000 至 8000.";
        // The first digit is compared with that of the top account above it: 2110 stands under
        // 1000 and would have to begin with 1.
        QTest::newRow("child of another category") << "1000 資產\n\t1100 固定\n\t\t2110 借款\n"
                                                   << "匯入檔第 3 行的帳戶編號 2110 第一個數字必須是 '1'.";
        QTest::newRow("nothing but marks and blanks") << QString(QChar(0xFEFF)) + "\n  \n"
                                                      << "匯入檔沒有帳戶, 無法匯入";
    }
    void fileRefusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        ChartOfAccounts stored;
        QVERIFY(stored.importBuiltin().ok());
        db.commit();
        ChartOfAccounts chart;
        QCOMPARE(ChartImportCheck::importText(chart, text).text(), message);
        QCOMPARE(storedAccounts(true), builtinRows);
        // 12 is the number of asset accounts in the built-in chart.
        QCOMPARE(chart.trees[0].front().count(), 12); // the screen's trees stay as they were
    }

    // A chart file beyond what the account dialog takes, or one whose bytes do not read, is refused
    // naming the line (quoted readably: the file's own encoding decoded, bytes that decode to nothing
    // visible as \xA4) and the file, and the chart stays as it was. The 50 MB line is refused when
    // a line's bound of it has been read, not held whole (bench_chart_import reports its time and memory).
    void fileRefusalsNameTheFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A long line is quoted up to 40 characters: "1100 " takes five, these 35 fill the rest,
        // and "…" marks the cut.
        const QString x35(35, QLatin1Char('x'));
        QTest::newRow("one 50 MB line")
            << QByteArray("1000 \xE8\xB3\x87\xE7\x94\xA2\n\t1100 ") + QByteArray(50 * 1024 * 1024, 'x') + "\n"
            << "匯入檔第 2 行太長 (帳戶名稱最多 32767 字): 1100 " + x35 + "…";
        QByteArray many("1000 a\n");
        for (int i = 0; i < lumora::ChartText::maxAccounts; ++i) many += "\t1100 b\n";
        QTest::newRow("more accounts than a chart holds") << many << "匯入檔第 100001 行超出科目表最多的 100000 個帳戶.";
        QByteArray large("1000 a\n");
        // These lines are long so that the byte limit is reached well before the limit on
        // accounts.
        const QByteArray longLine = "\t1100 " + QByteArray(30000, 'x') + "\n";
        while (large.size() < lumora::ChartText::maxFileBytes + longLine.size()) large += longLine;
        QTest::newRow("more bytes than a chart holds")
            << large
            << QStringLiteral("匯入檔第 %1 行超出匯入檔最大的 32 MB.")
                   .arg(2 + (lumora::ChartText::maxFileBytes - 7) / longLine.size());
        QTest::newRow("a name one beyond the dialog's")
            << wholeChart("1000 資產\n\t1100 " + QString(32768, QLatin1Char('x')) + "\n").toUtf8()
            << "匯入檔第 2 行的帳戶名稱太長 (最多 32767 字): 1100 " + x35 + "…";
        // 11000000000 has the right first digit and the right depth, so its size is the one thing
        // wrong with it.
        QTest::newRow("a code beyond an account code's") << QByteArray("1000 a\n\t1100 b\n\t\t11000000000 c\n")
                                                         << "匯入檔第 3 行的帳戶編號太大 (最大 2147483647): 11000000000 c";
        // The blank after 1100 makes the difference: the code is recognised and its name is
        // missing. Without that blank, as in fileRefusals_data(), the line counts as having no
        // code.
        QTest::newRow("a code without a name") << QByteArray("1000 a\n\t1100 \n")
                                               << "匯入檔第 2 行的帳戶編號 1100 沒有帳戶名稱.";
        QStringEncoder big5("Big5");
        // Big5 is required here, while the round trip just leaves its row out, because two rows
        // below depend on the codec.
        QVERIFY(big5.isValid());
        QTest::newRow("Big5, quoted in Big5") << QByteArray(big5(QStringLiteral("1000 資產\n\t固定資產 1100\n")))
                                              << "匯入檔第 2 行沒有帳戶編號: 固定資產 1100";
        // The two byte pairs decode to nothing visible and are quoted as hex, while the 固定 after
        // them stays readable.
        QTest::newRow("Big5 user-defined characters")
            << QByteArray(big5(QStringLiteral("1000 資產\n\t"))) + "\x81\x40\xFA\x40" + big5(QStringLiteral("固定\n"))
            << "匯入檔第 2 行沒有帳戶編號: \\x81\\x40\\xFA\\x40固定";
        // E9 directly before the line end completes neither a UTF-8 sequence nor a Big5 pair, so
        // no encoding fits the line.
        QTest::newRow("Latin-1") << QByteArray("1000 Assets\n\t1100 Caf\xE9\n")
                                 << "匯入檔第 2 行有無法辨認的字元: 1100 Caf\\xE9";
        // C3 needs a continuation byte and "(" is none. The literal is split after the mark
        // because "\xBF1" would be read as one longer hex escape.
        QTest::newRow("UTF-8 with its mark, a broken byte") << QByteArray("\xEF\xBB\xBF" "1000 a\n\t1100 \xC3(b)\n")
                                                            << "匯入檔第 2 行有無法辨認的字元: 1100 \\xC3(b)";
        // U+FFFD is valid UTF-8 when it stands in the file itself, so the line is refused for its
        // missing code and not as unreadable.
        QTest::newRow("UTF-8 with U+FFFD") << QByteArray("1000 a\n\t\xEF\xBF\xBD b\n")
                                           << "匯入檔第 2 行沒有帳戶編號: \\xEF\\xBF\\xBD b";
        // The length is given because the literal contains zero bytes: 2 for the mark, 14 for
        // seven characters and 1 for the "b" that lacks its second half. That odd byte is quoted
        // as \x62.
        QTest::newRow("UTF-16 cut short") << QByteArray("\xFF\xFE" "1\0" "0\0" "0\0" "0\0" " \0" "a\0" "\n\0" "b", 17)
                                          << "匯入檔第 2 行有無法辨認的字元: \\x62";
        // Takes out the line of 2000 and the indented lines with codes beginning with 2, so the
        // remaining text is well formed and lacks just that category.
        QTest::newRow("a category missing") << wholeChart("1000 a\n\t1100 b\n").remove("2000 負債\n").remove(QRegularExpression("\t+2[0-9]+ [^\n]*\n")).toUtf8()
                                            << "匯入檔沒有主帳戶 2000, 無法匯入";
    }
    void fileRefusalsNameTheFileAndLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ChartOfAccounts stored;
        QVERIFY(stored.importBuiltin().ok());
        db.commit();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("科目表.txt"));
        QFile file(path);
        // The number of bytes written is checked and the file closed before the import opens it,
        // so that a partly written file is not what gets refused.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        ChartOfAccounts chart;
        // importFile() adds the path on a line of its own below the reason; importText() and
        // importBytes() return the reason alone.
        QCOMPARE(ChartImportCheck::importFile(chart, path).text(), message + QLatin1Char('\n') + path);
        QCOMPARE(storedAccounts(true), builtinRows);
        for (const lumora::ChartForest& tree : chart.trees) QCOMPARE(int(tree.size()), 1);
        QCOMPARE(chart.trees[0].front().count(), 12);
    }

    // A name as long as the account dialog takes, and a code as large, are taken.
    void longestNameAndLargestCodeImport()
    {
        // Each of these characters takes three bytes in UTF-8, 98301 in all, so the limit of 32767
        // counts characters and not bytes.
        const QString name(32767, QChar(u'名'));
        ChartOfAccounts chart;
        // 1999999999 is the largest int that begins with 1, as a code under 1000 must; 2147483647
        // itself begins with 2.
        QVERIFY(ChartImportCheck::importBytes(chart, wholeChart("1000 資產\n\t1100 " + name + "\n\t1999999999 大\n").toUtf8())
                    .isNull());
        AccCat stored;
        QVERIFY(lumora::ChartRules::find(1100, &stored));
        QCOMPARE(stored.chinese, name);
        QVERIFY(lumora::ChartRules::find(1999999999));
    }

    // A file that cannot be read is said so with its cause.
    void unreadableFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.txt"));
        ChartOfAccounts chart;
        const QString text = ChartImportCheck::importFile(chart, path).text();
        QVERIFY2(text.startsWith(QStringLiteral("無法讀取檔案: ") + path + QLatin1Char('\n')), qPrintable(text));
        // The text after the first line break has to be more than a single character, so that the
        // cause is really given. Its wording comes from the system and is not compared.
        QVERIFY2(text.section(QLatin1Char('\n'), 1).size() > 1, qPrintable(text));
    }

    void databaseRefusals_data()
    {
        // The number picks the branch of the switch in databaseRefusals() that stores the one
        // record standing in the way.
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("voucher") << 1 << "已有傳票, 無法匯入";
        QTest::newRow("customer account") << 2 << "還有客戶使用帳戶, 無法匯入";
        QTest::newRow("supplier account") << 3 << "還有供應商使用帳戶, 無法匯入";
        QTest::newRow("voucher sample") << 4 << "還有傳票範本使用帳戶, 無法匯入";
        QTest::newRow("closing value") << 5 << "已有結帳資料, 無法匯入";
        QTest::newRow("closing account set") << 6 << "已有結帳資料, 無法匯入";
    }
    void databaseRefusals()
    {
        QFETCH(int, setup);
        QFETCH(QString, message);
        ChartOfAccounts stored;
        QVERIFY(stored.importBuiltin().ok());
        switch (setup) {
        case 1: storeVoucher(1, tavixTDateTime(2024, 5, 1, 10, 0, 0), {{1210, 10}, {4100, -10}}); break;
        case 2: storeCustomerOn(1230); break;
        case 3: storeSupplierOn(2230); break;
        case 4: storeSampleOn(6100, QStringLiteral("月租")); break;
        // The closing value is 0 and still blocks the import: what counts is that the record
        // exists, not its amount.
        case 5: storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0), {{1240, 0}}); break;
        // No closing is stored here; having a closing account set is enough for the same message.
        case 6: setClosingAccount(3100); break;
        }
        db.commit();
        ChartOfAccounts chart;
        // The bytes are the built-in chart's own export, which roundTrip() imports without
        // complaint, so the refusal comes from the stored record.
        QCOMPARE(ChartImportCheck::importBytes(chart, ChartText::write(BuiltinChart::trees())).text(), message);
        QCOMPARE(storedAccounts(true), builtinRows);
    }

    // A party without an account does not stop the import.
    void partyWithoutAccount()
    {
        // The counterpart of the customer case in databaseRefusals(): this customer has an id but
        // no account, so replacing the chart leaves no reference hanging.
        Customer c;
        c.id = QStringLiteral("C1");
        insert(c);
        ChartOfAccounts chart;
        QVERIFY(ChartImportCheck::importText(chart, BuiltinChart::text()).isNull());
    }
};

QTEST_GUILESS_MAIN(ChartImportCheckTest)
#include "tst_ChartImportCheck.moc"
