// The report preview, the grid printer and the list-print setup, driven as a screen drives them:
// grid and headers handed over, pages checked on the document, printed to a stand-in printer,
// written as PDF and read back.

#include "output/TGLListPrintForm.h"
#include "output/TPrintPreviewForm.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/PageRenderer.h"
#include "platform/Printers.h"
#include "platform/StringGrid.h"
#include "platform/Workbook.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "store/Store.h"
#include "PageChecks.h"
#include "PrivateSpooler.h"
#include "ProgressWatch.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A document screen's grid: hidden identity column (1 px), three text columns, two amounts.
void fillGrid(TStringGrid& g, int dataRows, QVector<int> widths = {1, 80, 120, 200, 100, 100})
{
    g.horizontalHeader()->setMinimumSectionSize(0);
    g.setFont(screenFont("新細明體", 16)); // as on every screen
    g.setColCount(widths.size());
    g.setRowCount(dataRows + 1);
    g.setFixedRows(1);
    g.setDefaultRowHeight(24);
    for (int c = 0; c < widths.size(); ++c) g.setColWidth(c, widths[c]);
    const QStringList captions = {"oid", "帳戶編號", "帳戶名稱", "摘要", "借項", "貸項"};
    for (int c = 0; c < widths.size(); ++c) g.setCell(c, 0, captions.value(c));
    for (int r = 1; r <= dataRows; ++r) {
        g.setCell(0, r, QString("ID%1").arg(100 + r));
        g.setCell(1, r, QString::number(1100 + r));
        g.setCell(2, r, "現金");
        g.setCell(3, r, QString("第%1行").arg(r));
        g.setCell(4, r, "1,000.00");
    }
}

// The preview of a document screen's grid of `rows` lines, its pages prepared.
struct GridPreview {
    TStringGrid grid;
    TPrintPreviewUForm preview;
    explicit GridPreview(int rows)
    {
        fillGrid(grid, rows);
        preview.SetHeaders(companyNameText(), "傳票列表", "");
        preview.CopyGrid(0, 0, grid, 3);
        preview.FormShow();
    }
};

// Both previews of a document screen's grid shown at 1024x768, their 列印 clicked one after the other.
struct ShownPreviews {
    GridPreview shown;
    TPrintPreviewForm grid;
    explicit ShownPreviews(int rows) : shown(rows)
    {
        grid.SetTitles("公司", "", "");
        grid.PrintGrid(60, 100, &shown.grid, 3);
        grid.FormShow();
        for (QWidget* w : std::initializer_list<QWidget*>{&shown.preview, &grid}) {
            w->resize(1024, 768);
            w->show();
        }
    }
    void printBoth()
    {
        QTest::mouseClick(shown.preview.printButton, Qt::LeftButton);
        QTest::mouseClick(grid.printButton, Qt::LeftButton);
    }
};

struct Fixture {
    QTemporaryDir dir;
    RecordingPrinters printers{{"Office", "Laser"}, "Laser"};
    ScriptedDialogs dialogs;
    ScriptedFileChooser files;
    RecordingDesktop desktop;
    ScopedService<DialogService> useDialogs{&dialogs};
    ScopedService<FileChooser> useFiles{&files};
    ScopedService<DesktopService> useDesktop{&desktop};
    Fixture() { setPrinters(&printers); }
    ~Fixture() { setPrinters(nullptr); }
};

} // namespace

class PreviewFormsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setCompanyNameText("興業有限公司"); }
    void gridRoadPageAndPdf();
    void attachGridRules();
    void printRangeOnNamedPrinter();
    void noPrinterAndBadRange();
    void removedPrinterIsNamed();
    void refusedPrintNamesPrinterAndCause_data();
    void refusedPrintNamesPrinterAndCause();
    void spoolerRefusalsOnBothPreviews();
    void noDefaultPrinterOffersTheFirst();
    void longPdfShowsProgressAndStops();
    void longPrintShowsProgressAndStops();
    void pdfFailureNamesFileAndCause_data();
    void pdfFailureNamesFileAndCause();
    void exportFromPreview();
    void drawnSectionsPrintOnePageEach();
    void gridPrinterPartyDocument();
    void gridPrinterNavigationAndZoom();
    void gridPrinterPaper();
    void gridPrinterPaperIsStored();
    void gridPrinterExport();
    void listPrintSetup();
};

