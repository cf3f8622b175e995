// The quick cash book on its real widgets: a first row typed with keys after Enter in the remark,
// the running balances, F11's page (PDF read back: the account, remark and opening balance lines; widened past
// the paper, the page of the amounts naming each line's account),
// the workbook round trip with an existing file answered No, unreadable and caption-only workbooks,
// F4 storing three two-line vouchers and closing the form, the widths kept on closing, and amounts as typed: the walk and F4 refuse
// the same amounts in the same words, a negative amount is a movement the other way; every key typed
// after a click on a cell or Enter counts, at a person's pace and at full speed, and F4 with nothing typed
// says so; entry with the mouse: a code left by a click looked up, a click on the offered code or a click that
// closes the edit menu never losing what is typed.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "CompanyFixture.h"
#include "DrawnTexts.h"
#include "GridEditor.h"
#include "HandWrittenXlsx.h"
#include "PageChecks.h"
#include "ProgressWatch.h"
#include "RecordBuilders.h"
#include "TestFiles.h"
#include "WhenModal.h"
#include "YesNoAnswer.h"
#include "ledger/quickbook/TQuickForm.h"
#include "ledger/vouchers/ColumnWidths.h"
#include "ledger/vouchers/LedgerSettings.h"
#include "output/GridExport.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/PageRenderer.h"
#include "platform/StringGrid.h"
#include "platform/Workbook.h"
#include "shell/ALEdit.h"
#include "shell/Services.h"

using namespace lumora;

class TQuickFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typePrintTransferSave();
    void takesTheNumbersF3Offers();
    void badWorkbooks();
    void largeWorkbookShowsProgress();
    void closingKeepsWidths();
    void figuresReadWhole();
    void balancesWholeWhenNarrowed_data();
    void balancesWholeWhenNarrowed();
    void typedAmounts_data();
    void typedAmounts();
    void everyTypedKeyCounts_data();
    void everyTypedKeyCounts();
    void entryWithTheMouse_data();
    void entryWithTheMouse();
    void clickClosingTheEditMenuTakesTheKeys();
    void tabDoubleClickNamesTheRowBeingTyped();
    void closeBoxAsksAsEsc_data();
    void closeBoxAsksAsEsc();
    void typedCodeTakenOrRefused_data();
    void typedCodeTakenOrRefused();
    void balancesFollowEveryChange_data();
    void balancesFollowEveryChange();
};

namespace {
QStringList cells(const TQuickForm& form, int r)
{
    QStringList out;
    for (int c = 0; c < 7; ++c) out << form.grid->cell(c, r);
    return out;
}

// The form shown and active, the cash account 1210 its main account.
bool showOnCash(TQuickForm& form)
{
    form.FillAccountTabs();
    form.show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form)) return false;
    form.setMainAccount(accountByCode(1210));
    return true;
}
} // namespace

