/*
 * Collects what a screen wants printed (header lines, a table or grid, hand-drawn pages, or a
 * template filled from the screen's controls) and turns it into one page document, m_doc, which is
 * shown, printed and saved as PDF. Callers fill in the data first; showing the form runs FormShow,
 * which loads the template when reportName is set, and preparePages then picks the source of the
 * pages. Printing and a new print type go through FormShow again, so the pages follow the current
 * state of an attached grid. Designing a template replaces m_report, and the next preparation
 * renders the new layout.
 */
#include "output/TPrintPreviewUForm.h"

#include "output/ControlKinds.h"
#include "output/GridReport.h"
#include "output/TReportDesignerForm.h"
#include "output/TemplateScreens.h"
#include "output/PrintRoads.h"
#include "platform/PagePreviewWidget.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "shell/Services.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPrintPreviewUForm::TPrintPreviewUForm(QWidget* owner) : TSForm(owner), m_report(ReportTemplate::builtIn())
{
    setObjectName(QStringLiteral("PrintPreviewUForm"));
    setWindowTitle(QStringLiteral("列印報表"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setMaximised();

    // Each key and default text registered here is given again where the message is shown, so a
    // change of wording has to be made in both places.
    MessageText(printPreviewUKeys::CannotUse, QStringLiteral("無法使用這功能."));
    MessageText(printPreviewUKeys::FileExists, QStringLiteral("檔案存在, 取代它嗎?"));
    MessageText(printPreviewUKeys::Exported, QStringLiteral("資料已成功輸出到, 開啟嗎?"));
    PrintRoads::registerMessages(*this);
    MessageText(printPreviewUKeys::TemplateError, QStringLiteral("報表格式檔無法讀取, 改用預設格式列印:"));
    MessageText(printPreviewUKeys::TemplateDesignError,
                QStringLiteral("報表格式檔無法讀取, 不能設計; 檔案維持原狀, 修正或移除它後才可重新設計:"));
    MessageText(printPreviewUKeys::TemplateFolder, QStringLiteral("無法建立報表格式資料夾:"));
    MessageText(printPreviewUKeys::TemplateSave, QStringLiteral("報表格式檔無法儲存:"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(81);
    auto* top = new QHBoxLayout(Panel3);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, Panel3);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label8 = label("Label8", QStringLiteral("印表機 "));
    reportPrinter = new QComboBox(Panel3);
    reportPrinter->setObjectName(QStringLiteral("reportPrinter"));
    reportPrinter->setEditable(false);
    // 345 pixels where the screen has room; narrower, down to a short name, where it has not, so
    // that the buttons at the end of the row stay on a 1024-pixel screen.
    reportPrinter->setMinimumWidth(150);
    reportPrinter->setMaximumWidth(345);
    reportPrinter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Label8->setBuddy(reportPrinter);
    Label1 = label("Label1", QStringLiteral("頁數由:"));
    fromPage = new TALEdit(Panel3);
    fromPage->setObjectName(QStringLiteral("fromPage"));
    fromPage->setText(QStringLiteral("1"));
    fromPage->setFixedWidth(60);
    Label2 = label("Label2", QStringLiteral("至"));
    toPage = new TALEdit(Panel3);
    toPage->setObjectName(QStringLiteral("toPage"));
    toPage->setText(QStringLiteral("1"));
    toPage->setFixedWidth(60);
    printTypeLabel = label("printTypeLabel", QStringLiteral("列印格式:"));
    printType = new QComboBox(Panel3);
    printType->setObjectName(QStringLiteral("printType"));
    printType->addItems(
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    printType->setCurrentIndex(0);
    // The printer list has stretch 100 against 1 for the empty space after the row, so it takes
    // nearly all the spare width until it reaches its maximum of 345.
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, reportPrinter, Label1, fromPage, Label2, toPage,
                                                      printTypeLabel, printType})
        top->addWidget(w, w == reportPrinter ? 100 : 0);
    top->addStretch(1);

    Panel1 = new QWidget(Panel3);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto button = [this, buttons](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    exportButton = button("exportButton", QStringLiteral("輸出"), QString());
    pdfButton = button("pdfButton", QStringLiteral("PDF"), QStringLiteral("輸出PDF"));
    printButton = button("printButton", QStringLiteral("列印"), QStringLiteral("列印報表"));
    CloseBtn = button("CloseBtn", QStringLiteral("關閉 Esc"), QStringLiteral("退出"));
    top->addWidget(Panel1);
    layout->addWidget(Panel3);

    frxPreview1 = new PagePreviewWidget(this);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    // The preview widget keeps the address of m_doc. Later preparations assign new pages to the
    // same member and need only call refresh().
    frxPreview1->setDocument(&m_doc);
    layout->addWidget(frxPreview1, 1);

    // The canvas gets no parent here, so the destructor deletes it. Its orientation and footer are
    // also used by the built-in page, even when nothing is drawn on it.
    GmPreview1 = new PageCanvas;
    PageSetup s;
    s.marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
    GmPreview1->setSetup(s);
    PageFooter footer;
    footer.text = QStringLiteral("總 {NUMPAGES} 頁   第 {PAGE} 頁");
    footer.font = PageDocument::pixelFont(QStringLiteral("細明體"), 13);
    footer.color = Qt::gray;
    GmPreview1->setFooter(footer);

    addKeyAction(QStringLiteral("YesAction"), QStringLiteral("是 F4"), QKeySequence(Qt::Key_F4));
    addKeyAction(QStringLiteral("NoAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                 [this] { NoActionExecute(); });
    frAction = addKeyAction(QStringLiteral("frAction"), QStringLiteral("frAction"),
                            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), [this] { frActionExecute(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportButtonClick(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { pdfButtonClick(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printButtonClick(printButton); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { NoActionExecute(); });
    // Connected after the items are added and the first one is chosen; earlier, filling the list
    // would already run FormShow on a half-built form.
    connect(printType, &QComboBox::currentIndexChanged, this, [this](int) { printTypeChange(); });

    PrintRoads::fillPrinters(*reportPrinter);
    // Hidden until FormShow finds a table or an attached grid.
    exportButton->setVisible(false);
}

TPrintPreviewUForm::~TPrintPreviewUForm()
{
    // Members are destroyed before the base class deletes the child widgets, so the preview widget
    // outlives m_doc for a moment. Clearing its pointer first keeps it from referring to a
    // destroyed document.
    frxPreview1->setDocument(nullptr);
    delete GmPreview1;
}

void TPrintPreviewUForm::SetHeaders(const QString& h1, const QString& h2, const QString& h3)
{
    header1 = h1;
    header2 = h2;
    header3 = h3;
}

void TPrintPreviewUForm::SetTable(const ReportTable& table)
{
    // A grid attached earlier is dropped; otherwise the next readAttachedGrid() would overwrite
    // the table given here.
    attachedGrid = nullptr;
    m_table = table;
    m_hasTable = true;
}

// Converts a grid using the current lastTextCol, dateColumns and rowNameColumns, so these must be
// set before the call. A first column narrower than 5 is set to width 0 in the result only; the
// grid itself is left alone.
ReportTable TPrintPreviewUForm::tableOf(const TStringGrid& grid) const
{
    ReportTable t = fromGrid(grid);
    t.setLastTextCol(lastTextCol);
    for (int c : dateColumns) t.setDate(c);
    if (rowNameColumns > 0) t.setRowNameColumns(rowNameColumns);
    if (t.colCount() > 0 && t.colWidth(0) < 5) t.setColWidth(0, 0);
    return t;
}

void TPrintPreviewUForm::readAttachedGrid()
{
    if (attachedGrid) m_table = tableOf(*attachedGrid);
}

void TPrintPreviewUForm::CopyGrid(int, int, const TStringGrid& grid, int last)
{
    // Set before tableOf(), which reads it. With -1 the last column counts as text: a grid of 6
    // columns gives 5.
    lastTextCol = last == -1 ? grid.colCount() - 1 : last;
    SetTable(tableOf(grid));
}

void TPrintPreviewUForm::CopyGrid(int x, int y, const TStringGrid* grid, int last)
{
    // A null grid changes nothing, and a table handed over earlier stays in use.
    if (grid) CopyGrid(x, y, *grid, last);
}

void TPrintPreviewUForm::AttachGrid(int, int, TStringGrid* grid, int last)
{
    attachedGrid = grid;
    // A null grid only detaches the former one; the table read from it and m_hasTable remain.
    if (!grid) return;
    lastTextCol = last == -1 ? grid->colCount() - 1 : last;
    if (grid->colCount() > 0 && grid->colWidth(0) < 5) {
        // A header view does not let a section become smaller than its minimum size, so the
        // minimum has to go to 0 before the width can.
        grid->horizontalHeader()->setMinimumSectionSize(0);
        grid->setColWidth(0, 0);
    }
    m_hasTable = true;
    // Read at once so that table() is filled before the preview is shown; preparePages() and the
    // export read the grid again later.
    readAttachedGrid();
}

void TPrintPreviewUForm::NewSection()
{
    m_sections = true;
    GmPreview1->newSection();
}

bool TPrintPreviewUForm::showsDrawnPages() const { return !GmPreview1->isEmpty() && (m_sections || !m_hasTable); }

void TPrintPreviewUForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    FormShow();
}

// Chooses the source in a fixed order: drawn pages first, then the template, then the built-in
// page. The attached grid is read again on the last two roads, so cells edited since the last
// preparation are picked up.
void TPrintPreviewUForm::preparePages()
{
    if (showsDrawnPages()) {
        m_doc = GmPreview1->document();
    } else if (m_useTemplate) {
        // A grid-road page designed in this preview turns to landscape for a wide table, as the
        // built-in page does; a template of a screen keeps its own orientation.
        readAttachedGrid();
        // The page object refers into m_report, so the landscape setting made below stays in the
        // report for later preparations too, until m_report is replaced.
        TemplateObject page = m_report.page1();
        if (reportName.isEmpty() && (m_hasTable || attachedGrid) && !page.isNull() &&
            GridReportLayout::landscapeFor(m_table)) {
            PageSetup setup = page.pageSetup();
            if (setup.orientation != QPageLayout::Landscape) {
                setup.orientation = QPageLayout::Landscape;
                page.setPageSetup(setup);
            }
        }
        m_doc = TemplateRenderer::render(m_report, templateData());
    } else {
        readAttachedGrid();
        // Without a table an empty one is passed, which leaves a page made from the header lines.
        m_doc = GridReportLayout::build(header1, header2, header3, m_hasTable ? m_table : ReportTable(),
                                        GmPreview1->orientation() == QPageLayout::Landscape, GmPreview1->footer());
    }
    frxPreview1->refresh();
    m_prepared = true;
}

// The order matters: the template must be loaded before the pages are rendered, and the page count
// is known only afterwards. toPage is overwritten on each run, so a typed end page is lost after
// printing, while fromPage keeps its value.
void TPrintPreviewUForm::FormShow(QObject*)
{
    exportButton->setVisible(m_hasTable || attachedGrid != nullptr);
    if (!reportName.isEmpty()) loadTemplate();
    preparePages();
    toPage->setText(QString::number(m_doc.pageCount()));
}

void TPrintPreviewUForm::printTypeChange()
{
    // FormShow can open a message about an unreadable template; the flag and the disabled list
    // keep a second change of type from starting another preparation inside the first.
    if (m_preparing) return;
    m_preparing = true;
    printType->setEnabled(false);
    FormShow();
    printType->setEnabled(true);
    m_preparing = false;
}

void TPrintPreviewUForm::printButtonClick(QObject* sender)
{
    // The bar-code text goes into a real bar code only.
    TemplateObject barCode = m_report.find(QStringLiteral("barcode"));
    // The second name is tried only when no object has the first. If the first exists but is not a
    // bar code, nothing is set.
    if (barCode.isNull()) barCode = m_report.find(QStringLiteral("BarCode1"));
    if (barCode.kind() == TemplateKind::BarCode) barCode.setText(QStringLiteral("Text"), barCodeText);
    if (m_prepared) PrintRoads::print(*this, m_doc, *reportPrinter, fromPage->text(), toPage->text());
    FormShow();
    // The form's own button passes itself and must not open the preview again. Any other sender
    // gets the modal preview, but only while the form is not visible yet.
    if (sender && sender != printButton && !isVisible()) exec();
}

void TPrintPreviewUForm::pdfButtonClick()
{
    // Pages already prepared are saved as they are; they are made here only when the document is
    // still empty, for instance when the form was never shown.
    if (m_doc.pageCount() == 0) preparePages();
    PrintRoads::savePdf(*this, m_doc, printPreviewUKeys::FileExists, QStringLiteral("檔案存在, 取代它嗎?"));
}

void TPrintPreviewUForm::exportButtonClick()
{
    if (!m_hasTable) {
        showInfo(MessageText(printPreviewUKeys::CannotUse, QStringLiteral("無法使用這功能.")), this);
        return;
    }
    // The export takes the cells as they are now, not as they were when the pages were prepared.
    readAttachedGrid();
    PrintRoads::GridExportRoad road;
    road.filter = QStringLiteral("Excel File (*.xls);;Comma 分隔檔案 (*.csv)");
    road.fileExistsKey = printPreviewUKeys::FileExists;
    road.fileExistsText = QStringLiteral("檔案存在, 取代它嗎?");
    road.headers = QStringList{header1, header2, header3};
    if (exportsHiddenColumns) road.hiddenColWidth = -1;
    // The message names no file: the file written follows on a line of its own.
    road.question = [this](int rows, const QString& path) {
        return QString::number(rows) +
               MessageText(printPreviewUKeys::Exported, QStringLiteral("資料已成功輸出到, 開啟嗎?")) +
               QLatin1Char('\n') + QDir::toNativeSeparators(path);
    };
    PrintRoads::exportTable(*this, m_table, road);
}

void TPrintPreviewUForm::NoActionExecute() { close(); }

// ---------------------------------------------------------------------------------------- templates

QString TPrintPreviewUForm::templateFileName() const
{
    // Depends on reportName and the chosen print type, so the same screen can have a separate file
    // for each type. DesignTemplate relies on this when it sets reportName for a moment.
    return TemplateScreens::templatePath(reportName, printType->currentIndex());
}

void TPrintPreviewUForm::templateMessage(const QString& key, const QString& text, const QString& path,
                                         const QString& reason)
{
    showInfo(MessageText(key, text) + QStringLiteral("\n") + QDir::toNativeSeparators(path) + QStringLiteral("\n") +
                 reason,
             this);
}

// Reads into a local report first, so a failed read leaves m_report as it was. This runs on each
// FormShow with a reportName, which is why an edited file takes effect at the next preparation.
void TPrintPreviewUForm::loadTemplate()
{
    const QString path = templateFileName();
    if (QFileInfo::exists(path)) {
        ReportTemplate loaded;
        QString reason;
        if (TemplateFile::read(path, loaded, &reason)) {
            m_report = loaded;
            m_useTemplate = true;
            return;
        }
        // FormShow runs again after each print and change of type; remembering the path limits the
        // message to once per file for this preview.
        if (!m_reported.contains(path)) {
            m_reported << path;
            templateMessage(printPreviewUKeys::TemplateError, QStringLiteral("報表格式檔無法讀取, 改用預設格式列印:"),
                            path, reason);
        }
    }
    // No usable file: the page is generated from the screen once; later it keeps what it showed.
    if (!m_useTemplate && callingForm) AddControls(callingForm, 0, 50, true);
    // Set even when there is no calling form to generate from; the page then comes from the report
    // m_report already holds, at first the built-in one.
    m_useTemplate = true;
}

TemplateData TPrintPreviewUForm::templateData() const
{
    TemplateData d;
    d.header1 = header1;
    d.header2 = header2;
    d.header3 = header3;
    if (attachedGrid || m_hasTable) {
        d.hasGrid = true;
        // An attached grid is converted afresh and wins over the stored table.
        d.grid = attachedGrid ? tableOf(*attachedGrid) : m_table;
    }
    if (callingForm) {
        // The two functions below are handed out with the data and may be called later. The
        // QPointer turns null if the screen is destroyed, and they then return no value or an
        // empty picture instead of touching a dead form.
        const QPointer<TSForm> form = callingForm;
        d.field = [form](const QString& name) -> std::optional<QString> {
            if (!form) return std::nullopt;
            return ControlKinds::fieldValue(*form, name);
        };
        d.picture = [form](const QString& name) { return form ? ControlKinds::picture(*form, name) : QImage(); };
    }
    return d;
}

void TPrintPreviewUForm::AddControls(QWidget* container, double x, double y, bool byComponents)
{
    if (!container) return;
    ControlKinds::generateLayout(m_report, *container, x, y, byComponents);
    // From here on preparePages() takes the template road, unless drawn pages are shown.
    m_useTemplate = true;
}

void TPrintPreviewUForm::AddControl(QWidget* control, double x, double y)
{
    if (!control) return;
    ControlKinds::generateControl(m_report, *control, x, y);
    m_useTemplate = true;
}

// Runs in four steps: collect the fields to offer, make sure the folder exists, create the file if
// there is none, then read it back and open the designer. A failure in the folder, write or read
// step shows a message and returns, leaving m_report unchanged; grid and form have been taken over
// by then.
void TPrintPreviewUForm::DesignTemplate(const QString& name, TStringGrid* grid, TSForm* form)
{
    attachedGrid = grid;
    const bool hasTable = grid || m_hasTable;
    const ReportTable table = grid ? tableOf(*grid) : m_table;
    // Fields are collected by the first design only; a later call with another grid or form keeps
    // the first list. A grid of 3 columns offers Column0, Column1 and Column2.
    if (hasTable && !designFieldsAdded)
        for (int c = 0; c < table.colCount(); ++c) m_designFields << QStringLiteral("Column%1").arg(c);
    callingForm = form;
    if (form && !designFieldsAdded)
        for (const QString& f : ControlKinds::fieldNames(*form))
            if (!m_designFields.contains(f)) m_designFields << f;
    designFieldsAdded = true;

    const QString folder = dataFolderPath(QStringLiteral("fr"));
    // mkpath alone is not relied on: the path must also turn out to be a folder. The reason shown
    // tells a file of the same name from a folder that could not be made.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        const QString reason =
            QFileInfo(folder).exists() ? QStringLiteral("同名的檔案已存在") : QStringLiteral("無法建立資料夾");
        templateMessage(printPreviewUKeys::TemplateFolder, QStringLiteral("無法建立報表格式資料夾:"), folder, reason);
        return;
    }
    // templateFileName() reads the member, so the name is swapped in for this one call and put
    // back, leaving the preview's own reportName unchanged.
    const QString saved = reportName;
    reportName = name;
    const QString path = templateFileName();
    reportName = saved;
    QString reason;
    if (!QFileInfo::exists(path)) {
        // The first design starts from the page as it stands: the built-in or the generated page.
        ReportTemplate first = m_report;
        TemplateObject page = first.page1();
        // Only a page that would otherwise be printed by the built-in layout is turned here, so
        // that the first template has the same orientation as the page the user saw.
        if (!m_useTemplate && name.isEmpty() && hasTable && !page.isNull() && GridReportLayout::landscapeFor(table)) {
            PageSetup setup = page.pageSetup();
            setup.orientation = QPageLayout::Landscape;
            page.setPageSetup(setup);
        }
        if (!TemplateFile::write(path, first, &reason)) {
            templateMessage(printPreviewUKeys::TemplateSave, QStringLiteral("報表格式檔無法儲存:"), path, reason);
            return;
        }
    }
    ReportTemplate loaded;
    if (!TemplateFile::read(path, loaded, &reason)) {
        // A file the designer cannot read is never written over: the user mends or removes it.
        templateMessage(printPreviewUKeys::TemplateDesignError,
                        QStringLiteral("報表格式檔無法讀取, 不能設計; 檔案維持原狀, 修正或移除它後才可重新設計:"), path,
                        reason);
        return;
    }
    TReportDesignerForm designer(this, path, loaded, m_designFields);
    designer.exec();
    // The preview goes on with the template as the file now holds it.
    if (designer.wasSaved()) TemplateFile::read(path, loaded, nullptr);
    m_report = loaded;
    m_useTemplate = true;
}

void TPrintPreviewUForm::frActionExecute()
{
    DesignTemplate(reportName, attachedGrid, callingForm);
    // Loads the template again when reportName is set and prepares the pages, so the new design
    // shows at once.
    FormShow(this);
}
