// The closing history: the last five closings oldest on the left, the signs by account type, values
// the closing did not store, an account that became a group, and the print read back from its PDF.

#include <QPushButton>
#include <QtTest>

#include "CompanyFixture.h"
#include "GoldenPrints.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/accounts/ChartRules.h"
#include "ledger/closing/YearEndRules.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/StringGrid.h"
#include "reports/TYearEndReportForm.h"
#include "reports/YearEndHistory.h"
#include "core/Amounts.h"
#include "core/Core.h"

using namespace lumora;

namespace {

// A closing stored as it is given: its day, profitLost and (code, value) pairs.
void storeClosingAsGiven(const QDate& day, double profitLost, const QList<QPair<int, double>>& values)
{
    // The closing goes in before its values, because each YearEndValue points back to it through
    // ref. Nothing here checks that the values balance, so a test can store just the signs it
    // needs.
    YearEnd y;
    y.transDate = YearEndRules::closingStamp(day);
    y.profitLost = profitLost;
    const auto ref = insert(y);
    for (const auto& [code, value] : values) {
        YearEndValue v;
        v.accCat = accountByCode(code);
        v.value = value;
        v.yearEnd = ref;
        insert(v);
    }
}

// Finds an account's row by the code that opens its label in column 1. The search starts at row 2,
// below the heading and the profit row. The space after the code keeps 121 from matching "1210
// ...". Returns -1 when the account has no row.
int rowOf(const ReportTable& t, int code)
{
    for (int r = 2; r < t.rowCount(); ++r)
        if (t.cell(1, r).startsWith(QString::number(code) + QLatin1Char(' '))) return r;
    return -1;
}

} // namespace

class YearEndHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastFiveOldestFirst_data();
    void lastFiveOldestFirst();
    void signsAndMissingValues();
    void accountThatBecameAGroup();
    void printed();
    void withoutClosings();
};

// With seven closings, 2017 to 2023, the two oldest drop out and 2019 becomes the leftmost date.
void YearEndHistoryTest::lastFiveOldestFirst_data()
{
    QTest::addColumn<int>("closings");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("one") << 1 << QStringList{"2017/03/31"};
    QTest::newRow("five") << 5 << QStringList{"2017/03/31", "2018/03/31", "2019/03/31", "2020/03/31", "2021/03/31"};
    QTest::newRow("seven") << 7 << QStringList{"2019/03/31", "2020/03/31", "2021/03/31", "2022/03/31", "2023/03/31"};
}

void YearEndHistoryTest::lastFiveOldestFirst()
{
    QFETCH(int, closings);
    QFETCH(QStringList, shown);
    CompanyFixture f;
    for (int i = 0; i < closings; ++i) {
        // Each sale is dated 1 June and falls in the year closed on the following 31 March. The
        // amounts grow by 100 a year, so a column holding the wrong year shows a different figure.
        storeVoucher(i + 1, tavixTDateTime(2016 + i, 6, 1, 10, 0, 0), "sale",
                     {{1210, 100.0 * (i + 1), QString()}, {4100, -100.0 * (i + 1), QString()}});
        QVERIFY(YearEndRules::close(QDate(2017 + i, 3, 31), accountByCode(3100)).refusal.isEmpty());
    }
    const ReportTable t = YearEndHistory::build();
    // Two columns come before the dates: the account's object id and its label.
    QCOMPARE(t.colCount(), 2 + shown.size());
    QCOMPARE(t.fixedRows(), 1);
    QStringList dates;
    for (int c = 2; c < t.colCount(); ++c) dates << t.cell(c, 0);
    QCOMPARE(dates, shown);
    // The newest column: this year's profit and the cash carried over every year.
    const int last = t.colCount() - 1;
    QCOMPARE(t.cell(1, 1), QStringLiteral("損益"));
    QCOMPARE(t.cell(last, 1), formatAmount(100.0 * closings, false, -1));
    // Cash is a running balance: 100 + 200 + ... + 100n = 50n(n + 1). For seven closings that is
    // 2,800, which still includes the two years no longer shown, while the profit above it is the
    // last year's 700 alone.
    QCOMPARE(t.cell(last, rowOf(t, 1210)), formatAmount(50.0 * closings * (closings + 1), false, -1));
    QCOMPARE(t.cell(0, rowOf(t, 1210)), QString::number(accountByCode(1210).getOid()));
}