void TQuickFormTest::typePrintTransferSave()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    storeVoucher(50, tavixTDateTime(QDate(2024, 3, 1)), {{1210, 1000}, {3210, -1000}});
    db.commit();
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);

    TQuickForm form;
    QVERIFY(showOnCash(form));
    QCOMPARE(form.openBalance->text(), QStringLiteral("1,000.00"));
    QCOMPARE(form.focusWidget(), form.remark);
    form.remark->setText(QStringLiteral("三月")); // typed through an input method
    QTest::keyClick(form.remark, Qt::Key_Return);
    // Row 1: code, date shorthand, the description from the remark, paid out summed.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6100"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100+50"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(cells(form, 1), (QStringList{"6100", "租金", "2024/03/05", "三月", "150.00", "", "850.00"}));
    QCOMPARE((QList<int>{form.grid->row(), form.grid->col()}), (QList<int>{2, 0}));
    QCOMPARE(form.grid->cell(0, 2), QStringLiteral("6100")); // carried down

    QuickRows rows = form.rows();
    rows[2] = QuickRow{"4100", "銷售收入", "2024/03/06", "貨款", "", "300", ""};
    rows[3] = QuickRow{"6610", "電費", "2024/03/07", "", "45.5", "", ""};
    form.setRows(rows);
    form.CalculateBalances();
    QCOMPARE(form.closeBalance->text(), QStringLiteral("1,104.50"));

    // F11: the built-in page with the three lines; Esc closes the preview.
    const QString pdf = f.dir.filePath(QStringLiteral("quick.pdf"));
    bool shown = false;
    watchModal<TPrintPreviewUForm>(
        [&](TPrintPreviewUForm* preview) {
            QVERIFY(PageRenderer::writePdf(preview->document(), pdf));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        {.failLeftOpen = true, .seen = &shown});
    QTest::keyClick(&form, Qt::Key_F11);
    QVERIFY(shown);
    const QString text = pdfText(pdf);
    for (const char* s : {"快速加入表", "帳戶: 1210 現金", "備註: 三月", "期初結餘: 1,000.00", "租金", "1,104.50"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // Its amounts widened past the paper (narrowing the texts would not bring them onto it): the page of
    // the amounts names each line's account beside them.
    // The closed preview gave the keyboard back: F11 again prints, the preview closed by its close action.
    form.grid->setColWidth(qOut, 550);
    shown = false;
    watchModal<TPrintPreviewUForm>(
        [&](TPrintPreviewUForm* preview) {
            QVERIFY(PageRenderer::writePdf(preview->document(), pdf));
            preview->findChild<QAction*>(QStringLiteral("NoAction"))->trigger();
        },
        {.failLeftOpen = true, .seen = &shown});
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    QVERIFY(shown);
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(!pages[1].contains(QStringLiteral("貨款")), qPrintable(pages[1])); // the remark on the first only
    for (const char* line :
         {"6100 +租金 +150.00 +850.00", "4100 +銷售收入 +300 +1,150.00", "6610 +電費 +45.5 +1,104.50"})
        QVERIFY2(QRegularExpression(QString::fromUtf8(line)).match(pages[1]).hasMatch(), qPrintable(pages[1]));

    // Export: ".xls" is written as ".xlsx"; a second export over it answered No keeps the file.
    const QString asked = f.dir.filePath(QStringLiteral("book.xls"));
    const QString written = asked + QLatin1Char('x');
    files.answers << asked;
    f.dialogs.answer(false);
    form.exportButton->click();
    QVERIFY(QFile::exists(written));
    QVERIFY(f.dialogs.asked.last().text.contains(QStringLiteral("8資料已成功輸出到")));
    QVERIFY(f.dialogs.asked.last().text.contains(written));
    {
        // Dates are dates and amounts numbers, each showing the grid's text; the captions stay texts.
        Workbook book;
        QVERIFY(book.load(written));
        const WorkbookSheet& s = book.sheets[0];
        QCOMPARE(s.cell(qDate, 0).type, WorkbookCell::Text);
        QCOMPARE(s.cell(qOut, 0).type, WorkbookCell::Text);
        QCOMPARE(s.cell(qCode, 1).type, WorkbookCell::Text);
        QCOMPARE(s.cell(qDate, 1).type, WorkbookCell::Date);
        QCOMPARE(s.cell(qDate, 1).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(s.cell(qOut, 1).type, WorkbookCell::Number);
        QCOMPARE(s.cell(qOut, 1).number, 150.0);
        QCOMPARE(s.cell(qBalance, 3).number, 1104.5);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < quickColumns; ++c) QCOMPARE(s.text(c, r), form.grid->cell(c, r));
    }
    const QDateTime before = QFileInfo(written).lastModified();
    files.answers << asked;
    f.dialogs.answer(false);
    form.exportButton->click();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("檔案存在, 取代它嗎?\n") + written);
    QCOMPARE(QFileInfo(written).lastModified(), before);

    // Import into a fresh form: the same rows, the balances from its own opening balance.
    {
        TQuickForm other;
        other.FillAccountTabs();
        other.setMainAccount(accountByCode(1210));
        files.answers << written;
        other.ImportButton->click();
        QCOMPARE(other.grid->rowCount(), 4); // the rows the sheet uses
        for (int r = 1; r < 4; ++r) QCOMPARE(cells(other, r), cells(form, r));
        other.reject();
    }

    // F4: three vouchers, the form closes.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY2(!form.isVisible(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    db.rollback();
    QCOMPARE(voucherCount(), 4);
    QCOMPARE(storedVoucher(3).lines, (QList<std::tuple<int, QString, double>>{{1210, "", -45.5}, {6610, "", 45.5}}));
    QCOMPARE(storedVoucher(2).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "貨款", 300}, {4100, "貨款", -300}}));
}

// The next number set to one on file (as the demonstration book's 30002): F4 stores each row under the
// number F3 offers, past every number on file, and moves the next number on as the voucher form does.
void TQuickFormTest::takesTheNumbersF3Offers()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    storeVoucher(30002, tavixTDateTime(QDate(2024, 3, 1)), {{1210, 1000}, {3210, -1000}});
    storeVoucher(30004, tavixTDateTime(QDate(2024, 3, 2)), {{1210, 500}, {3210, -500}});
    setNextVoucherNumber(30002);
    db.commit();
    QCOMPARE(LedgerSettings::proposedNewNumber(), std::optional<int>(30003));

    TQuickForm form;
    QVERIFY(showOnCash(form));
    form.setRows({{},
                  QuickRow{"6100", "租金", "2024/03/05", "三月租", "150", "", ""},
                  QuickRow{"4100", "銷售收入", "2024/03/06", "貨款", "", "300", ""}});
    QTest::keyClick(&form, Qt::Key_F4);
    QCOMPARE(f.dialogs.texts(), QStringList());
    QVERIFY(!form.isVisible());
    db.rollback();
    QCOMPARE(voucherCount(), 4);
    QCOMPARE(storedVoucher(30003).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "三月租", -150}, {6100, "三月租", 150}}));
    QCOMPARE(storedVoucher(30005).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "貨款", 300}, {4100, "貨款", -300}}));
    QCOMPARE(ledgerSettings().generalLedger, 30006);
}