void PreviewFormsTest::gridRoadPageAndPdf()
{
    Fixture f;
    TStringGrid screenGrid;
    fillGrid(screenGrid, 3);
    TPrintPreviewUForm preview;
    QCOMPARE(preview.reportPrinter->currentText(), QString("Laser")); // the default printer
    preview.SetHeaders(companyNameText(), "總帳報表", "由 2024/01/01 至 2024/12/31");
    preview.CopyGrid(50, 150, screenGrid, 3);
    QVERIFY(preview.hasTable() && !preview.attachedGrid); // a copy, not the screen's grid
    QCOMPARE(preview.table().colWidth(0), 0);             // the identity column leaves the print
    QCOMPARE(preview.table().cell(3, 2), QString("第2行"));
    QCOMPARE(screenGrid.colWidth(0), 1); // and the screen's grid keeps it
    preview.FormShow();
    QVERIFY(preview.exportButton->isVisibleTo(&preview));
    const PageDocument& doc = preview.document();
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(preview.toPage->text(), QString("1"));
    QCOMPARE(doc.setup().orientation, QPageLayout::Portrait); // 601 px wide
    const PageTable& t = firstTable(doc);
    QCOMPARE(t.colWidthsMm.size(), 5);
    QCOMPARE(t.rows[0][0].text, QString("帳戶編號"));
    QVERIFY(t.rows[0][0].bold && !t.rows[1][0].bold);
    QVERIFY(t.rows[1][3].align & Qt::AlignRight);
    QVERIFY(t.rows[1][2].align & Qt::AlignLeft);

    f.files.answers << f.dir.filePath("report"); // ".pdf" is added
    preview.pdfButtonClick();
    const QString pdf = f.dir.filePath("report.pdf");
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(f.desktop.openedFiles(), QStringList{pdf});
    const QString text = pdfText(pdf);
    QVERIFY(text.contains("興業有限公司"));
    QVERIFY(text.contains("總帳報表"));
    QVERIFY(text.contains("第3行"));
    QVERIFY(text.contains("1,000.00"));
    QVERIFY(!text.contains("ID10")); // the identity column's texts

    // A caller may turn the page preview to landscape and show its footer: the built-in page
    // follows, and every page prints its count and number.
    preview.GmPreview1->setOrientation(QPageLayout::Landscape);
    preview.GmPreview1->setFooterVisible(true);
    preview.FormShow();
    QCOMPARE(preview.document().setup().orientation, QPageLayout::Landscape);
    QVERIFY(preview.document().footer().visible);
    QCOMPARE(preview.document().footer().textFor(1, 1, QDateTime()), QString("總 1 頁   第 1 頁"));
    f.files.answers << f.dir.filePath("footer.pdf");
    preview.pdfButtonClick();
    QVERIFY(pdfText(f.dir.filePath("footer.pdf")).simplified().contains("總 1 頁 第 1 頁"));
}

void PreviewFormsTest::attachGridRules()
{
    Fixture f;
    TStringGrid g;
    fillGrid(g, 2, {4, 300, 200, 200});
    TPrintPreviewUForm preview;
    preview.AttachGrid(0, 0, &g, -1);
    QCOMPARE(preview.lastTextCol, 3); // -1 gives no amount column
    QCOMPARE(g.colWidth(0), 0);
    preview.FormShow();
    QCOMPARE(preview.document().setup().orientation, QPageLayout::Portrait); // 700 once column 0 is gone
    for (const PageTableCell& c : firstTable(preview.document()).rows[1]) QVERIFY(c.align & Qt::AlignLeft);
    g.setColWidth(1, 301);
    preview.FormShow();
    QCOMPARE(preview.document().setup().orientation, QPageLayout::Landscape);
    // Without a grid: no export, and the export says so when reached anyway.
    TPrintPreviewUForm empty;
    empty.FormShow();
    QVERIFY(!empty.exportButton->isVisibleTo(&empty));
    empty.exportButtonClick();
    QCOMPARE(f.dialogs.texts(), QStringList{"無法使用這功能."});
}

void PreviewFormsTest::printRangeOnNamedPrinter()
{
    Fixture f;
    GridPreview shown(120);
    TPrintPreviewUForm& preview = shown.preview;
    const int pages = preview.document().pageCount();
    QVERIFY(pages >= 3);
    QCOMPARE(preview.toPage->text(), QString::number(pages));
    preview.reportPrinter->setCurrentIndex(preview.reportPrinter->findText("Office"));
    preview.fromPage->setText("1");
    preview.toPage->setText("1");
    preview.printButtonClick();
    QCOMPARE(f.printers.jobs.size(), 1);
    QCOMPARE(f.printers.jobs[0].printer, QString("Office"));
    QCOMPARE(f.printers.jobs[0].pages.size(), 1);
    QVERIFY(f.dialogs.asked.isEmpty());
    // A range past the end prints to the last page.
    preview.fromPage->setText("2");
    preview.toPage->setText("99");
    preview.printButtonClick();
    QCOMPARE(f.printers.jobs[1].firstPage, 2);
    QCOMPARE(f.printers.jobs[1].lastPage, pages);
    QCOMPARE(preview.toPage->text(), QString::number(pages)); // prepared again after printing

    // A layout screen calls the print with itself as sender on a preview never shown: nothing
    // prepared, nothing printed; the preview then shows its pages modally.
    QWidget designer;
    TPrintPreviewUForm layout(&designer);
    layout.SetHeaders("支票", "", "");
    int shownPages = -1;
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() != &layout) return;
        shownPages = layout.document().pageCount();
        layout.close();
    });
    layout.printButtonClick(&designer);
    QCOMPARE(f.printers.jobs.size(), 2); // the two jobs above
    QCOMPARE(shownPages, 1);
}

