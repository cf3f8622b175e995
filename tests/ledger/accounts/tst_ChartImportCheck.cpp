// The chart text file: the export's bytes, the round trip in UTF-16 (both orders), UTF-8 with and
// without a mark and Big5, and every refusal of the import, each leaving the chart as it was.

#include <QStringEncoder>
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
QByteArray encode(const QString& text, QStringConverter::Encoding enc)
{
    QStringEncoder e(enc, QStringConverter::Flag::Stateless);
    return e(text);
}
} // namespace

class ChartImportCheckTest : public QObject {
    Q_OBJECT
    CompanyFixture company{{.opened = false}};
    QStringList builtinRows;

private Q_SLOTS:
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
        QCOMPARE(bytes.count("\xFF\xFE"), 8);
        QByteArray first("\xFF\xFE");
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
        QTest::newRow("our own export") << ChartText::write(BuiltinChart::trees());
        QTest::newRow("UTF-16 BE with mark") << QByteArray("\xFE\xFF") + encode(text, QStringConverter::Utf16BE);
        QTest::newRow("UTF-16 LE with mark") << QByteArray("\xFF\xFE") + encode(text, QStringConverter::Utf16LE);
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("UTF-8 without mark") << text.toUtf8();
        QStringEncoder big5("Big5");
        if (big5.isValid()) {
            const QByteArray bytes = big5(text);
            QVERIFY(!big5.hasError());
            QTest::newRow("Big5 without mark, CR LF") << QByteArray(bytes).replace("\n", "\r\n");
        }
        QString blanks = text;
        blanks.replace(QLatin1Char('\t'), QLatin1Char(' '));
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
        QVERIFY(bytes.endsWith("\xFF\xFE\xFF\xFE"));
        ChartOfAccounts stored;
        QVERIFY(stored.importBuiltin().ok());
        db.commit();
        ChartOfAccounts chart;
        QCOMPARE(ChartImportCheck::importBytes(chart, bytes).text(), QStringLiteral("匯入檔沒有主帳戶 7000, 無法匯入"));
        QCOMPARE(storedAccounts(true), builtinRows);
        QCOMPARE(chart.trees[7].front().count(), 3);
    }

    void leadingNonDigitsAndBlanksInNames()
    {
        ChartOfAccounts chart;
        QVERIFY(ChartImportCheck::importText(chart, wholeChart(QStringLiteral("1000 資產\n\tA1200 流動 資產\n\n\t\t1210 現金\n")))
                    .isNull());
        AccCat stored;
        QVERIFY(lumora::ChartRules::find(1200, &stored));
        QCOMPARE(stored.chinese, QStringLiteral("流動 資產"));
        QCOMPARE(accountChildren(1200), QStringLiteral("1210"));
    }

    void fileRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("a line without a code") << "1000 資產\n\t1100 固定資產\n\t資產\n"
                                               << "匯入檔第 3 行沒有帳戶編號: 資產";
        QTest::newRow("a code without a name") << "1000 資產\n\t1100\n"
                                               << "匯入檔第 2 行沒有帳戶編號: 1100";
        QTest::newRow("digits then letters") << "1000 資產\n\t11A0 固定\n"
                                             << "匯入檔第 2 行沒有帳戶編號: 11A0 固定";
        QTest::newRow("two levels deeper") << "1000 資產\n\t\t1100 固定資產\n"
                                           << "匯入檔第 2 行比上一行深多於一層.";
        QTest::newRow("duplicate code") << "1000 資產\n\t1100 甲\n\t1100 乙\n"
                                        << "匯入檔第 3 行的帳戶編號 1100 重複.";
        QTest::newRow("duplicate top") << "1000 資產\n1000 資產\n"
                                       << "匯入檔第 2 行的帳戶編號 1000 重複.";
        QTest::newRow("top not a thousand") << "1000 資產\n1500 雜項\n"
                                            << "匯入檔第 2 行的主帳戶編號 1500 必須是 1000 至 8000.";
        QTest::newRow("top 9000") << "9000 其他\n"
                                  << "匯入檔第 1 行的主帳戶編號 9000 必須是 1000 至 8000.";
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
        QCOMPARE(chart.trees[0].front().count(), 12); // the screen's trees stay as they were
    }

    void databaseRefusals_data()
    {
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
        case 5: storeClosing(tavixTDateTime(2024, 3, 31, 23, 59, 0), {{1240, 0}}); break;
        case 6: setClosingAccount(3100); break;
        }
        db.commit();
        ChartOfAccounts chart;
        QCOMPARE(ChartImportCheck::importBytes(chart, ChartText::write(BuiltinChart::trees())).text(), message);
        QCOMPARE(storedAccounts(true), builtinRows);
    }

    // A party without an account does not stop the import.
    void partyWithoutAccount()
    {
        Customer c;
        c.id = QStringLiteral("C1");
        insert(c);
        ChartOfAccounts chart;
        QVERIFY(ChartImportCheck::importText(chart, BuiltinChart::text()).isNull());
    }
};

QTEST_GUILESS_MAIN(ChartImportCheckTest)
#include "tst_ChartImportCheck.moc"