void TQuickFormTest::badWorkbooks()
{
    CompanyFixture f({.scriptedDialogs = true});
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    TQuickForm form;
    form.FillAccountTabs();
    form.setRows({{}, QuickRow{"6100", "租金", "2024/03/05", "", "1", "", ""}});
    // A workbook cut short: the cause said once, then the grid as it was.
    const QString cut = f.dir.filePath(QStringLiteral("cut.xlsx"));
    {
        QVERIFY(exportTable(fromGrid(*form.grid), cut).ok);
        QFile c(cut);
        QVERIFY(c.open(QIODevice::ReadWrite));
        QVERIFY(c.resize(c.size() / 2));
    }
    files.answers << cut;
    form.ImportButton->click();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("無法讀取活頁簿 ") + cut +
                                            QStringLiteral(": 檔案已損壞或不是 .xlsx 活頁簿\n表格保持不變.")});
    QCOMPARE(form.grid->cell(0, 1), QStringLiteral("6100"));
    // Only a caption row: the grid keeps its captions and one empty movement row.
    ReportTable captionOnly;
    captionOnly.setColCount(7);
    captionOnly.setRowCount(1);
    captionOnly.setCell(0, 0, QStringLiteral("帳戶編號"));
    const QString caption = f.dir.filePath(QStringLiteral("caption.xlsx"));
    QVERIFY(exportTable(captionOnly, caption).ok);
    files.answers << caption;
    form.ImportButton->click();
    QCOMPARE(form.grid->rowCount(), 2);
    QCOMPARE(form.grid->cell(0, 0), QStringLiteral("帳戶編號"));
    QCOMPARE(form.grid->cell(0, 1), QString());

    // A sheet that unpacks to a gigabyte: refused before it is unpacked, naming the file, the part and
    // the limit; the grid as it was.
    form.setRows({{}, QuickRow{"6100", "租金", "2024/03/05", "", "1", "", ""}});
    const QString gigabyte = f.dir.filePath(QStringLiteral("gigabyte.xlsx"));
    QVERIFY(writeFileBytes(gigabyte, craftedXlsx(sameRowSheet(qint64(1) << 30))));
    f.dialogs.asked.clear();
    files.answers << gigabyte;
    form.ImportButton->click();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("無法讀取活頁簿 ") + gigabyte +
                                            QStringLiteral(": xl/worksheets/sheet1.xml 解開後有 1,073,475,112 位元組, "
                                                           "超過活頁簿一個部分的上限 536,870,912 位元組\n表格保持不變.")});
    QCOMPARE(form.grid->cell(0, 1), QStringLiteral("6100"));
    form.reject();
}

// A large workbook's read shows its progress over the form; its rows come in whole.
void TQuickFormTest::largeWorkbookShowsProgress()
{
    CompanyFixture f({.scriptedDialogs = true});
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    const auto is = inlineCell;
    const QString path = f.dir.filePath(QStringLiteral("large.xlsx"));
    QVERIFY(writeFileBytes(
        path, paddedXlsx("<row>" + is("帳戶編號") + "</row><row>" + is("6100") + is("租金") + is("2024/03/05") +
                             is("三月") + "<c><v>1500</v></c></row><row>" + is("6200") + is("水電") + is("2024/03/06") +
                             "<c/><c/><c><v>20</v></c><c><v>999</v></c><c><v>77</v></c></row>",
                         workbookLimits::progressFromBytes)));
    TQuickForm form;
    form.FillAccountTabs();
    ProgressWatch progress;
    files.answers << path;
    form.ImportButton->click();
    QCOMPARE(f.dialogs.texts(), QStringList());
    QCOMPARE(progress.shown.size(), 1);
    QCOMPARE(progress.text, QStringLiteral("讀取活頁簿中..."));
    QCOMPARE(progress.owner, &form);
    QCOMPARE(progress.values.last(), progress.maximum);
    QCOMPARE(form.grid->rowCount(), 3);
    QCOMPARE(form.grid->cell(qCode, 1), QStringLiteral("6100"));
    QCOMPARE(form.grid->cell(qDesc, 1), QStringLiteral("三月"));
    QCOMPARE(form.grid->cell(qCode, 2), QStringLiteral("6200"));
    QCOMPARE(form.grid->cell(qIn, 2), QStringLiteral("20"));
    form.reject();
}

