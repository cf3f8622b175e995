#include "output/TPrintPreviewUForm.h"

#include "output/GridReport.h"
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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPrintPreviewUForm::TPrintPreviewUForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("PrintPreviewUForm"));
    setWindowTitle(QStringLiteral("列印報表"));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    setMaximised();

    MessageText(QStringLiteral("CANNOT_USE"), QStringLiteral("無法使用這功能."));
    MessageText(QStringLiteral("FILE_EIST"), QStringLiteral("檔案存在, 取代它嗎?"));
    MessageText(QStringLiteral("EXPORT"), QStringLiteral("資料已成功輸出到, 開啟嗎?"));
    PrintRoads::registerMessages(*this);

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
    printType->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4")});
    printType->setCurrentIndex(0);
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
    frxPreview1->setDocument(&m_doc);
    layout->addWidget(frxPreview1, 1);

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
    connect(exportButton, &QPushButton::clicked, this, [this] { exportButtonClick(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { pdfButtonClick(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printButtonClick(printButton); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { NoActionExecute(); });
    connect(printType, &QComboBox::currentIndexChanged, this, [this](int) { printTypeChange(); });

    PrintRoads::fillPrinters(*reportPrinter, false);
    exportButton->setVisible(false);
}

TPrintPreviewUForm::~TPrintPreviewUForm()
{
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
    attachedGrid = nullptr;
    m_table = table;
    m_hasTable = true;
}

ReportTable TPrintPreviewUForm::tableOf(const TStringGrid& grid) const
{
    ReportTable t = fromGrid(grid);
    t.setLastTextCol(lastTextCol);
    if (t.colCount() > 0 && t.colWidth(0) < 5) t.setColWidth(0, 0);
    return t;
}

void TPrintPreviewUForm::readAttachedGrid()
{
    if (attachedGrid) m_table = tableOf(*attachedGrid);
}

void TPrintPreviewUForm::CopyGrid(int, int, const TStringGrid& grid, int last)
{
    lastTextCol = last == -1 ? grid.colCount() - 1 : last;
    SetTable(tableOf(grid));
}

void TPrintPreviewUForm::CopyGrid(int x, int y, const TStringGrid* grid, int last)
{
    if (grid) CopyGrid(x, y, *grid, last);
}

void TPrintPreviewUForm::AttachGrid(int, int, TStringGrid* grid, int last)
{
    attachedGrid = grid;
    if (!grid) return;
    lastTextCol = last == -1 ? grid->colCount() - 1 : last;
    if (grid->colCount() > 0 && grid->colWidth(0) < 5) {
        grid->horizontalHeader()->setMinimumSectionSize(0);
        grid->setColWidth(0, 0);
    }
    m_hasTable = true;
    readAttachedGrid();
}

void TPrintPreviewUForm::NewSection()
{
    m_sections = true;
    GmPreview1->newSection();
}

bool TPrintPreviewUForm::showsDrawnPages() const
{
    return !GmPreview1->isEmpty() && (m_sections || !m_hasTable);
}

void TPrintPreviewUForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    FormShow();
}

void TPrintPreviewUForm::preparePages()
{
    if (showsDrawnPages()) {
        m_doc = GmPreview1->document();
    } else {
        readAttachedGrid();
        m_doc = GridReportLayout::build(header1, header2, header3, m_hasTable ? m_table : ReportTable(),
                                        GmPreview1->orientation() == QPageLayout::Landscape, GmPreview1->footer());
    }
    frxPreview1->refresh();
    m_prepared = true;
}

void TPrintPreviewUForm::FormShow(QObject*)
{
    exportButton->setVisible(m_hasTable);
    preparePages();
    toPage->setText(QString::number(m_doc.pageCount()));
}

void TPrintPreviewUForm::printTypeChange()
{
    if (m_preparing) return;
    m_preparing = true;
    printType->setEnabled(false);
    FormShow();
    printType->setEnabled(true);
    m_preparing = false;
}

void TPrintPreviewUForm::printButtonClick(QObject* sender)
{
    if (m_prepared)
        PrintRoads::print(*this, m_doc, reportPrinter->currentText(), fromPage->text(), toPage->text());
    FormShow();
    if (sender && sender != printButton && !isVisible()) exec();
}

void TPrintPreviewUForm::pdfButtonClick()
{
    if (m_doc.pageCount() == 0) preparePages();
    PrintRoads::savePdf(*this, m_doc, QStringLiteral("FILE_EIST"), QStringLiteral("檔案存在, 取代它嗎?"));
}

void TPrintPreviewUForm::exportButtonClick()
{
    if (!m_hasTable) {
        showInfo(MessageText(QStringLiteral("CANNOT_USE"), QStringLiteral("無法使用這功能.")), this);
        return;
    }
    readAttachedGrid();
    // The preview's export writes every cell as text.
    ReportTable plain = m_table;
    plain.setLastTextCol(-1);
    PrintRoads::GridExportRoad road;
    road.filter = QStringLiteral("Excel File (*.xls);;Comma 分隔檔案 (*.csv)");
    road.fileExistsKey = QStringLiteral("FILE_EIST");
    road.fileExistsText = QStringLiteral("檔案存在, 取代它嗎?");
    road.headers = QStringList{header1, header2, header3};
    road.question = [this](int rows, const QString&) {
        return QString::number(rows) + MessageText(QStringLiteral("EXPORT"), QStringLiteral("資料已成功輸出到, 開啟嗎?"));
    };
    PrintRoads::exportTable(*this, plain, road);
}

void TPrintPreviewUForm::NoActionExecute()
{
    close();
}
