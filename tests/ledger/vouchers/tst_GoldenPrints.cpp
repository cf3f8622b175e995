// The built-in prints against their golden files (tests/ledger/golden/): the voucher list's print in
// both layouts, the chart's print and the voucher page (the voucher form's print, and the pages of
// vouchers chosen in the list). Each print's table is compared as its CSV export and its pages as
// the PDF's text. LUMORA_UPDATE_GOLDEN=1 writes the files anew (see tests/support/GoldenPrints.h).

#include <QtTest>

#include "GoldenPrints.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "ledger/accounts/TAccCatForm.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/ReportGrid.h"
#include "shell/Dialogs.h"

namespace {

// Three vouchers of March 2024: several lines, a description that wraps on the voucher page, an
// amount in the millions; the list starts at 2024-01-01 and the clock stands at 2024-03-31.
struct PrintFixture : CompanyFixture {
    dbReference<GeneralLedger> v[4];

    PrintFixture() : CompanyFixture({.now = QDateTime(QDate(2024, 3, 31), QTime(10, 0)), .scriptedDialogs = true})
    {
        setCompanyNameText(QStringLiteral("興業有限公司"));
        dbCursor<AccValue> s(dbCursorForUpdate);
        s.select();
        s->beginDate = tavixTDateTime(QDate(2024, 1, 1));
        s->generalLedger = 4;
        s.update();
        v[1] = storeVoucher(
            1, tavixTDateTime(2024, 3, 1, 9, 30, 0), QStringLiteral("三月租金"),
            {{6100, 12000, QStringLiteral("辦公室租金 三月份")}, {1210, -12000, QStringLiteral("現金支付")}});
        v[2] = storeVoucher(
            2, tavixTDateTime(2024, 3, 5, 14, 0, 0), QStringLiteral("進貨 \"甲\" 公司"),
            {{1210, 1234567.89, QStringLiteral("收到客戶貨款，包括上月未付的餘額以及本月的訂金，共三張發票")},
             {6100, 20.5, QStringLiteral("手續費")},
             {4100, -1234588.39, QStringLiteral("銷售收入")}});
        v[3] = storeVoucher(3, tavixTDateTime(2024, 3, 9, 8, 0, 0), QString(),
                            {{1210, 0.1, QStringLiteral("利息")}, {4100, -0.1, QStringLiteral("利息收入")}});
        db.commit();
    }
};

struct Seen {
    ReportTable table;
    bool hasTable = false;
    QStringList headers;
    PageDocument pages;
};

// Runs a print action and takes what the report preview it opens holds.
Seen printed(const std::function<void()>& action)
{
    Seen seen;
    bool came = false;
    watchModal<TPrintPreviewUForm>(
        [&](TPrintPreviewUForm* p) {
            seen.table = p->table();
            seen.hasTable = p->hasTable();
            seen.headers = QStringList{p->header1, p->header2, p->header3};
            seen.pages = p->document();
        },
        {.seen = &came});
    action();
    if (!came) qWarning("no report preview came");
    return seen;
}

// A built-in page's table as CSV and its pages as text, against the golden files of that name.
void compareTableAndPages(const Seen& seen, const QString& name)
{
    QVERIFY(seen.hasTable);
    QCOMPARE_GOLDEN("ledger/golden/" + name + ".csv", golden::csvOf(seen.table, seen.headers));
    QCOMPARE_GOLDEN("ledger/golden/" + name + ".txt", golden::pdfTextOf(seen.pages));
}

} // namespace

class GoldenPrintsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void voucherListPrint_data();
    void voucherListPrint();
    void chartPrint();
    void voucherFormPrint();
    void voucherPagesFromTheList();
    void voucherPrintReadsBackWhole();
};

void GoldenPrintsTest::voucherListPrint_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QString>("name");
    QTest::newRow("portrait") << true << "voucher-list-portrait";
    QTest::newRow("landscape") << false << "voucher-list-landscape";
}

void GoldenPrintsTest::voucherListPrint()
{
    QFETCH(bool, portrait);
    QFETCH(QString, name);
    PrintFixture f;
    TGeneralLedgerListForm list;
    QCOMPARE(list.grid->rowCount(), 4);
    f.dialogs.answer(portrait); // the layout
    compareTableAndPages(printed([&] { list.printAction->trigger(); }), name);
}

void GoldenPrintsTest::chartPrint()
{
    PrintFixture f;
    TAccCatForm form;
    form.LoadChart();
    compareTableAndPages(printed([&] { form.printActionExecute(); }), "chart");
}

void GoldenPrintsTest::voucherFormPrint()
{
    PrintFixture f;
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.loadVoucher(f.v[2]);
    const Seen seen = printed([&] { form.printAction->trigger(); });
    compareTableAndPages(seen, "voucher-page");
    // Two printed vouchers tell themselves apart: the number, date and remark stand above the lines,
    // as on the voucher list's pages.
    const QString text = QString::fromUtf8(golden::pdfTextOf(seen.pages));
    for (const QString& line : {QStringLiteral("傳票編號 2"), QStringLiteral("日期 2024/03/05 14:00"),
                                QStringLiteral("備註 進貨 \"甲\" 公司")})
        QVERIFY2(text.contains(line), qPrintable(text));
    QVERIFY(text.indexOf(QStringLiteral("傳票編號 2")) < text.indexOf(QStringLiteral("帳戶編號")));
}

void GoldenPrintsTest::voucherPagesFromTheList()
{
    PrintFixture f;
    TGeneralLedgerListForm list;
    list.grid->clearSelection();
    list.grid->setCurrent(0, 1);
    list.grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 4), true);
    f.dialogs.answer(true); // print three vouchers
    const Seen seen = printed([&] { list.printAction->trigger(); });
    QVERIFY(!seen.hasTable);
    QCOMPARE(seen.pages.pageCount(), 3);
    QCOMPARE_GOLDEN("ledger/golden/voucher-pages.txt", golden::pdfTextOf(seen.pages));
}

// The voucher's print with a company of Latin letters and digits under its bold title: every text it
// draws reads back from the PDF, whatever the locale.
void GoldenPrintsTest::voucherPrintReadsBackWhole()
{
    PrintFixture f;
    const QString company = QStringLiteral("Loc37 Trading 2024 fine 興業");
    setCompanyNameText(company);
    const auto stored = storeVoucher(4, tavixTDateTime(2024, 3, 20, 9, 0, 0), QStringLiteral("Office 365"),
                                     {{6100, 12.5, QStringLiteral("Fee 2024 No. 7")}, {1210, -12.5, QString()}});
    db.commit();
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.loadVoucher(stored);
    const Seen seen = printed([&] { form.printAction->trigger(); });
    QCOMPARE(seen.headers.first(), company);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voucher.pdf"));
    QVERIFY(PageRenderer::writePdf(seen.pages, path));
    const QString text = pdfText(path);
    for (const QString& t : {company, QStringLiteral("備註 Office 365"), QStringLiteral("Fee 2024 No. 7")})
        QVERIFY2(text.contains(t), qPrintable(text));
    QCOMPARE(charactersNotReadBack(seen.pages, path), QString());
}

QTEST_MAIN(GoldenPrintsTest)
#include "tst_GoldenPrints.moc"
