/*
 * Shows a paged canvas in a preview and sends its pages to a printer or PDF file, or the table
 * behind them to an export file. The constructor builds the controls and canvas and restores the
 * stored paper; callers then draw titles and a table, and showing the form runs FormShow to
 * refresh the view and page count. Paper changes pass through applyPaper, which alters the canvas
 * setup and, once the form is visible, runs FormShow again. The last printed table is kept for the
 * export, and the first call of done stores the paper.
 */
#include "output/TPrintPreviewForm.h"

#include "output/GridReport.h"
#include "output/PrintRoads.h"
#include "platform/PagePreviewWidget.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Failures.h"
#include "shell/Fonts.h"
#include "shell/Services.h"
#include "store/Store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// The position in this list is what PrintPreviewSetup stores as pageSize (0 is A3, 1 is A4), so
// reordering or inserting names would change the meaning of saved rows.
const QStringList paperNames = {"A3", "A4", "A5", "A6", "B5", "C5", "Letter", "Legal"};
// The combo index just after the eight names, which take 0 to 7. It must grow with paperNames,
// because the custom entry is added last.
constexpr int customPaper = 8; // "自定"
const char* const paperSizeText = "紙張尺寸不正確.";

QString mmText(double mm) { return QString::number(qRound(mm * 10) / 10.0, 'g', 6); }
} // namespace