// However the form closes, the grid's widths are stored and committed, once.
void TQuickFormTest::closingKeepsWidths()
{
    CompanyFixture f({.scriptedDialogs = true});
    {
        TQuickForm form;
        form.grid->setColWidth(1, 222);
        form.reject();
        form.grid->setColWidth(1, 50); // after the close: not stored
        form.reject();
    }
    db.rollback();
    QCOMPARE(loadColumnWidths(24, QVector<int>(7, 0), false).value(1), 222);
}

// Balances past a million and the typed amounts and dates read whole at the default widths; the widths
// stored stay the defaults.
void TQuickFormTest::figuresReadWhole()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    storeVoucher(50, tavixTDateTime(QDate(2024, 3, 1)), {{1210, 1300000}, {3210, -1300000}});
    db.commit();
    TQuickForm form;
    QVERIFY(showOnCash(form));
    const QVector<int> set = gridColumnWidths(*form.grid);
    QTest::keyClick(form.remark, Qt::Key_Return);
    for (const char* keys : {"6100", "5", "", "1,250,000.5"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QuickRows rows = form.rows();
    rows[2] = QuickRow{"4100", "銷售收入", "2024/03/06", "貨款", "", "12,345,678.9", ""};
    form.setRows(rows);
    form.CalculateBalances();
    QCOMPARE(form.grid->cell(qBalance, 2), QStringLiteral("12,395,678.40"));
    for (int r : {1, 2})
        for (int c : {int(qDate), int(qOut), int(qIn), int(qBalance)}) {
            const QModelIndex cell = form.grid->model()->index(r, c);
            form.grid->scrollTo(cell); // the grid scrolls sideways where the window is too narrow
            const ShownCell shown = shownCell(form.grid, cell);
            QVERIFY2(shown.text == form.grid->cell(c, r) && shown.whole,
                     qPrintable(QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(shown.text)));
        }
    QCOMPARE(gridColumnWidths(*form.grid), set);
    form.reject();
}

// The quick cash book made narrower than its controls ask for, as a window manager makes it (two windows side
// by side; a window as narrow as a list's): the opening and final balances read whole beside their captions,
// the account and remark boxes still in the window, also as a typed movement changes the final balance; back
// at the screen's width, the header on one line again.
void TQuickFormTest::balancesWholeWhenNarrowed_data()
{
    narrowedWindowRows(560, 600, {330});
}

void TQuickFormTest::balancesWholeWhenNarrowed()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    storeVoucher(50, tavixTDateTime(QDate(2024, 3, 1)), {{1210, 1385117.63}, {3210, -1385117.63}});
    db.commit();
    TQuickForm form;
    form.resize(screen);
    QVERIFY(showOnCash(form));
    QCOMPARE(form.openBalance->text(), QStringLiteral("1,385,117.63"));
    const auto cut = [&] {
        QCoreApplication::processEvents(); // the window laid out again, as it is before a person sees it
        QStringList faults{figureNotWhole(form.openBalance, QStringLiteral("期初結餘:")),
                           figureNotWhole(form.closeBalance, QStringLiteral("最終結餘:"))};
        for (QWidget* box : {static_cast<QWidget*>(form.account), static_cast<QWidget*>(form.remark)})
            if (!form.rect().contains(QRect(box->mapTo(&form, QPoint(0, 0)), box->size())))
                faults << box->objectName() + QStringLiteral(" past the window");
        return faults.join(QString()).trimmed();
    };
    const int line = form.account->y();
    QCOMPARE(form.openBalance->y(), line);
    QCOMPARE(cut(), QString());

    QVERIFY(sizeAsWindowManager(&form, window));
    QCOMPARE(cut(), QString());
    // A movement typed: the final balance changes, wider, whole.
    QTest::keyClick(form.remark, Qt::Key_Return);
    for (const char* keys : {"6100", "5", "", "12,345,678.9"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(form.closeBalance->text(), QStringLiteral("-10,960,561.27"));
    QCOMPARE(cut(), QString());

    QVERIFY(sizeAsWindowManager(&form, screen));
    QCOMPARE(cut(), QString());
    QCOMPARE(form.openBalance->y(), line);
    form.reject();
}

void TQuickFormTest::typedAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::addColumn<QString>("shown"); // the cell after Enter; empty: F4 pressed in the cell
    QTest::addColumn<double>("mainLine"); // the main account's line of the stored voucher
    QTest::newRow("past the limit") << "1e15" << "第1行金額超出上限 999,999,999,999.99: 1e15" << "1e15" << 0.0;
    QTest::newRow("beyond a double") << "1e309" << "第1行金額必須是數值: 1e309" << "1e309" << 0.0;
    QTest::newRow("the largest") << "999,999,999,999.99" << "" << "999,999,999,999.99" << -999999999999.99;
    QTest::newRow("paid out negative") << "-50" << "" << "-50.00" << 50.0;
    QTest::newRow("F4 in the cell past the limit") << "-1e15" << "第1行金額超出上限 999,999,999,999.99: -1e15" << ""
                                                   << 0.0;
    QTest::newRow("F4 in the cell negative") << "-50" << "" << "" << 50.0;
}

void TQuickFormTest::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, shown);
    QFETCH(double, mainLine);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    TQuickForm form;
    QVERIFY(showOnCash(form));
    QTest::keyClick(form.remark, Qt::Key_Return);
    for (const char* keys : {"6100", "5", ""}) { // code, date, description: on to paid out
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(form.grid->col(), int(qOut));
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QStringList said; // the messages expected so far
    if (!shown.isEmpty()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form.grid->cell(qOut, 1), shown);
        if (!refusal.isEmpty()) { // refused where typed: the text and the cursor stay
            said << refusal;
            QCOMPARE((QList<int>{form.grid->row(), form.grid->col()}), (QList<int>{1, int(qOut)}));
        }
        QCOMPARE(f.dialogs.texts(), said);
    }
    // F4 says what the walk said.
    QTest::keyClick(&form, Qt::Key_F4);
    if (!refusal.isEmpty()) said << refusal;
    QCOMPARE(f.dialogs.texts(), said);
    QCOMPARE(form.isVisible(), !refusal.isEmpty());
    db.rollback();
    if (!refusal.isEmpty()) {
        QCOMPARE(voucherCount(), 0);
        form.reject();
        return;
    }
    QCOMPARE(storedVoucher(1).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "", mainLine}, {6100, "", -mainLine}}));
}