void PreviewFormsTest::noPrinterAndBadRange()
{
    Fixture f;
    RecordingPrinters none;
    setPrinters(&none);
    TStringGrid g;
    fillGrid(g, 2);
    TPrintPreviewUForm preview;
    preview.CopyGrid(0, 0, g, 3);
    preview.FormShow();
    QCOMPARE(preview.reportPrinter->count(), 0);
    preview.printButtonClick();
    QCOMPARE(f.dialogs.texts(), QStringList{"沒有可用的印表機, 請選擇印表機或輸出PDF."});
    // PDF still works.
    f.files.answers << f.dir.filePath("nop.pdf");
    preview.pdfButtonClick();
    QVERIFY(QFile::exists(f.dir.filePath("nop.pdf")));

    setPrinters(&f.printers);
    TPrintPreviewUForm second;
    second.CopyGrid(0, 0, g, 3);
    second.FormShow();
    for (const auto& [from, to] : QList<QPair<QString, QString>>{{"0", "1"}, {"abc", "1"}, {"2", "2"}, {"1", "x"}}) {
        second.fromPage->setText(from);
        second.toPage->setText(to);
        second.printButtonClick();
        QCOMPARE(f.dialogs.texts().last(), QString("列印頁數不正確."));
    }
    QVERIFY(f.printers.jobs.isEmpty());
    // Writing the PDF over an existing file asks first; No keeps the file.
    f.files.answers << f.dir.filePath("nop.pdf");
    f.dialogs.answer(false);
    const QDateTime before = QFileInfo(f.dir.filePath("nop.pdf")).lastModified();
    second.pdfButtonClick();
    QCOMPARE(f.dialogs.texts().last(), QString("檔案存在, 取代它嗎?\n") + f.dir.filePath("nop.pdf"));
    QCOMPARE(QFileInfo(f.dir.filePath("nop.pdf")).lastModified(), before);
}

// The printer chosen in a preview is removed while another stays installed: both previews name the
// removed printer, and nothing is printed.
void PreviewFormsTest::removedPrinterIsNamed()
{
    Fixture f;
    TStringGrid g;
    fillGrid(g, 2);
    TPrintPreviewUForm preview;
    preview.CopyGrid(0, 0, g, 3);
    preview.FormShow();
    preview.reportPrinter->setCurrentIndex(preview.reportPrinter->findText("Office"));
    TPrintPreviewForm grid;
    grid.SetTitles("公司", "", "");
    grid.PrintGrid(60, 100, &g, 3);
    grid.FormShow();
    grid.printer->setCurrentIndex(grid.printer->findText("Office"));
    RecordingPrinters left{{"Laser"}, "Laser"};
    setPrinters(&left);
    preview.printButtonClick();
    grid.printButtonClick();
    const QString said = "印表機已不存在, 請選擇另一部印表機或輸出PDF: Office";
    QCOMPARE(f.dialogs.texts(), (QStringList{said, said}));
    QVERIFY(left.jobs.isEmpty());
    setPrinters(&f.printers);
}

void PreviewFormsTest::refusedPrintNamesPrinterAndCause_data()
{
    QTest::addColumn<PrintStatus>("status");
    QTest::addColumn<QString>("said");
    const QString office = "列印失敗: Office: ";
    QTest::newRow("not accepting") << PrintStatus::NotAccepting << office + "印表機目前不接受列印工作, 沒有印出任何頁.";
    QTest::newRow("spooler down") << PrintStatus::SpoolerDown << office + "系統的列印服務沒有執行, 沒有送出列印工作.";
    QTest::newRow("not allowed") << PrintStatus::NotAllowed << office + "列印服務不允許使用這部印表機, 沒有印出任何頁.";
    QTest::newRow("other cause") << PrintStatus::Failed << office + "列印服務沒有接受列印工作, 沒有印出任何頁.";
}

// A print the system does not take says so on both previews, naming the printer and the cause.
void PreviewFormsTest::refusedPrintNamesPrinterAndCause()
{
    QFETCH(PrintStatus, status);
    QFETCH(QString, said);
    Fixture f;
    f.printers.refusing.insert("Office", status);
    GridPreview shown(3);
    shown.preview.reportPrinter->setCurrentIndex(shown.preview.reportPrinter->findText("Office"));
    shown.preview.printButtonClick();
    TPrintPreviewForm grid;
    grid.SetTitles("公司", "", "");
    grid.PrintGrid(60, 100, &shown.grid, 3);
    grid.FormShow();
    grid.printer->setCurrentIndex(grid.printer->findText("Office"));
    grid.printButtonClick();
    QCOMPARE(f.dialogs.texts(), (QStringList{said, said}));
    QVERIFY(f.printers.jobs.isEmpty());
}

// Both previews print to a queue of a real spooler, their 列印 clicked: refused and with the spooler
// ended they say so naming the printer and send nothing; a stopped printer's queue takes the pages,
// which wait there, and the previews say so naming the printer; taking jobs, the pages print.
void PreviewFormsTest::spoolerRefusalsOnBothPreviews()
{
    PrivateSpooler spooler;
    if (!spooler.installed()) QSKIP("no print spooler on this machine: refusedPrintNamesPrinterAndCause alone");
    QVERIFY2(spooler.running(), qPrintable(spooler.why()));
    Fixture f;
    setPrinters(nullptr); // the system's printers: the spooler's
    ShownPreviews both(3);
    QCOMPARE(both.shown.preview.reportPrinter->currentText(), QString("Office"));
    QCOMPARE(both.grid.printer->currentText(), QString("Office"));
    QVERIFY(spooler.reject());
    both.printBoth();
    const QString refused = "列印失敗: Office: 印表機目前不接受列印工作, 沒有印出任何頁.";
    QCOMPARE(f.dialogs.texts(), (QStringList{refused, refused}));
    QVERIFY(spooler.documents().isEmpty());

    // Paused by its administrator: the queue takes the pages as lp would, and they wait there.
    QVERIFY(spooler.accept() && spooler.stopPrinter());
    both.printBoth();
    const QString waits = "列印工作已送出, 在已停止的印表機佇列中等候, 印表機恢復後才會印出: Office";
    QCOMPARE(f.dialogs.texts().mid(2), (QStringList{waits, waits}));
    QCOMPARE(spooler.waitingJobs(), (QStringList{"Office-1", "Office-2"}));
    QCOMPARE(spooler.documents().size(), 2);
    for (const QString& sent : spooler.documents()) QVERIFY2(pdfText(sent).contains("1103"), qPrintable(sent));

    QVERIFY(spooler.resumePrinter());
    both.printBoth();
    QCOMPARE(f.dialogs.texts().size(), 4);
    QCOMPARE(spooler.documents().size(), 4);
    QTRY_VERIFY(spooler.waitingJobs().isEmpty());

    spooler.end();
    both.printBoth();
    const QString down = "系統的列印服務沒有執行, 沒有送出列印工作.";
    QCOMPARE(f.dialogs.texts().mid(4), (QStringList{"列印失敗: Office: " + down, "列印失敗: Office: " + down}));
    // A preview opened with the service stopped lists no printer: that is the cause it says.
    GridPreview later(3);
    QCOMPARE(later.preview.reportPrinter->count(), 0);
    later.preview.show();
    QTest::mouseClick(later.preview.printButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.texts().mid(6), QStringList{down});
    QCOMPARE(spooler.documents().size(), 4);
}

