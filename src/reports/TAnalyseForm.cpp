#include "reports/ReportFrame.h"
#include "reports/TAnalyseForm.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include "ledger/accounts/AccountTabs.h"
#include "output/ControlKinds.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TemplateScreens.h"
#include "platform/PageCanvas.h"
#include "platform/StringGrid.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::ChartAnalysis;
using lumora::LedgerBalances;

namespace {
const QString copiedText =
    QStringLiteral("圖表已成功複製, 你可以用其他系統的 [貼上] 功能把以上圖表貼上在其他系統, 例如 MS Word 或 Excel.");
}

TChartImage::TChartImage(QWidget* parent) : QLabel(parent)
{
    // Known to templates from the first one made on.
    static const bool known = [] {
        ControlKinds::addPictureControl(QStringLiteral("TChartImage"),
                                        [](const QWidget& w) { return static_cast<const TChartImage&>(w).picture(); });
        return true;
    }();
    Q_UNUSED(known);
}

void TChartImage::setPicture(const QImage& picture)
{
    m_picture = picture;
    setPixmap(QPixmap::fromImage(picture));
}

TAnalyseForm::TAnalyseForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("AnalyseForm"));
    setWindowTitle(QStringLiteral("圖表分析"));
    setMaximised();
    setFont(screenFont(QStringLiteral("細明體"), 16));
    MessageText(analyseKeys::AccountCodeCaption, QStringLiteral("帳戶編號"));
    MessageText(analyseKeys::AccountNameCaption, QStringLiteral("帳戶名稱"));
    MessageText(analyseKeys::TitleFrom, QStringLiteral("由"));
    MessageText(analyseKeys::NoData, QStringLiteral("沒有資料."));
    MessageText(analyseKeys::Copied, copiedText);

    accPageControl = new AccountTabs(this);
    accPageControl->setObjectName(QStringLiteral("accPageControl"));
    accPageControl->setColumns({MessageText(analyseKeys::AccountCodeCaption, QStringLiteral("帳戶編號")),
                                MessageText(analyseKeys::AccountNameCaption, QStringLiteral("帳戶名稱"))},
                               {80, 300});
    accPageControl->setTabSize(30);
    connect(accPageControl, &AccountTabs::accountDoubleClicked, this, [this] { queryButtonClick(); });

    Chart1 = new QChart;
    Chart1->legend()->hide();
    QFont titleFont = screenFont(QStringLiteral("細明體"), 16);
    titleFont.setBold(true);
    Chart1->setTitleFont(titleFont);
    Chart1->setTitleBrush(Qt::blue);
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, QColor(128, 255, 128));
    Chart1->setBackgroundBrush(background);
    Chart1->setTitle(QStringLiteral("圖表分析<br>選擇帳戶, 然後按[查詢]鈕制."));
    chartView = new QChartView(Chart1, this);
    chartView->setObjectName(QStringLiteral("Chart1"));
    chartView->setRenderHint(QPainter::Antialiasing);

    fromDate = new DateField(this);
    fromDate->setObjectName(QStringLiteral("fromDate"));
    toDate = new DateField(this);
    toDate->setObjectName(QStringLiteral("toDate"));
    year = new QRadioButton(QStringLiteral("年"), this);
    year->setObjectName(QStringLiteral("year"));
    month = new QRadioButton(QStringLiteral("月"), this);
    month->setObjectName(QStringLiteral("month"));
    day = new QRadioButton(QStringLiteral("日"), this);
    day->setObjectName(QStringLiteral("day"));
    periodShow = new QCheckBox(QStringLiteral("時段總值"), this);
    periodShow->setObjectName(QStringLiteral("periodShow"));
    periodShow->setChecked(true);
    accShow = new QCheckBox(QStringLiteral("累積總值"), this);
    accShow->setObjectName(QStringLiteral("accShow"));
    auto button = [this](const char* name, const QString& caption) {
        return lumora::reportFrame::namedButton(this, name, caption);
    };
    queryButton = button("queryButton", QStringLiteral("帳戶查詢"));
    catQueryButton = button("catQueryButton", QStringLiteral("科目查詢"));
    profitButton = button("profitButton", QStringLiteral("查詢毛利"));
    bsAnalyseButton = button("bsAnalyseButton", QStringLiteral("資產負債分析"));
    plAnalyseButton = button("plAnalyseButton", QStringLiteral("損益分析"));
    copyButton = button("copyButton", QStringLiteral("複製"));
    copyButton->setEnabled(false);
    printButton = button("printButton", QString());
    BitBtn1 = button("BitBtn1", QString());
    helpButton = button("helpButton", QString());
    reportTitle = new QLineEdit(this);
    reportTitle->setObjectName(QStringLiteral("reportTitle"));
    reportTitle->setReadOnly(true);
    Image1 = new TChartImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();

    const auto actions = lumora::reportFrame::frameActions(
        this, printButton, BitBtn1, helpButton, QStringLiteral("analysis"), [this] { printActionExecute(); });
    printAction = actions.print;
    printAction->setEnabled(false);
    closeAction = actions.close;
    frAction = addKeyAction(QStringLiteral("frAction"), QString(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F),
                            [this] { frActionExecute(); });
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(catQueryButton, &QPushButton::clicked, this, [this] { catQueryButtonClick(); });
    connect(profitButton, &QPushButton::clicked, this, [this] { profitButtonClick(); });
    connect(bsAnalyseButton, &QPushButton::clicked, this, [this] { bsAnalyseButtonClick(); });
    connect(plAnalyseButton, &QPushButton::clicked, this, [this] { plAnalyseButtonClick(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { copyButtonClick(); });
    connect(year, &QRadioButton::clicked, this, [this] { yearClick(); });
    connect(month, &QRadioButton::clicked, this, [this] { monthClick(); });
    connect(day, &QRadioButton::clicked, this, [this] { dayClick(); });

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("分析時段由 "), this));
    dates->addWidget(fromDate);
    dates->addWidget(new QLabel(QStringLiteral("至 "), this));
    dates->addWidget(toDate);
    dates->addWidget(new QLabel(QStringLiteral("時期:"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{year, month, day, periodShow, accShow}) dates->addWidget(w);
    dates->addStretch();
    auto* analyses = new QHBoxLayout;
    for (QPushButton* b : {queryButton, catQueryButton, profitButton, bsAnalyseButton, plAnalyseButton})
        analyses->addWidget(b);
    analyses->addWidget(reportTitle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {copyButton, printButton, helpButton, BitBtn1}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(accPageControl, 1);
    layout->addLayout(dates);
    layout->addLayout(analyses);
    layout->addWidget(chartView, 2);
    layout->addLayout(buttons);

    toDate->setDateTime(QDateTime(Clock::current().today(), QTime(23, 59, 59, 999)));
    fromDate->setDateTime(QDateTime(Clock::current().today(), QTime(0, 0)));
    year->setChecked(true);
    yearClick();
}

void TAnalyseForm::FillAccountTabs()
{
    guard([this] { accPageControl->FillAccountTabs(); });
}

TStringGrid* TAnalyseForm::ActiveAccountGrid() const { return accPageControl->ActiveAccountGrid(); }

QString TAnalyseForm::ActiveTypeName() const { return AccountTabs::categoryName(accPageControl->currentIndex()); }

LedgerBalances::Period TAnalyseForm::period() const
{
    return month->isChecked() ? LedgerBalances::Period::Month
           : day->isChecked() ? LedgerBalances::Period::Day
                              : LedgerBalances::Period::Year;
}

void TAnalyseForm::analyse(ChartAnalysis::Mode mode)
{
    guard([this, mode] {
        ChartAnalysis::Request r;
        r.mode = mode;
        QString name;
        if (mode == ChartAnalysis::Account || mode == ChartAnalysis::Type) {
            const int index = accPageControl->currentIndex();
            if (index < 0 || index > 7) return;
            r.type = index + 1;
            name = ActiveTypeName();
        }
        if (mode == ChartAnalysis::Account) {
            TStringGrid* grid = ActiveAccountGrid();
            r.code = grid ? AccountTabs::selectedCode(grid) : 0;
            if (!r.code) return; // a tab without accounts, or no account row chosen
            name = grid->cell(1, grid->row());
        }
        if (!fromDate->checkDate() || !toDate->checkDate()) return;
        r.from = tavixTDateTime(fromDate->dateTime());
        r.to = tavixTDateTime(toDate->dateTime());
        r.period = period();
        Chart1->setTitle(MessageText(analyseKeys::TitleFrom, QStringLiteral("由")) + r.from.asShortDateText() +
                         QStringLiteral("至") + r.to.asShortDateText());
        Chart1->removeAllSeries();
        for (QAbstractAxis* axis : Chart1->axes()) Chart1->removeAxis(axis);
        bars.clear();
        line.clear();
        const std::vector<lumora::ChartPoint> points = ChartAnalysis::run(r);
        db.commit();
        if (points.empty()) {
            printAction->setEnabled(false);
            copyButton->setEnabled(false);
            showInfo(MessageText(analyseKeys::NoData, QStringLiteral("沒有資料.")), this);
            return;
        }
        copyButton->setEnabled(true);
        printAction->setEnabled(true);
        reportTitle->setText(ChartAnalysis::heading(mode, r.period, name));
        for (const lumora::ChartPoint& p : points) {
            if (periodShow->isChecked()) bars.append({QString::number(p.key), p.periodTotal});
            if (accShow->isChecked()) line.append({QString::number(p.key), p.runningTotal});
        }
        // A single running point without period totals shows as a bar.
        if (line.size() == 1 && !periodShow->isChecked()) {
            bars = line;
            line.clear();
        }

        const QList<QColor> palette = {
            Qt::red,      Qt::green,       Qt::yellow,        Qt::blue,      Qt::white,
            Qt::gray,     Qt::magenta,     QColor(128, 0, 0), Qt::darkGreen, QColor(128, 128, 0),
            Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan,      Qt::lightGray, Qt::cyan};
        // One place on the axis per period, bars and line points alike. The axis merges equal names,
        // and two periods may share a label (May of two years): a label seen already gets zero-width
        // spaces after it, so it reads the same and keeps its own place.
        QStringList categories;
        for (const auto& p : bars.isEmpty() ? line : bars) {
            QString label = p.first;
            while (categories.contains(label)) label += QChar(0x200B);
            categories << label;
        }
        // The places are named before a series is attached: an empty axis takes names of its own
        // ("1", "2", ...) from the first series attached to it.
        auto* axisX = new QBarCategoryAxis;
        axisX->append(categories);
        auto* axisY = new QValueAxis;
        Chart1->addAxis(axisX, Qt::AlignBottom);
        Chart1->addAxis(axisY, Qt::AlignLeft);
        double low = 0, high = 0;
        if (!bars.isEmpty()) {
            auto* series = new QBarSeries;
            series->setObjectName(QStringLiteral("Series1"));
            // One set per bar, so each bar takes the palette colour of its key.
            for (int i = 0; i < bars.size(); ++i) {
                auto* set = new QBarSet(bars[i].first);
                for (int j = 0; j < bars.size(); ++j) *set << (i == j ? bars[i].second : 0.0);
                set->setColor(palette[bars[i].first.toInt() % palette.size()]);
                set->setLabelColor(Qt::black); // above the bar, on the chart's pale background
                series->append(set);
                low = qMin(low, bars[i].second);
                high = qMax(high, bars[i].second);
            }
            series->setBarWidth(0.9);
            series->setLabelsVisible(true);
            series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
            Chart1->addSeries(series);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        }
        if (!line.isEmpty()) {
            auto* series = new QLineSeries;
            series->setObjectName(QStringLiteral("Series2"));
            series->setColor(Qt::green);
            for (int i = 0; i < line.size(); ++i) {
                series->append(i, line[i].second);
                low = qMin(low, line[i].second);
                high = qMax(high, line[i].second);
            }
            series->setPointLabelsVisible(true);
            series->setPointLabelsColor(Qt::black);
            series->setPointLabelsFormat(QStringLiteral("@yPoint"));
            series->setPointsVisible(true);
            Chart1->addSeries(series);
            if (bars.isEmpty()) series->attachAxis(axisX);
            series->attachAxis(axisY);
        }
        axisY->setRange(low - (high - low) * 0.1, high + (high - low) * 0.1 + (high == low ? 1 : 0));
    });
}

void TAnalyseForm::queryButtonClick() { analyse(ChartAnalysis::Account); }
void TAnalyseForm::catQueryButtonClick() { analyse(ChartAnalysis::Type); }
void TAnalyseForm::profitButtonClick() { analyse(ChartAnalysis::GrossProfit); }
void TAnalyseForm::bsAnalyseButtonClick() { analyse(ChartAnalysis::BalanceSheet); }
void TAnalyseForm::plAnalyseButtonClick() { analyse(ChartAnalysis::ProfitLoss); }

void TAnalyseForm::yearClick()
{
    guard([this] {
        const auto range = ChartAnalysis::yearRange();
        if (!range) return;
        fromDate->setDateTime(range->first.asDateTime());
        toDate->setDateTime(range->second.asDateTime());
    });
}

void TAnalyseForm::monthClick()
{
    const auto range = ChartAnalysis::monthRange(Clock::current().today());
    fromDate->setDateTime(range.first.asDateTime());
    toDate->setDateTime(range.second.asDateTime());
}

void TAnalyseForm::dayClick()
{
    const auto range = ChartAnalysis::dayRange(Clock::current().today());
    fromDate->setDateTime(range.first.asDateTime());
    toDate->setDateTime(range.second.asDateTime());
}

QImage TAnalyseForm::chartImage() const
{
    const QSize size = chartView->size().isEmpty() ? QSize(800, 500) : chartView->size();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chartView->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), chartView->rect());
    return image;
}

void TAnalyseForm::copyButtonClick()
{
    guard([this] {
        QApplication::clipboard()->setImage(chartImage());
        showInfo(MessageText(analyseKeys::Copied, copiedText), this);
    });
}

void TAnalyseForm::printActionExecute()
{
    guard([this] {
        const QImage image = chartImage(); // drawn straight to a picture: the clipboard stays the user's
        if (TemplateScreens::templateExists(*this)) {
            Image1->setPicture(image);
            TemplateScreens::print(*this, nullptr);
            return;
        }
        TPrintPreviewUForm preview(this);
        PageCanvas* canvas = preview.GmPreview1;
        canvas->setOrientation(QPageLayout::Landscape);
        preview.SetHeaders(companyNameText(), windowTitle(), reportTitle->text());
        const QStringList lines{companyNameText(), windowTitle(), reportTitle->text()};
        for (int i = 0; i < lines.size(); ++i) canvas->textOutCentre(10 + 8 * i, lines[i]);
        canvas->drawImage(QRectF(15, 40, canvas->pageWidth() - 30, canvas->pageHeight() - 55), image);
        preview.exec();
    });
}

void TAnalyseForm::frActionExecute()
{
    guard([this] { TemplateScreens::design(*this, nullptr); });
}