void TQuickFormTest::everyTypedKeyCounts_data()
{
    QTest::addColumn<QString>("reach"); // again, other, enter
    QTest::addColumn<int>("wait");      // ms from the click (or Enter) to the first key
    QTest::addColumn<int>("gap");       // ms between keys
    QTest::addColumn<QString>("code");  // typed; empty: nothing typed
    QTest::newRow("click on the current cell, 120 ms, a person's pace") << "again" << 120 << 110 << "6700";
    QTest::newRow("click on the current cell, 300 ms, a person's pace") << "again" << 300 << 110 << "6700";
    QTest::newRow("click on the current cell, full speed") << "again" << 0 << 0 << "6700";
    QTest::newRow("click from another cell, 150 ms, a person's pace") << "other" << 150 << 110 << "6700";
    QTest::newRow("click from another cell, full speed") << "other" << 0 << 0 << "6700";
    QTest::newRow("Enter from the remark, full speed") << "enter" << 0 << 0 << "6700";
    QTest::newRow("click on the current cell, nothing typed") << "again" << 0 << 0 << "";
}

// Row 1's account typed right after the grid was reached, as a person types (the first key 100 to 300 ms
// after a click, 110 ms a key) and at full speed: a click on the code cell while it is the current cell, a
// click on it from another cell, Enter from the remark. No key is lost: F4 stores the row on the account
// typed. F4 with nothing typed is refused in the voucher form's words and stores nothing.
void TQuickFormTest::everyTypedKeyCounts()
{
    QFETCH(QString, reach);
    QFETCH(int, wait);
    QFETCH(int, gap);
    QFETCH(QString, code);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    TQuickForm form;
    QVERIFY(showOnCash(form));
    QTest::keyClicks(form.remark, QStringLiteral("March"));
    if (reach != QLatin1String("enter")) {
        clickCell(form.grid, 1, reach == QLatin1String("again") ? qCode : qDesc);
        waitPastDoubleClick();
        QVERIFY(!cellEditor(form.grid)); // a click opens no editor on a cell that was not current
        clickCell(form.grid, 1, qCode);
    } else {
        QTest::keyClick(form.remark, Qt::Key_Return);
    }
    QVERIFY(typePaced(&form, code, wait, gap));
    if (code.isEmpty()) {
        QTest::keyClick(&form, Qt::Key_F4);
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("所有行數的借貸數值不可相等於 0.")});
        QVERIFY(form.isVisible());
        db.rollback();
        QCOMPARE(voucherCount(), 0);
        return;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // -> date
    QCOMPARE(form.grid->cell(qCode, 1), QStringLiteral("6700"));
    QCOMPARE(form.grid->cell(qName, 1), QStringLiteral("管理費"));
    for (const char* typed : {"5", "", "10"}) { // date, description (the remark), paid out
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY2(!form.isVisible(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    db.rollback();
    QCOMPARE(storedVoucher(1).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "March", -10}, {6700, "March", 10}}));
}