// With no default printer both previews offer the first printer listed and print on it. A preview
// opened while no printer was listed offers the printers listed since at 列印 and asks to choose one.
void PreviewFormsTest::noDefaultPrinterOffersTheFirst()
{
    PrivateSpooler stopped;
    if (!stopped.installed()) QSKIP("no print spooler on this machine");
    stopped.end();
    Fixture f;
    setPrinters(nullptr);
    ShownPreviews before(3);
    QCOMPARE(before.shown.preview.reportPrinter->count(), 0);
    QCOMPARE(before.grid.printer->count(), 0);

    PrivateSpooler spooler({"Office", "Laser"}, PrivateSpooler::Default::None);
    QVERIFY2(spooler.running(), qPrintable(spooler.why()));
    QCOMPARE(printers().defaultPrinter(), QString());
    ShownPreviews both(3);
    for (QComboBox* list : {both.shown.preview.reportPrinter, both.grid.printer}) {
        QCOMPARE(list->currentText(), QString("Laser")); // listed by name
        QCOMPARE(list->count(), 2);
    }
    both.printBoth();
    QVERIFY(f.dialogs.asked.isEmpty());
    QCOMPARE(spooler.documents().size(), 2);

    before.printBoth();
    const QString choose = "請先選擇印表機, 或輸出PDF.";
    QCOMPARE(f.dialogs.texts(), (QStringList{choose, choose}));
    QCOMPARE(spooler.documents().size(), 2);
    for (QComboBox* list : {before.shown.preview.reportPrinter, before.grid.printer})
        QCOMPARE(list->currentText(), QString("Laser"));
    // The printer chosen, 列印 prints.
    QVERIFY(spooler.stopPrinter("Office"));
    for (QComboBox* list : {before.shown.preview.reportPrinter, before.grid.printer}) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentText(), QString("Office"));
    }
    before.printBoth();
    const QString waits = "列印工作已送出, 在已停止的印表機佇列中等候, 印表機恢復後才會印出: Office";
    QCOMPARE(f.dialogs.texts().mid(2), (QStringList{waits, waits}));
    QCOMPARE(spooler.waitingJobs("Office").size(), 2);
    QCOMPARE(spooler.documents().size(), 4);
}

void PreviewFormsTest::longPdfShowsProgressAndStops()
{
    Fixture f;
    GridPreview shown(3000);
    TPrintPreviewUForm& preview = shown.preview;
    preview.show();
    const int pages = preview.document().pageCount();
    QVERIFY(pages > 50);

    // The whole PDF: the progress shows over the preview from the start and goes to the last page.
    const QString whole = f.dir.filePath("whole.pdf");
    {
        ProgressWatch progress;
        f.files.answers << whole;
        preview.pdfButtonClick();
        QCOMPARE(progress.shown.size(), 1);
        QCOMPARE(progress.text, QStringLiteral("PDF 輸出中..."));
        QCOMPARE(progress.owner, &preview);
        QCOMPARE(progress.maximum, pages);
        QCOMPARE(progress.values.last(), pages);
        QVERIFY(f.dialogs.asked.isEmpty());
        QCOMPARE(pdfPages(whole), pages);
        QCOMPARE(f.desktop.openedFiles(), QStringList{whole});
    }
    QVERIFY(!qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()));

    // Esc while it is written: the file there before stays byte for byte, nothing else is left in
    // the folder, and the preview says so.
    const QByteArray before = readFileBytes(whole);
    {
        ProgressWatch progress;
        progress.onValue = [](QProgressDialog* dialog, int value) {
            if (value > 0 && dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
        };
        f.files.answers << whole;
        f.dialogs.answer(true); // replace it
        preview.pdfButtonClick();
        QCOMPARE(progress.shown.size(), 1);
        QVERIFY(progress.values.last() < pages || progress.values.size() == 2);
    }
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("PDF 輸出已停止, 原有檔案保持不變: ") + whole);
    QCOMPARE(readFileBytes(whole), before);
    QCOMPARE(filesIn(f.dir.path()), QStringList{"whole.pdf"});
    QCOMPARE(f.desktop.openedFiles().size(), 1);

    // The stop button on a new file: no file at all.
    {
        ProgressWatch progress;
        progress.onValue = [](QProgressDialog* dialog, int value) {
            auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("stopButton"));
            if (value > 0 && stop && stop->isVisible()) QTest::mouseClick(stop, Qt::LeftButton);
        };
        f.files.answers << f.dir.filePath("stopped.pdf");
        preview.pdfButtonClick();
        QCOMPARE(progress.shown.size(), 1);
    }
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("PDF 輸出已停止, 沒有寫入檔案: ") + f.dir.filePath("stopped.pdf"));
    QCOMPARE(filesIn(f.dir.path()), QStringList{"whole.pdf"});
    QCOMPARE(f.desktop.openedFiles().size(), 1);

    // A few pages show no progress.
    GridPreview brief(3);
    ProgressWatch none;
    f.files.answers << f.dir.filePath("brief.pdf");
    brief.preview.pdfButtonClick();
    QVERIFY(none.shown.isEmpty());
    QVERIFY(QFile::exists(f.dir.filePath("brief.pdf")));
    preview.close();
}