TPrintPreviewForm::TPrintPreviewForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("PrintPreviewForm"));
    setWindowTitle(QStringLiteral("列印報表"));
    setFont(screenFont(QStringLiteral("新細明體"), 20));
    setPreferredSize(QSize(1280, 738));

    MessageText(printPreviewKeys::Page, QStringLiteral("頁: "));
    MessageText(printPreviewKeys::Total, QStringLiteral("總 "));
    MessageText(printPreviewKeys::PageBelowOne, QStringLiteral("頁數不能少過零."));
    MessageText(printPreviewKeys::PageOver, QStringLiteral("頁數不能太過總頁數."));
    MessageText(printPreviewKeys::CannotUse, QStringLiteral("無法使用這功能."));
    MessageText(printPreviewKeys::FileExists, QStringLiteral("檔案存在, 取代它嗎?"));
    MessageText(printPreviewKeys::Exported, QStringLiteral(" 個資料已成功輸出到"));
    MessageText(printPreviewKeys::PaperSize, QString::fromUtf8(paperSizeText));
    PrintRoads::registerMessages(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(126);
    auto* top = new QHBoxLayout(Panel3);
    // Three rows beside the print buttons, so that the bar fits a 1024-pixel screen: the pages
    // shown, the printer and its pages, the paper.
    auto* controls = new QVBoxLayout;
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    controls->addLayout(row1);
    controls->addLayout(row2);
    controls->addLayout(row3);
    top->addLayout(controls, 1);

    // Each helper appends to the layout it is given, so the order of the calls below is the order
    // on screen from left to right.
    auto button = [](QWidget* parent, QBoxLayout* into, const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Enter is used in the page and paper boxes to apply a value; an auto-default button would
        // be pressed by it as well.
        b->setAutoDefault(false);
        into->addWidget(b);
        return b;
    };
    auto label = [this](QBoxLayout* into, const QString& text) {
        auto* l = new QLabel(text, Panel3);
        into->addWidget(l);
        return l;
    };
    auto edit = [this](QBoxLayout* into, const char* name, const QString& text) {
        auto* e = new TALEdit(Panel3);
        e->setObjectName(QString::fromLatin1(name));
        e->setText(text);
        e->setFixedWidth(60);
        into->addWidget(e);
        return e;
    };
    uFirst = button(Panel3, row1, "uFirst", QStringLiteral("最前"), QStringLiteral("最前一頁"));
    uPrevious = button(Panel3, row1, "uPrevious", QStringLiteral("前頁"), QStringLiteral("前一頁"));
    uNext = button(Panel3, row1, "uNext", QStringLiteral("後頁"), QStringLiteral("後一頁"));
    uLast = button(Panel3, row1, "uLast", QStringLiteral("最後"), QStringLiteral("最後一頁"));
    // Nothing can be browsed yet; updatePageButtons enables them according to the page count once
    // the form is shown.
    for (QPushButton* b : {uFirst, uPrevious, uNext, uLast}) b->setEnabled(false);
    zoomIn = button(Panel3, row1, "zoomIn", QStringLiteral("放大"), QString());
    zoomOut = button(Panel3, row1, "zoomOut", QStringLiteral("縮小"), QString());
    printCurrentButton = button(Panel3, row1, "printCurrentButton", QStringLiteral("列印此頁"), QString());
    row1->addStretch(1);

    label(row2, QStringLiteral("列印機 "));
    printer = new QComboBox(Panel3);
    printer->setObjectName(QStringLiteral("printer"));
    printer->setMinimumWidth(160);
    row2->addWidget(printer);
    label(row2, QStringLiteral("頁數由 "));
    fromPage = edit(row2, "fromPage", QStringLiteral("1"));
    label(row2, QStringLiteral("至 "));
    toPage = edit(row2, "toPage", QStringLiteral("1"));
    printFooter = new QCheckBox(QStringLiteral("列印日期"), Panel3);
    printFooter->setObjectName(QStringLiteral("printFooter"));
    row2->addWidget(printFooter);
    row2->addStretch(1);

    label(row3, QStringLiteral("紙張 "));
    pageSize = new QComboBox(Panel3);
    pageSize->setObjectName(QStringLiteral("pageSize"));
    pageSize->addItems(paperNames);
    pageSize->addItem(QStringLiteral("自定"));
    row3->addWidget(pageSize);
    label(row3, QStringLiteral("高度 "));
    pageHeight = edit(row3, "pageHeight", QStringLiteral("297"));
    label(row3, QStringLiteral("(mm)"));
    label(row3, QStringLiteral("寬度 "));
    pageWidth = edit(row3, "pageWidth", QStringLiteral("210"));
    label(row3, QStringLiteral("(mm)"));
    // The boxes start locked because a named paper dictates its own size; applyPaper unlocks them
    // for the custom entry.
    setBoxesEditable(false);
    row3->addStretch(1);

    Panel1 = new QWidget(Panel3);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* right = new QHBoxLayout(Panel1);
    printButton = button(Panel1, right, "printButton", QStringLiteral("列印"), QString());
    // The larger font has to be set before the widths are fixed below, as each button is measured
    // in its own font. A caption of 40 px gives a 64 px button, one of 20 px the minimum of 56.
    printButton->setFont(screenFont(QStringLiteral("新細明體"), 22));
    exportButton = button(Panel1, right, "exportButton", QStringLiteral("輸出"), QString());
    pdfButton = button(Panel1, right, "pdfButton", QStringLiteral("PDF"), QStringLiteral("輸出PDF"));
    Button1 = button(Panel1, right, "Button1", QStringLiteral("關閉 Esc"), QString());
    // Buttons as wide as their captions.
    for (QPushButton* b : Panel3->findChildren<QPushButton*>())
        b->setFixedWidth(std::max(56, QFontMetrics(b->font()).horizontalAdvance(b->text()) + 24));
    top->addWidget(Panel1);
    layout->addWidget(Panel3);

    previewView = new PagePreviewWidget(this);
    previewView->setObjectName(QStringLiteral("GmPreview1"));
    previewView->setZoom(80);
    previewView->setZoomStep(10);
    layout->addWidget(previewView, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The loop variable is a reference to the pointer, so this fills m_panels itself. Panel 0
    // shows the page total, panel 1 the current page.
    for (QLabel*& panel : m_panels) {
        panel = new QLabel(StatusBar1);
        panel->setFixedWidth(100);
        StatusBar1->addWidget(panel);
    }
    layout->addWidget(StatusBar1);

    // The canvas has no parent to delete it; the destructor does.
    GmPreview1 = new PageCanvas;
    GmPreview1->setMarginsMm(QMarginsF(5, 5, 5, 5));
    GmPreview1->setUnit(PageUnit::Pixels);
    GmPreview1->setFont(screenFont(QStringLiteral("新細明體"), 13));
    previewView->setDocument(&GmPreview1->document());
    // The same text stands in printFooterClick, which puts it back when the date is switched on
    // again, so the two must be changed together.
    footerText = QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁  列印日期: {DATE} {TIME}");
    PageFooter footer;
    footer.text = footerText;
    footer.font = PageDocument::pixelFont(QStringLiteral("新細明體"), 13);
    footer.color = Qt::black;
    GmPreview1->setFooter(footer);

    QAction* no = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                               [this] { NoActionExecute(); });
    addKeyAction(QStringLiteral("YesAction"), QStringLiteral("是 F4"), QKeySequence(Qt::Key_F4));
    bindButton(Button1, no);
    connect(uFirst, &QPushButton::clicked, this, [this] { uFirstClick(); });
    connect(uPrevious, &QPushButton::clicked, this, [this] { uPreviousClick(); });
    connect(uNext, &QPushButton::clicked, this, [this] { uNextClick(); });
    connect(uLast, &QPushButton::clicked, this, [this] { uLastClick(); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { zoomInClick(); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { zoomOutClick(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printButtonClick(); });
    connect(printCurrentButton, &QPushButton::clicked, this, [this] { printCurrentButtonClick(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportButtonClick(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { pdfButtonClick(); });
    connect(printFooter, &QCheckBox::clicked, this, [this] { printFooterClick(); });
    fromPage->setOnKeyPress([this](TALEdit*, QChar& key) { fromPageKeyPress(key); });
    pageHeight->setOnKeyPress([this](TALEdit*, QChar& key) { pageHeightKeyPress(key); });
    // Height and width share one handler because a custom size is applied from both boxes
    // together.
    pageWidth->setOnKeyPress([this](TALEdit*, QChar& key) { pageHeightKeyPress(key); });

    PrintRoads::fillPrinters(*printer);
    lastTextCol = -1;
    // The combo's signal is connected only after this and loadSetup, so setting the index here
    // does not run pageSizeChange. Connecting earlier would apply the paper as if the user had
    // chosen it.
    pageSize->setCurrentIndex(1); // A4, shown without applying
    loadSetup();
    connect(pageSize, &QComboBox::currentIndexChanged, this, [this](int) { pageSizeChange(); });
}

// The view is a child widget and is deleted later, by the base class. It is detached from the
// document first, so that it does not keep a pointer into the deleted canvas.
TPrintPreviewForm::~TPrintPreviewForm()
{
    previewView->setDocument(nullptr);
    delete GmPreview1;
}

// Restores the paper stored by FormClose. A closed database, no row, an index outside 0 to 8 or a
// database exception before the index is set all leave the A4 chosen in the constructor.
void TPrintPreviewForm::loadSetup()
{
    if (!db.isOpen()) return;
    try {
        dbCursor<PrintPreviewSetup> cur;
        if (cur.select() <= 0 || !cur.first()) return;
        const PrintPreviewSetup row = *cur.get();
        if (row.pageSize < 0 || row.pageSize > customPaper) return;
        pageSize->setCurrentIndex(row.pageSize);
        // The boxes are filled before applyPaper runs because a custom paper is read from them.
        // For a named paper they are overwritten with that paper's own size.
        pageHeight->setText(mmText(row.pageHeight));
        pageWidth->setText(mmText(row.pageWidth));
        // Passing false keeps a stored custom size that fails the check from raising a message
        // while the form is being built.
        applyPaper(false);
    } catch (const dbException&) {
        // A paper that cannot be read leaves the default A4.
    }
}

void TPrintPreviewForm::setBoxesEditable(bool on)
{
    for (TALEdit* e : {pageHeight, pageWidth}) {
        e->setReadOnly(!on);
        e->setColor(on ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
    }
}

// Brings the canvas setup and the size boxes into line with the chosen paper. For the custom entry
// the boxes decide; for a named paper the setup does, and the boxes only display it. paperMm is
// kept unturned, so a landscape page entered as height 210 and width 297 is stored as 210 by 297.
void TPrintPreviewForm::applyPaper(bool fromUser)
{
    PageSetup s = GmPreview1->setup();
    const int item = pageSize->currentIndex();
    if (item == customPaper) {
        setBoxesEditable(true);
        const std::optional<double> h = tryTextToFloat(pageHeight->text().trimmed());
        const std::optional<double> w = tryTextToFloat(pageWidth->text().trimmed());
        // The check takes width first although the boxes are read height first. A text that is no
        // number or a refused size leaves the canvas as it was, with the boxes open for
        // correction.
        if (!h || !w || !PageSetup::validCustomSize(*w, *h)) {
            if (fromUser) showInfo(MessageText(printPreviewKeys::PaperSize, QString::fromUtf8(paperSizeText)), this);
            return;
        }
        // The boxes give the page as it lies.
        s.paperMm = s.orientation == QPageLayout::Landscape ? QSizeF(*h, *w) : QSizeF(*w, *h);
        GmPreview1->setSetup(s);
    } else {
        // An empty selection (-1) or a name setPaper does not accept changes nothing.
        if (item < 0 || !s.setPaper(paperNames.value(item))) return;
        GmPreview1->setSetup(s);
        pageHeight->setText(mmText(s.pageHeightMm()));
        pageWidth->setText(mmText(s.pageWidthMm()));
        setBoxesEditable(false);
    }
    // A visible form needs its page count and page range taken afresh, which also returns it to
    // page 1. Before the first show this is skipped, since showEvent runs FormShow anyway.
    if (isVisible()) FormShow();
}

// The block is drawn at once on the canvas, in the font family of printButton. The three lines are
// also kept, since exportButtonClick passes them on as headers.
void TPrintPreviewForm::SetTitles(const QString& t, const QString& sub, const QString& sub2)
{
    setMaximised();
    title = t;
    subtitle = sub;
    subtitle2 = sub2;
    GridPrinterTitles::draw(*GmPreview1, printButton->font().family(), t, sub, sub2);
}

// A later call replaces the table kept for the export, though the earlier one has already been
// drawn on the pages.
void TPrintPreviewForm::PrintTable(int x, int y, const ReportTable& table)
{
    m_table = table;
    m_hasTable = true;
    PageCanvas::TableOptions options;
    options.bottomGapMm = 5.0;
    options.continueTopMm = 15.0;
    // x and y are pixels, so the canvas is switched to that unit for the call and then put back,
    // leaving the caller's own later drawing unaffected.
    const PageUnit unit = GmPreview1->unit();
    GmPreview1->setUnit(PageUnit::Pixels);
    GmPreview1->printTable(x, y, table, options);
    GmPreview1->setUnit(unit);
}

// Here -1 stands for the last column: a grid of 6 columns gets lastTextCol 5, so no column counts
// as a figure. A null grid prints nothing and leaves any kept table in place.
void TPrintPreviewForm::PrintGrid(int x, int y, TStringGrid* grid, int last)
{
    if (!grid) return;
    lastTextCol = last == -1 ? grid->colCount() - 1 : last;
    ReportTable table = fromGrid(*grid);
    table.setLastTextCol(lastTextCol);
    PrintTable(x, y, table);
}

void TPrintPreviewForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    FormShow();
}

// Runs at each show and after each paper change made while visible. With 7 pages it sets the total
// and the end of the print range to 7, overwriting a range end the user typed; fromPage is left
// alone.
void TPrintPreviewForm::FormShow()
{
    previewView->refresh();
    const int count = GmPreview1->pageCount();
    m_panels[0]->setText(QStringLiteral("總: ") + QString::number(count));
    toPage->setText(QString::number(count));
    uFirstClick();
    // Pages drawn without a table have nothing to export, so the button is hidden.
    exportButton->setVisible(m_hasTable);
    printFooter->setVisible(GmPreview1->footerVisible());
    // Setting the box from code does not emit clicked, so printFooterClick does not run and the
    // footer text stays as it is.
    printFooter->setChecked(GmPreview1->footerVisible());
}

int TPrintPreviewForm::currentPage() const { return previewView->currentPageNumber(); }
int TPrintPreviewForm::zoom() const { return previewView->zoom(); }
// The index is forced into 0 to 1, so asking for panel 5 gives the text of panel 1.
QString TPrintPreviewForm::statusText(int panel) const { return m_panels[qBound(0, panel, 1)]->text(); }

// On page 1 of 3 only the next and last buttons are enabled; with a single page, or none, all four
// are disabled.
void TPrintPreviewForm::updatePageButtons()
{
    const int page = previewView->currentPageNumber();
    const int count = previewView->pageCount();
    uFirst->setEnabled(page > 1);
    uPrevious->setEnabled(page > 1);
    uNext->setEnabled(page < count);
    uLast->setEnabled(page < count);
}

// The number is read back from the view, not from the request, so the status shows the page the
// view is really on. It must therefore be called after goToPage.
void TPrintPreviewForm::showPage(const QString& prefix)
{
    m_panels[1]->setText(prefix + QString::number(previewView->currentPageNumber()));
}

void TPrintPreviewForm::uFirstClick()
{
    previewView->goToPage(1);
    updatePageButtons();
    showPage(QStringLiteral("頁: "));
}

// The button is disabled on page 1, so a click does not ask for page 0. The view has to move
// first, because the buttons and the status are then worked out from its new page.
void TPrintPreviewForm::uPreviousClick()
{
    previewView->goToPage(previewView->currentPageNumber() - 1);
    updatePageButtons();
    showPage(QStringLiteral("頁: "));
}

void TPrintPreviewForm::uNextClick()
{
    previewView->goToPage(previewView->currentPageNumber() + 1);
    updatePageButtons();
    showPage(QStringLiteral("頁: "));
}

void TPrintPreviewForm::uLastClick()
{
    previewView->goToPage(previewView->pageCount());
    updatePageButtons();
    showPage(QStringLiteral("頁: "));
}

void TPrintPreviewForm::zoomInClick() { previewView->setZoom(previewView->zoom() + previewView->zoomStep()); }

void TPrintPreviewForm::zoomOutClick()
{
    // Zooming out stops once the zoom is no larger than one step: with the step of 10 it goes from
    // 80 down to 10 and stays there, never reaching 0.
    if (previewView->zoom() > previewView->zoomStep())
        previewView->setZoom(previewView->zoom() - previewView->zoomStep());
}

// Acts on Enter (character 13) only; other keys pass through untouched. In a document of 5 pages,
// 0 and 6 each bring a message and 3 is shown, while text that is no whole number is ignored
// silently.
void TPrintPreviewForm::fromPageKeyPress(QChar& key)
{
    if (key != QChar(13)) return;
    // Clearing the key tells the edit box that Enter has been dealt with.
    key = QChar();
    const std::optional<int> n = tryTextToInt(fromPage->text().trimmed());
    if (n) {
        if (*n <= 0)
            showInfo(MessageText(printPreviewKeys::PageBelowOne, QStringLiteral("頁數不能少過零.")), this);
        else if (*n > previewView->pageCount())
            showInfo(MessageText(printPreviewKeys::PageOver, QStringLiteral("頁數不能太過總頁數.")), this);
        else {
            previewView->goToPage(*n);
            showPage(QStringLiteral("第 "));
        }
    }
    // The content is selected in every case, so the next number typed replaces the old one.
    fromPage->selectAll();
    fromPage->setFocus();
}

// Passing true makes an unusable custom size report itself, since the user has just chosen it.
void TPrintPreviewForm::pageSizeChange() { applyPaper(true); }

void TPrintPreviewForm::pageHeightKeyPress(QChar& key)
{
    if (key != QChar(13)) return;
    key = QChar();
    // For a named paper the boxes are read-only and there is nothing to apply; Enter is still
    // consumed.
    if (pageSize->currentIndex() == customPaper) applyPaper(true);
}

// A page measuring 297 high and 210 wide is given the A4 name before printing, so a custom size
// typed with those numbers prints as A4. Landscape A4, 210 high, does not match and keeps its
// setup.
void TPrintPreviewForm::printButtonClick()
{
    const PageSetup s = GmPreview1->setup();
    if (amountsEqual(s.pageHeightMm(), 297) && amountsEqual(s.pageWidthMm(), 210)) {
        PageSetup a4 = s;
        a4.setPaper(QStringLiteral("A4"));
        GmPreview1->setSetup(a4);
    }
    PrintRoads::print(*this, GmPreview1->document(), *printer, fromPage->text(), toPage->text());
}

// The current page serves as both ends of the range, so page 3 goes out as "3" to "3" and the
// range boxes are neither read nor changed.
void TPrintPreviewForm::printCurrentButtonClick()
{
    const QString page = QString::number(previewView->currentPageNumber());
    PrintRoads::print(*this, GmPreview1->document(), *printer, page, page);
}

// This works from the drawn pages, so unlike the export it needs no table.
void TPrintPreviewForm::pdfButtonClick()
{
    PrintRoads::savePdf(*this, GmPreview1->document(), printPreviewKeys::FileExists,
                        QStringLiteral("檔案存在, 取代它嗎?"));
}

// Connected to clicked, so it follows the user's clicks and not the setChecked call in FormShow.
// The pages stay as drawn; only the footer text changes, and the refresh makes the view show it.
void TPrintPreviewForm::printFooterClick()
{
    footerText = printFooter->isChecked() ? QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁  列印日期: {DATE} {TIME}")
                                          : QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁");
    GmPreview1->setFooterText(footerText);
    previewView->refresh();
}

void TPrintPreviewForm::exportButtonClick()
{
    // The button is hidden without a table, but this method is public and can be called directly,
    // so the check is repeated here.
    if (!m_hasTable) {
        showInfo(MessageText(printPreviewKeys::CannotUse, QStringLiteral("無法使用這功能.")), this);
        return;
    }
    PrintRoads::GridExportRoad road;
    road.filter = QStringLiteral("Excel File (*.xls);;Comma 分隔檔案 (*.csv);;HTML (*.htm);;DOC (*.doc)");
    road.fileExistsKey = printPreviewKeys::FileExists;
    road.fileExistsText = QStringLiteral("檔案存在, 取代它嗎?");
    // These are empty strings when SetTitles was not called.
    road.headers = QStringList{title, subtitle, subtitle2};
    // Builds the text from the row count and the path: 12 rows give "12 個資料已成功輸出到" followed by the
    // path with the platform's separators.
    road.question = [this](int rows, const QString& path) {
        return QString::number(rows) + MessageText(printPreviewKeys::Exported, QStringLiteral(" 個資料已成功輸出到")) +
               QDir::toNativeSeparators(path);
    };
    PrintRoads::exportTable(*this, m_table, road);
}

void TPrintPreviewForm::NoActionExecute() { close(); }

// Replaces the stored paper by removing the first row found and inserting a new one. A box that
// holds no amount is stored as 0, which does no harm to a named paper, as loadSetup restores that
// from its index alone.
void TPrintPreviewForm::FormClose()
{
    if (!db.isOpen()) return;
    // A setup that cannot be stored is rolled back whole: never the old row removed without the new one.
    guard([&] {
        dbCursor<PrintPreviewSetup> cur(dbCursorForUpdate);
        if (cur.select() > 0 && cur.first()) cur.remove();
        PrintPreviewSetup row;
        // The combo reports -1 when nothing is selected; that is stored as 0, the first paper,
        // because loadSetup rejects negative values.
        row.pageSize = int1(qMax(0, pageSize->currentIndex()));
        row.pageHeight = tryAmountTextToNumber(pageHeight->text()).value_or(0);
        row.pageWidth = tryAmountTextToNumber(pageWidth->text()).value_or(0);
        insert(row);
    });
}

// The flag lets only the first call store the paper, so ending the dialog twice does not rewrite
// the row. Storing comes before the base class finishes the dialog, while the controls still hold
// the user's choice.
void TPrintPreviewForm::done(int r)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    TSForm::done(r);
}