void TQuickFormTest::entryWithTheMouse_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keyedFirst"); // row 1 typed with keys first; the row typed here is row 2
    QTest::addColumn<qreal>("across");    // where in the code cell the click lands (0 its left edge)
    QTest::addColumn<int>("wait");        // ms from the click on the code to the first key
    QTest::addColumn<QString>("code");    // typed into the code cell
    QTest::addColumn<bool>("byClick");    // the code cell left by a click on the amount, else by Enter
    QTest::addColumn<int>("stored");      // the account the row is stored on
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::addRow("%s: row 1's code left by a click", at.data())
            << size << false << 0.5 << 0 << "6100" << true << 6100;
        for (const int wait : {0, 200, 500})
            QTest::addRow("%s: row 2's offered code clicked, %d ms, left by a click", at.data(), wait)
                << size << true << 0.5 << wait << "4100" << true << 4100;
        for (const qreal across : {0.1, 0.5, 0.9})
            QTest::addRow("%s: row 2's offered code clicked at %.1f, Enter", at.data(), across)
                << size << true << across << 200 << "4100" << false << 4100;
    }
}

// Entry with the mouse: a code cell left by a click is looked up as Enter looks it up, and the row is
// stored with its receipt; a click on the code the walk
// offers in the next row, its text selected, leaves it selected, so the code typed replaces it.
void TQuickFormTest::entryWithTheMouse()
{
    QFETCH(QSize, size);
    QFETCH(bool, keyedFirst);
    QFETCH(qreal, across);
    QFETCH(int, wait);
    QFETCH(QString, code);
    QFETCH(bool, byClick);
    QFETCH(int, stored);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    TQuickForm form;
    QVERIFY(showOnCash(form));
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    const int r = keyedFirst ? 2 : 1;
    if (keyedFirst) {
        QTest::keyClick(form.remark, Qt::Key_Return);
        for (const char* typed : {"6100", "5", "", "100"}) { // code, date, description, paid out
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        const QLineEdit* offered = cellEditor(form.grid);
        QVERIFY(offered);
        QCOMPARE(offered->selectedText(), QStringLiteral("6100"));
    }
    clickCell(form.grid, r, qCode, across);
    QVERIFY(typePaced(&form, code, wait, 110));
    if (byClick) {
        clickCell(form.grid, r, qIn);
    } else {
        // Code, date, description: a revenue account's row goes on to paid in.
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form.grid->col(), int(qIn));
    }
    QVERIFY(typePaced(&form, QStringLiteral("250"), 0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(&form, Qt::Key_F4);
    db.rollback();
    QVERIFY2(!form.isVisible(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(voucherCount(), r);
    if (keyedFirst)
        QCOMPARE(storedVoucher(1).lines, (QList<std::tuple<int, QString, double>>{{1210, "", -100}, {6100, "", 100}}));
    const QString description = byClick ? QString() : form.grid->cell(qDesc, r);
    QCOMPARE(storedVoucher(r).lines,
             (QList<std::tuple<int, QString, double>>{{1210, description, 250}, {stored, description, -250}}));
    QCOMPARE(storedVoucher(r).header.transDate.asDateTime().date(), QDate(2024, 3, keyedFirst ? 5 : 20));
}

// A right click on the code being typed opens the edit menu; a click on the amount closes it and takes the
// keys there: the code stays as typed and the amount goes into its own cell.
void TQuickFormTest::clickClosingTheEditMenuTakesTheKeys()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    TQuickForm form;
    QVERIFY(showOnCash(form));
    QTest::keyClick(form.remark, Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6700"));
    QVERIFY(cellEditor(form.grid));
    clickCell(form.grid, 1, qCode, 0.5, Qt::RightButton);
    QVERIFY(QApplication::activePopupWidget());
    clickCell(form.grid, 1, qOut);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(typePaced(&form, QStringLiteral("10"), 0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form.grid->cell(qCode, 1), QStringLiteral("6700"));
    QCOMPARE(form.grid->cell(qName, 1), QStringLiteral("管理費"));
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY2(!form.isVisible(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    db.rollback();
    QCOMPARE(storedVoucher(1).lines, (QList<std::tuple<int, QString, double>>{{1210, "", -10}, {6700, "", 10}}));
}

// A code begun in row 1 and an account double-clicked in the tabs: the account chosen is the row's, the code
// begun is not looked up in its place.
void TQuickFormTest::tabDoubleClickNamesTheRowBeingTyped()
{
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    TQuickForm form;
    QVERIFY(showOnCash(form));
    QTest::keyClick(form.remark, Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("61"));
    QVERIFY(cellEditor(form.grid));
    TStringGrid* tab = form.ActiveAccountGrid(); // the tabs followed to the expenses
    int row = 1;
    while (row < tab->rowCount() && tab->cell(0, row) != QLatin1String("6200")) ++row;
    QVERIFY(row < tab->rowCount());
    const QRect cell = tab->visualRect(tab->model()->index(row, 1));
    QWindow* window = form.windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier,
                       window->mapFromGlobal(tab->viewport()->mapToGlobal(cell.center())));
    QCOMPARE(cells(form, 1).mid(0, 3), (QStringList{"6200", "佣金及費用", "2024/03/20"}));
    QCOMPARE(form.grid->cell(qCode, 2), QString());
}

void TQuickFormTest::closeBoxAsksAsEsc_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("closeBox"); // the window's close box, else Esc
    QTest::addColumn<int>("answer"); // -1 nothing typed (not asked), 0 否, 1 是, 2 Enter on the program's own dialog
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::addRow("%s: close box, 否", at.data()) << size << true << 0;
        QTest::addRow("%s: close box, 是", at.data()) << size << true << 1;
        QTest::addRow("%s: Esc, 否", at.data()) << size << false << 0;
        QTest::addRow("%s: Esc, 是", at.data()) << size << false << 1;
        QTest::addRow("%s: close box, nothing typed", at.data()) << size << true << -1;
        QTest::addRow("%s: close box, Enter on the dialog", at.data()) << size << true << 2;
    }
}

// A row typed with keys (6700, a description, 80), then the window's close box or Esc: both ask "是否關閉?",
// the focus on 否, the answer that keeps the row (Enter on the program's own dialog answers it). 否 keeps the
// form and its row, which F4 then stores; 是 closes it with nothing stored. With nothing typed the form closes
// unasked.
void TQuickFormTest::closeBoxAsksAsEsc()
{
    QFETCH(QSize, size);
    QFETCH(bool, closeBox);
    QFETCH(int, answer);
    const bool dialog = answer == 2;
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = !dialog});
    TQuickForm form;
    QVERIFY(showOnCash(form));
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    YesNoAnswer asked;
    if (answer >= 0) {
        QTest::keyClick(form.remark, Qt::Key_Return);
        for (const char* keys : {"6700", "", "office", "80"}) { // code, date (today), description, paid out
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(cells(form, 1), (QStringList{"6700", "管理費", "2024/03/20", "office", "80.00", "", "-80.00"}));
        if (dialog)
            answerYesNo(asked, YesNoAnswer::Enter);
        else
            f.dialogs.answer(answer == 1);
    }
    if (closeBox)
        form.close();
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    if (dialog) {
        QCOMPARE(asked.asked, QStringLiteral("是否關閉?"));
        QCOMPARE(asked.focused, QStringLiteral("NoButton"));
    } else {
        QCOMPARE(f.dialogs.texts(), answer >= 0 ? QStringList{QStringLiteral("是否關閉?")} : QStringList());
        if (answer >= 0) QVERIFY(!f.dialogs.asked.last().flag); // the focus on 否
    }
    const bool kept = answer == 0 || dialog;
    QCOMPARE(form.isVisible(), kept);
    db.rollback();
    QCOMPARE(voucherCount(), 0);
    if (!kept) return;
    QCOMPARE(cells(form, 1), (QStringList{"6700", "管理費", "2024/03/20", "office", "80.00", "", "-80.00"}));
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY(!form.isVisible());
    db.rollback();
    QCOMPARE(storedVoucher(1).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "office", -80}, {6700, "office", 80}}));
}