void PreviewFormsTest::longPrintShowsProgressAndStops()
{
    Fixture f;
    GridPreview shown(3000);
    TPrintPreviewUForm& preview = shown.preview;
    preview.show();
    const int pages = preview.document().pageCount();
    {
        ProgressWatch progress;
        preview.printButtonClick();
        QCOMPARE(progress.shown.size(), 1);
        QCOMPARE(progress.text, QStringLiteral("列印中..."));
        QCOMPARE(progress.values.last(), pages);
    }
    QCOMPARE(f.printers.jobs.size(), 1);
    QCOMPARE(f.printers.jobs[0].pages.size(), pages);
    QVERIFY(f.dialogs.asked.isEmpty());

    // Stopped: the job is withdrawn, and the preview says so.
    {
        ProgressWatch progress;
        progress.onValue = [](QProgressDialog* dialog, int value) {
            if (value > 0 && dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
        };
        preview.printButtonClick();
        QCOMPARE(progress.shown.size(), 1);
    }
    QCOMPARE(f.printers.jobs.size(), 1);
    QCOMPARE(f.dialogs.texts(), QStringList{"列印已停止, 沒有送出到印表機."});
    preview.close();
}

void PreviewFormsTest::pdfFailureNamesFileAndCause_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    // Causes that hold for root too.
    QTest::newRow("folder is a file") << QString("plain.txt/report.pdf") << QString("資料夾不存在");
    QTest::newRow("name too long") << QString(300, QLatin1Char('x')) + ".pdf" << QString("檔案名稱太長");
}

void PreviewFormsTest::pdfFailureNamesFileAndCause()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    Fixture f;
    {
        QFile plain(f.dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("text");
    }
    GridPreview shown(3);
    const QString path = f.dir.filePath(name);
    f.files.answers << path;
    shown.preview.pdfButtonClick();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("PDF 輸出失敗: 無法寫入檔案 %1: %2").arg(path, cause)});
    QCOMPARE(filesIn(f.dir.path()), QStringList{"plain.txt"});
    QVERIFY(f.desktop.openedFiles().isEmpty());
}

void PreviewFormsTest::exportFromPreview()
{
    Fixture f;
    TStringGrid g;
    fillGrid(g, 10);
    TPrintPreviewUForm preview;
    preview.SetHeaders(companyNameText(), "", "三");
    preview.CopyGrid(0, 0, &g, 3); // screens hold their grid by pointer
    preview.FormShow(&preview);
    const QString csv = f.dir.filePath("list.csv");
    f.files.answers << csv;
    f.dialogs.answer(true); // open the file
    preview.exportButtonClick();
    QVERIFY(QFile::exists(csv));
    QCOMPARE(f.dialogs.texts().last(), QString("10資料已成功輸出到, 開啟嗎?\n") + csv);
    QCOMPARE(f.desktop.openedFiles(), QStringList{csv});
    // Asked for as ".xls", written as ".xlsx": the question names the file written.
    f.files.answers << f.dir.filePath("list.xls");
    f.dialogs.answer(false);
    preview.exportButtonClick();
    QVERIFY(QFile::exists(f.dir.filePath("list.xlsx")) && !QFile::exists(f.dir.filePath("list.xls")));
    QCOMPARE(f.dialogs.texts().last(),
             QString("10資料已成功輸出到, 開啟嗎?\n") + QDir::toNativeSeparators(f.dir.filePath("list.xlsx")));
    // The amounts are numbers showing the grid's text; the captions and texts stay texts.
    Workbook book;
    QVERIFY(book.load(f.dir.filePath("list.xlsx")));
    const WorkbookSheet& sheet = book.sheets[0];
    QCOMPARE(sheet.cell(3, 4).type, WorkbookCell::Text); // "借項"
    QCOMPARE(sheet.cell(3, 5).type, WorkbookCell::Number);
    QCOMPARE(sheet.cell(3, 5).number, 1000.0);
    QCOMPARE(sheet.text(3, 5), QString("1,000.00"));
    QCOMPARE(sheet.cell(0, 5).type, WorkbookCell::Text); // "1101" in a text column
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QVERIFY(lines[0].contains("興業有限公司"));
    QVERIFY(lines[1].contains("三"));
    QVERIFY(lines[4].contains("帳戶編號") && !lines[4].contains("oid")); // grid from row 4, id column left out
    // A name of no known kind: the reason is shown, no success question.
    f.files.answers << f.dir.filePath("list.txt");
    const int asked = f.dialogs.asked.size();
    preview.exportButtonClick();
    QCOMPARE(f.dialogs.asked.size(), asked + 1);
    QCOMPARE(f.dialogs.asked.last().kind, ScriptedDialogs::Kind::Info);
    QVERIFY(!QFile::exists(f.dir.filePath("list.txt")));
}