void YearEndHistoryTest::signsAndMissingValues()
{
    CompanyFixture f;
    // The values are stored as debit positive and credit negative, so a profit of 1,200 is stored
    // as -1200.
    storeClosingAsGiven(QDate(2023, 3, 31), -1200,
                        {{2230, -500}, {6100, 300}, {4100, -800}, {3100, -1200}, {1210, 1200}});
    const ReportTable t = YearEndHistory::build();
    QCOMPARE(t.cell(2, 1), QStringLiteral("1,200.00"));
    QCOMPARE(t.cell(2, rowOf(t, 2230)), QStringLiteral("500.00")); // liability: negated
    QCOMPARE(t.cell(2, rowOf(t, 6100)), QStringLiteral("300.00")); // expense: as stored
    QCOMPARE(t.cell(2, rowOf(t, 4100)), QStringLiteral("800.00")); // income: negated
    QCOMPARE(t.cell(2, rowOf(t, 3100)), QStringLiteral("1,200.00"));
    QCOMPARE(t.cell(2, rowOf(t, 1210)), QStringLiteral("1,200.00"));
    // Account 7100 is in the chart but not in this closing; its row stays and shows a bare 0.
    QCOMPARE(t.cell(2, rowOf(t, 7100)), QStringLiteral("0")); // no value stored
    QVERIFY(t.isAmount(2));
}

void YearEndHistoryTest::accountThatBecameAGroup()
{
    CompanyFixture f;
    storeClosingAsGiven(QDate(2023, 3, 31), 0, {{1210, 700}, {2210, -700}});
    // Adding 1215 under 1210 turns 1210 into a group after its 700 was stored. A null result means
    // the account was accepted.
    QVERIFY(ChartRules::addAccount(1210, 1, 1215, QStringLiteral("零用現金"), QString()).isNull());
    const ReportTable t = YearEndHistory::build();
    QCOMPARE(rowOf(t, 1210), -1);
    QCOMPARE(t.cell(2, rowOf(t, 1215)), QStringLiteral("0"));
    QCOMPARE(t.cell(2, rowOf(t, 2210)), QStringLiteral("700.00"));
    // The old 700 must not turn up under another account. Row 2210 is exempt because its own -700
    // also prints as 700.00.
    for (int r = 2; r < t.rowCount(); ++r) QVERIFY(t.cell(2, r) != QStringLiteral("700.00") || r == rowOf(t, 2210));
}

void YearEndHistoryTest::printed()
{
    CompanyFixture f;
    setCompanyNameText(QStringLiteral("示範公司"));
    storeClosingAsGiven(QDate(2022, 3, 31), -900.5, {{1210, 900.5}, {3100, -900.5}});
    // The second year is a loss: stored as +250, it prints as -250.00, and cash falls from 900.50
    // to 650.50.
    storeClosingAsGiven(QDate(2023, 3, 31), 250, {{1210, 650.5}, {3100, -650.5}, {6100, 250}});
    db.commit();
    TYearEndReportForm form;
    QVERIFY(form.printButton->isEnabled());
    QCOMPARE(form.grid->rowCount(), YearEndHistory::build().rowCount());
    QStringList headers;
    PageDocument pages;
    ReportTable table;
    bool came = false;
    // The watcher is set before the click because the preview is modal and holds the click until
    // it closes. Headers, table and pages are copied out while the form is still there.
    watchModal<TPrintPreviewUForm>(
        [&](TPrintPreviewUForm* p) {
            headers = QStringList{p->header1, p->header2, p->header3};
            table = p->table();
            pages = p->document();
        },
        {.seen = &came});
    form.printButton->click();
    QVERIFY(came);
    QCOMPARE(headers, (QStringList{"示範公司", "結帳報表", ""}));
    const QString text = QString::fromUtf8(golden::pdfTextOf(pages));
    // Checked ahead of the golden files, so a failure here prints the whole text read back from
    // the PDF.
    QVERIFY2(text.contains(QStringLiteral("結帳報表")) && text.contains(QStringLiteral("2023/03/31")) &&
                 text.contains(QStringLiteral("-250.00")) && text.contains(QStringLiteral("900.50")),
             qPrintable(text));
    QCOMPARE_GOLDEN("reports/golden/year-end-history.csv", golden::csvOf(table, headers));
    QCOMPARE_GOLDEN("reports/golden/year-end-history.txt", golden::pdfTextOf(pages));
}

void YearEndHistoryTest::withoutClosings()
{
    CompanyFixture f;
    TYearEndReportForm form;
    // Only the heading row is left, without even the profit row, and there is nothing to print.
    QCOMPARE(form.grid->rowCount(), 1);
    QVERIFY(!form.printButton->isEnabled());
}

QTEST_MAIN(YearEndHistoryTest)
#include "tst_YearEndHistory.moc"