void TQuickFormTest::typedCodeTakenOrRefused_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("click");      // the code left by a click on the row's paid out, else by Enter
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::addColumn<int>("account");     // the account the row is stored on (typed again after a refusal)
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)})
        for (const bool click : {false, true}) {
            if (size.width() > 1024 && !click) continue;
            const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            const char* by = click ? "left by a click" : "Enter";
            QTest::addRow("%s: a code, %s", at.data(), by) << size << "6700" << click << "" << 6700;
            QTest::addRow("%s: a prefix, %s", at.data(), by) << size << "67" << click << "" << 6700;
            QTest::addRow("%s: 120 on main account 1210, %s", at.data(), by)
                << size << "120" << click << "帳戶編號 1210 是本表的帳戶, 請輸入另一個帳戶." << 6800;
            QTest::addRow("%s: no tab holds it, %s", at.data(), by)
                << size << "9999" << click << "帳戶編號 9999 不存在." << 6800;
            QTest::addRow("%s: no search key holds it, %s", at.data(), by)
                << size << "x1" << click << "帳戶編號 x1 不存在." << 6800;
        }
}

// Row 1's code typed at a person's pace (150 ms a key) into the cash book of 1210 現金, left by Enter or by a
// click: a code or the first code a prefix begins is taken. "120", whose type-ahead is 1210 itself, a code no
// tab holds and a text no search key holds are refused in words, never filled from a tab's row: the code
// stays as typed with the cursor on it, F4 says the same and stores nothing; typed again, F4 stores the row.
void TQuickFormTest::typedCodeTakenOrRefused()
{
    QFETCH(QSize, size);
    QFETCH(QString, typed);
    QFETCH(bool, click);
    QFETCH(QString, refusal);
    QFETCH(int, account);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    TQuickForm form;
    QVERIFY(showOnCash(form));
    form.resize(size);
    QTRY_COMPARE(form.size(), size);
    QTest::keyClick(form.remark, Qt::Key_Return);
    QVERIFY(typePaced(&form, typed, 0, 150));
    if (click)
        clickCell(form.grid, 1, qOut);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (!refusal.isEmpty()) {
        QTRY_COMPARE(f.dialogs.texts(), QStringList{refusal});
        QCOMPARE(cells(form, 1).mid(0, 3), (QStringList{typed, "", ""}));
        QCOMPARE(form.grid->currentIndex(), form.grid->model()->index(1, qCode));
        QVERIFY(cellEditor(form.grid));
        QCOMPARE(cellEditor(form.grid)->text(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(f.dialogs.texts(), (QStringList{refusal, refusal}));
        QVERIFY(form.isVisible());
        db.rollback();
        QCOMPARE(voucherCount(), 0);
        cellEditor(form.grid)->selectAll();
        QVERIFY(typePaced(&form, QString::number(account), 0, 150));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(cells(form, 1).mid(0, 3),
             (QStringList{QString::number(account), account == 6700 ? "管理費" : "折舊", "2024/03/20"}));
    while (form.grid->col() != qOut) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(typePaced(&form, QStringLiteral("50"), 0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form.closeBalance->text(), QStringLiteral("-50.00"));
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY2(!form.isVisible(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    db.rollback();
    QCOMPARE(voucherCount(), 1);
    QCOMPARE(storedVoucher(1).lines,
             (QList<std::tuple<int, QString, double>>{{1210, "", -50}, {account, "", 50}}));
}

void TQuickFormTest::balancesFollowEveryChange_data()
{
    QTest::addColumn<QString>("leave"); // how the corrected amount is left: a click on another cell, a click
                                        // outside the grid, Enter
    QTest::newRow("left by a click on another cell") << "cell";
    QTest::newRow("left by a click on the remark") << "remark";
    QTest::newRow("left by Enter") << "enter";
}

// Three rows typed on an opening balance of 8,000 (row 3 its carried code only, no amount yet); row 1's
// amount corrected, then cleared, each left by a click or Enter: every row's balance and the final balance
// follow at once from the opening balance and the rows above.
void TQuickFormTest::balancesFollowEveryChange()
{
    QFETCH(QString, leave);
    CompanyFixture f({.now = QDateTime(QDate(2024, 3, 20), QTime(9, 0)), .scriptedDialogs = true});
    storeVoucher(50, tavixTDateTime(QDate(2024, 3, 1)), {{1210, 8000}, {3210, -8000}});
    db.commit();
    TQuickForm form;
    QVERIFY(showOnCash(form));
    QTest::keyClick(form.remark, Qt::Key_Return);
    for (const char* keys : {"6700", "", "", "200", "6100", "", "", "74", "6100"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    const auto balances = [&] {
        return QStringList{form.grid->cell(qBalance, 1), form.grid->cell(qBalance, 2), form.grid->cell(qBalance, 3),
                           form.closeBalance->text()};
    };
    QCOMPARE(balances(), (QStringList{"7,800.00", "7,726.00", "7,726.00", "7,726.00"}));
    const auto correct = [&](const QString& amount) {
        clickCell(form.grid, 1, qOut);
        // Typed over the amount (the editor opens on the first key, the amount selected), or erased.
        if (amount.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        else
            QVERIFY(typePaced(&form, amount, 150, 150));
        if (leave == QLatin1String("cell"))
            clickCell(form.grid, 1, qDesc);
        else if (leave == QLatin1String("remark"))
            clickAt(form.remark, form.remark->rect().center());
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    correct(QStringLiteral("100"));
    QCOMPARE(form.grid->cell(qOut, 1), QString::fromLatin1(leave == QLatin1String("enter") ? "100.00" : "100"));
    QCOMPARE(balances(), (QStringList{"7,900.00", "7,826.00", "7,826.00", "7,826.00"}));
    correct(QString());
    QCOMPARE(form.grid->cell(qOut, 1), QString());
    QCOMPARE(balances(), (QStringList{"8,000.00", "7,926.00", "7,926.00", "7,926.00"}));
}

QTEST_MAIN(TQuickFormTest)
#include "tst_TQuickForm.moc"