void PreviewFormsTest::drawnSectionsPrintOnePageEach()
{
    Fixture f;
    TPrintPreviewUForm preview;
    PageCanvas& canvas = *preview.GmPreview1;
    canvas.setOrientation(QPageLayout::Portrait);
    for (int v = 1; v <= 3; ++v) {
        preview.NewSection();
        canvas.setUnit(PageUnit::Pixels);
        canvas.setFont(PageDocument::pixelFont("細明體", 16));
        canvas.textOut(40, 150, QString("傳票編號 %1").arg(v));
        TStringGrid lines;
        fillGrid(lines, 2);
        canvas.printTable(40, 200, fromGrid(lines), {});
        preview.AttachGrid(0, 0, &lines, 2);
        preview.attachedGrid = nullptr; // the grid dies with this loop pass
    }
    QVERIFY(preview.showsDrawnPages());
    preview.FormShow();
    QCOMPARE(preview.document().pageCount(), 3);
    QCOMPARE(preview.toPage->text(), QString("3"));
    preview.fromPage->setText("2");
    preview.toPage->setText("2");
    preview.printButtonClick();
    QCOMPARE(f.printers.jobs.size(), 1);
    QCOMPARE(f.printers.jobs[0].pages.size(), 1);
    QCOMPARE(f.printers.jobs[0].pages[0].itemsOf(PageItem::Text)[0]->text, QString("傳票編號 2"));
    f.files.answers << f.dir.filePath("vouchers.pdf");
    preview.pdfButtonClick();
    const QString text = pdfText(f.dir.filePath("vouchers.pdf"));
    QCOMPARE(text.count('\f'), 3);
    QVERIFY(text.indexOf("傳票編號 1") < text.indexOf("傳票編號 3"));

    // Lines drawn beside a handed-over grid, without sections, leave the built-in page in place.
    TStringGrid g;
    fillGrid(g, 2);
    TPrintPreviewUForm report;
    report.GmPreview1->textOut(15, 30, "帳戶: 1101");
    report.CopyGrid(0, 0, g, 3);
    QVERIFY(!report.showsDrawnPages());
    // Nothing is printed before the pages were prepared; the print prepares them for the next one.
    report.printButtonClick();
    QCOMPARE(f.printers.jobs.size(), 1);
    report.printButtonClick();
    QCOMPARE(f.printers.jobs.size(), 2);
    QCOMPARE(f.printers.jobs[1].pages[0].itemsOf(PageItem::Table).size(), 1);
}

void PreviewFormsTest::gridPrinterPartyDocument()
{
    Fixture f;
    TStringGrid g;
    fillGrid(g, 4);
    TPrintPreviewForm form;
    int sum = 0;
    for (int c = 0; c < g.colCount(); ++c) sum += g.colWidth(c);
    form.GmPreview1->setOrientation(sum > 700 ? QPageLayout::Landscape : QPageLayout::Portrait);
    form.SetTitles(companyNameText(), "應付帳", "");
    form.GmPreview1->setFont(g.font());
    const QStringList lines = {"傳票編號: 12      日期: 2024/03/05", "供應商編號: S001   供應商名稱: 大同",
                               "備註: 三月", "摘要: 貨款", "應付帳戶: 2101   總額: 4,000.00"};
    const int ys[] = {150, 170, 190, 210, 250};
    for (int i = 0; i < 5; ++i) form.GmPreview1->textOut(60, ys[i], lines[i]);
    form.PrintGrid(60, 280, &g, 2);
    QCOMPARE(form.lastTextCol, 2);
    form.FormShow();
    QVERIFY(form.exportButton->isVisibleTo(&form));
    QVERIFY(!form.printFooter->isVisibleTo(&form));
    const PageDocument& doc = form.document();
    QCOMPARE(doc.pageCount(), 1);
    const QVector<const PageItem*> texts = doc.page(0).itemsOf(PageItem::Text);
    QCOMPARE(texts.size(), 2 + 5);
    QCOMPARE(texts[0]->text, companyNameText());
    QCOMPARE(texts[0]->rectMm.top(), PageUnits::pxToMm(50));
    QCOMPARE(texts[1]->rectMm.top(), PageUnits::pxToMm(75));
    QCOMPARE(texts[2]->rectMm.topLeft(), QPointF(PageUnits::pxToMm(60), PageUnits::pxToMm(150)));
    QCOMPARE(doc.page(0).itemsOf(PageItem::Line)[0]->lineMm.y1(), PageUnits::pxToMm(100));
    const PageTable& t = firstTable(doc);
    QCOMPARE(t.originMm, QPointF(PageUnits::pxToMm(60), PageUnits::pxToMm(280)));
    QCOMPARE(t.colWidthsMm[0], 0.0);
    QVERIFY(t.rows[1][2].align & Qt::AlignLeft);
    QVERIFY(t.rows[1][3].align & Qt::AlignRight);
    QCOMPARE(g.colWidth(0), 1); // the screen's grid keeps its identity column
    // On paper: a PDF of the page, and the printer.
    const QString pdf = f.dir.filePath("doc.pdf");
    QVERIFY(PageRenderer::writePdf(doc, pdf));
    const QString text = pdfText(pdf);
    for (const QString& s :
         {companyNameText(), QString("應付帳"), QString("供應商名稱: 大同"), QString("第4行"), QString("1,000.00")})
        QVERIFY2(text.contains(s), qPrintable(s));
    form.printButtonClick();
    QCOMPARE(f.printers.jobs.size(), 1);
    QCOMPARE(f.printers.jobs[0].printer, QString("Laser"));

    // With the footer made visible the check box shows, checked, and switches the date off and on.
    form.GmPreview1->setFooterVisible(true);
    form.FormShow();
    QVERIFY(form.printFooter->isVisibleTo(&form) && form.printFooter->isChecked());
    QVERIFY(form.document().footer().text.contains("{DATE}"));
    form.printFooter->click();
    QCOMPARE(form.document().footer().text, QString("總 {NUMPAGES} 頁   第 {PAGE} 頁"));
    QVERIFY(PageRenderer::writePdf(form.document(), pdf));
    QVERIFY(pdfText(pdf).simplified().contains("總 1 頁 第 1 頁"));
    form.printFooter->click();
    QVERIFY(form.document().footer().text.contains("列印日期: {DATE} {TIME}"));
}

void PreviewFormsTest::gridPrinterNavigationAndZoom()
{
    Fixture f;
    TStringGrid g;
    fillGrid(g, 100);
    TPrintPreviewForm form;
    form.SetTitles("公司", "", "");
    form.PrintGrid(60, 100, &g, 3);
    form.FormShow();
    const int pages = form.document().pageCount();
    QVERIFY(pages >= 3);
    QCOMPARE(form.statusText(0), QString("總: %1").arg(pages));
    QCOMPARE(form.toPage->text(), QString::number(pages));
    QCOMPARE(form.currentPage(), 1);
    QVERIFY(!form.uFirst->isEnabled() && !form.uPrevious->isEnabled());
    QVERIFY(form.uNext->isEnabled() && form.uLast->isEnabled());
    form.uNextClick();
    QCOMPARE(form.currentPage(), 2);
    QCOMPARE(form.statusText(1), QString("頁: 2"));
    QVERIFY(form.uFirst->isEnabled() && form.uNext->isEnabled());
    form.uLastClick();
    QCOMPARE(form.currentPage(), pages);
    QVERIFY(!form.uNext->isEnabled() && !form.uLast->isEnabled() && form.uPrevious->isEnabled());

    // Typed page numbers (Enter in fromPage).
    auto typePage = [&](const QString& n) {
        form.fromPage->setText(n);
        QChar enter(13);
        form.fromPageKeyPress(enter);
        QCOMPARE(enter, QChar());
    };
    typePage("0");
    QCOMPARE(f.dialogs.texts().last(), QString("頁數不能少過零."));
    typePage(QString::number(pages + 1));
    QCOMPARE(f.dialogs.texts().last(), QString("頁數不能太過總頁數."));
    typePage("abc");
    QCOMPARE(f.dialogs.asked.size(), 2);
    typePage("2");
    QCOMPARE(form.currentPage(), 2);
    QCOMPARE(form.statusText(1), QString("第 2"));
    // Current page only.
    form.printCurrentButtonClick();
    QCOMPARE(f.printers.jobs.size(), 1);
    QCOMPARE(f.printers.jobs[0].firstPage, 2);
    QCOMPARE(f.printers.jobs[0].lastPage, 2);
    // Zoom: out from 80 stops at 10.
    form.zoomInClick();
    QCOMPARE(form.zoom(), 90);
    for (int i = 0; i < 12; ++i) form.zoomOutClick();
    QCOMPARE(form.zoom(), 10);

    // No printer installed: printing says so, and the pages still go to a PDF file.
    RecordingPrinters none;
    setPrinters(&none);
    TPrintPreviewForm alone;
    alone.SetTitles("公司", "", "");
    alone.PrintGrid(60, 100, &g, 3);
    alone.FormShow();
    QCOMPARE(alone.printer->count(), 0);
    alone.printButtonClick();
    QCOMPARE(f.dialogs.texts().last(), QString("沒有可用的印表機, 請選擇印表機或輸出PDF."));
    f.files.answers << f.dir.filePath("grid.pdf");
    alone.pdfButtonClick();
    QCOMPARE(pdfText(f.dir.filePath("grid.pdf")).count('\f'), pages);
    QCOMPARE(f.desktop.openedFiles(), QStringList{f.dir.filePath("grid.pdf")});
    setPrinters(&f.printers);
}

void PreviewFormsTest::gridPrinterPaper()
{
    Fixture f;
    TPrintPreviewForm form;
    QCOMPARE(form.pageSize->currentText(), QString("A4"));
    QVERIFY(form.pageHeight->isReadOnly());
    form.SetTitles("公司", "", "");
    form.pageSize->setCurrentText("Letter");
    QCOMPARE(form.pageHeight->text(), QString("279.4"));
    QCOMPARE(form.pageWidth->text(), QString("215.9"));
    QCOMPARE(form.document().page(0).itemsOf(PageItem::Text)[0]->rectMm.width(), 215.9); // laid out again
    form.pageSize->setCurrentText("Legal");
    QCOMPARE(form.pageHeight->text(), QString("355.6"));
    // Custom: the typed size applies; a size that is no size gets a message and changes nothing.
    form.pageHeight->setText("150");
    form.pageWidth->setText("100");
    form.pageSize->setCurrentText("自定");
    QVERIFY(!form.pageHeight->isReadOnly());
    QCOMPARE(form.GmPreview1->setup().pageSizeMm(), QSizeF(100, 150));
    form.pageWidth->setText("abc");
    QChar enter(13);
    form.pageHeightKeyPress(enter);
    QCOMPARE(f.dialogs.texts(), QStringList{"紙張尺寸不正確."});
    form.pageWidth->setText("-5");
    enter = QChar(13);
    form.pageHeightKeyPress(enter);
    QCOMPARE(f.dialogs.texts().size(), 2);
    QCOMPARE(form.GmPreview1->setup().pageSizeMm(), QSizeF(100, 150));
    form.pageWidth->setText("120");
    enter = QChar(13);
    form.pageHeightKeyPress(enter);
    QCOMPARE(form.GmPreview1->setup().pageSizeMm(), QSizeF(120, 150));
    // A custom 210 x 297 prints on A4 paper.
    form.pageHeight->setText("297");
    form.pageWidth->setText("210");
    enter = QChar(13);
    form.pageHeightKeyPress(enter);
    form.printButtonClick();
    QCOMPARE(f.printers.jobs.size(), 1);
    QCOMPARE(f.printers.jobs[0].setup.pageSizeMm(), QSizeF(210, 297));
}

void PreviewFormsTest::gridPrinterPaperIsStored()
{
    Fixture f;
    QVERIFY(db.open("Shop", f.dir.filePath("Shop.tav")));
    {
        TPrintPreviewForm form;
        form.pageSize->setCurrentText("Letter");
        form.show();
        form.close();
    }
    {
        dbCursor<PrintPreviewSetup> cur;
        QCOMPARE(cur.select(), 1);
        QCOMPARE(int(cur.first()->pageSize), 6);
        QCOMPARE(cur.get()->pageHeight, 279.4);
    }
    {
        TPrintPreviewForm form; // restored
        QCOMPARE(form.pageSize->currentText(), QString("Letter"));
        QCOMPARE(form.GmPreview1->setup().pageWidthMm(), 215.9);
        form.pageHeight->setText("200");
        form.pageWidth->setText("100");
        form.pageSize->setCurrentText("自定");
        form.show();
        form.close();
    }
    {
        TPrintPreviewForm hidden; // never shown: keeps nothing
        hidden.pageSize->setCurrentText("A3");
    }
    {
        dbCursor<PrintPreviewSetup> cur;
        QCOMPARE(cur.select(), 1); // still one row
        QCOMPARE(int(cur.first()->pageSize), 8);
        TPrintPreviewForm form;
        QCOMPARE(form.GmPreview1->setup().pageSizeMm(), QSizeF(100, 200));
    }
    db.close();
}

void PreviewFormsTest::gridPrinterExport()
{
    Fixture f;
    TStringGrid g;
    fillGrid(g, 10);
    TPrintPreviewForm form;
    form.exportButtonClick();
    QCOMPARE(f.dialogs.texts(), QStringList{"無法使用這功能."});
    form.SetTitles("公司", "應收帳", "");
    form.PrintGrid(60, 280, &g, 2);
    const QString csv = f.dir.filePath("doc.csv");
    f.files.answers << csv;
    f.dialogs.answer(false);
    form.exportButtonClick();
    QCOMPARE(f.dialogs.texts().last(), QString("10 個資料已成功輸出到") + QDir::toNativeSeparators(csv));
    QVERIFY(f.desktop.opened.isEmpty());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QVERIFY(lines[0].contains("公司") && lines[1].contains("應收帳"));
    QVERIFY(lines[4].startsWith("\"帳戶編號\"") || lines[4].startsWith("帳戶編號"));
    // Replacing refused: the old file stays.
    f.files.answers << csv;
    f.dialogs.answer(false);
    const qint64 size = QFileInfo(csv).size();
    g.setCell(3, 1, QString(200, QChar('x')));
    form.exportButtonClick();
    QCOMPARE(QFileInfo(csv).size(), size);
}

void PreviewFormsTest::listPrintSetup()
{
    Fixture f;
    setDataFolder(f.dir.path());
    TGLListPrintForm form;
    form.lastTextCol = 2;
    fillGrid(*form.grid, 3, {80, 120, 300, 100, 100});
    form.grid->setFixedRows(1);
    // Texts after the last text column end 5 px before the right edge; others start 1 px in.
    QCOMPARE(form.textPosition(3, QRect(100, 20, 100, 20), QSize(40, 12)), QPoint(155, 24));
    QCOMPARE(form.textPosition(2, QRect(100, 20, 100, 21), QSize(40, 12)), QPoint(101, 24));
    form.grid->setColWidth(1, 150); // dragged by the user

    TPrintPreviewUForm* seen = nullptr;
    QString h1, h2;
    QVector<double> widths;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<TPrintPreviewUForm*>(QApplication::activeModalWidget());
        if (!seen) return;
        h1 = seen->header1;
        h2 = seen->header2;
        widths = firstTable(seen->document()).colWidthsMm;
        seen->close();
    });
    form.printActionExecute();
    QVERIFY(seen);
    QCOMPARE(h1, QString("興業有限公司"));
    QCOMPARE(h2, QString("總帳列表列印闊度設定"));
    QCOMPARE(widths.size(), 5);
    QCOMPARE(widths[1], PageUnits::pxToMm(150));
    QCOMPARE(form.grid->fixedRows(), 1);
    // No help page: nothing opens, nothing is said.
    form.helpActionExecute();
    QVERIFY(f.desktop.opened.isEmpty());
    QVERIFY(f.dialogs.asked.isEmpty());
    QDir(f.dir.path()).mkpath("help");
    QFile help(f.dir.filePath("help/listing.htm"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    form.helpActionExecute();
    QCOMPARE(f.desktop.openedFiles().size(), 1);
}

QTEST_MAIN(PreviewFormsTest)
#include "tst_PreviewForms.moc"
