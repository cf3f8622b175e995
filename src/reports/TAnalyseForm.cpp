/*
 * Charts ledger figures by year, month or day, period totals as bars and running totals as a line,
 * and copies or prints the chart. The analysis buttons end in analyse, which fills the lists bars
 * and line and calls drawChart; this builds axes and series and leaves colours, period names and
 * value marks to placeLabels, which also runs when the plot area changes. Where both lists are
 * filled, an index means the same period in both. For paper the same chart is laid out briefly at
 * another size and then put back.
 */
#include "reports/ReportFrame.h"
#include "reports/TAnalyseForm.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "ledger/accounts/AccountTabs.h"
#include "output/ControlKinds.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TemplateScreens.h"
#include "platform/PageCanvas.h"
#include "platform/PageDocument.h"
#include "platform/StringGrid.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::ChartAnalysis;
using lumora::LedgerBalances;

namespace {
// Used both where the message is registered and where it is shown, so the two defaults can't drift
// apart.
const QString copiedText =
    QStringLiteral("圖表已成功複製, 你可以用其他系統的 [貼上] 功能把以上圖表貼上在其他系統, 例如 MS Word 或 Excel.");
}

TChartImage::TChartImage(QWidget* parent) : QLabel(parent)
{
    // Known to templates from the first one made on.
    static const bool known = [] {
        // The static initialiser runs once, however many images are made. The callback casts
        // without a check, so it must stay registered under this class's own name.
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
    // Coordinates from 0 to 1 then mean the chart's own height, so the gradient spans the chart at
    // screen size and at paper size alike.
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, QColor(128, 255, 128));
    Chart1->setBackgroundBrush(background);
    // Two lines a little apart: at one font height the glyphs of the first reach into the second.
    Chart1->setTitle(QStringLiteral("<p style=\"line-height:125%\">圖表分析<br>選擇帳戶, 然後按[查詢]鈕制.</p>"));
    // Kept because drawChart widens the right margin; starting from these values each time stops
    // the margin from growing with every drawing.
    m_chartMargins = Chart1->margins();
    chartView = new QChartView(Chart1, this);
    chartView->setObjectName(QStringLiteral("Chart1"));
    chartView->setRenderHint(QPainter::Antialiasing);
    // Tooltip events of a graphics view arrive at its viewport, so the filter has to sit there and
    // not on the view.
    chartView->viewport()->installEventFilter(this); // a period's tooltip
    // A resized window moves the bars and points, so names, colours and marks have to be placed
    // afresh.
    connect(Chart1, &QChart::plotAreaChanged, this, [this] { placeLabels(); });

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
    // Never shown on the screen: it carries the chart to a print template, filled just before
    // printing.
    Image1->hide();

    const auto actions = lumora::reportFrame::frameActions(
        this, printButton, BitBtn1, helpButton, QStringLiteral("analysis"), [this] { printActionExecute(); });
    printAction = actions.print;
    // Stays off until analyse has found points to draw.
    printAction->setEnabled(false);
    closeAction = actions.close;
    // No button is bound to this action, so the key is the way to it.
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
    // Today alone is the fallback: yearClick below replaces both dates, but leaves them as they
    // are when there is no year range.
    fromDate->setDateTime(QDateTime(Clock::current().today(), QTime(0, 0)));
    year->setChecked(true);
    // setChecked does not send clicked, so the handler has to be called by hand to set the dates.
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
    // Year is the answer when neither month nor day is checked.
    return month->isChecked() ? LedgerBalances::Period::Month
           : day->isChecked() ? LedgerBalances::Period::Day
                              : LedgerBalances::Period::Year;
}

// Checks the choice and the dates, empties the chart, runs the request and fills bars and line
// from its points. Any early return before the chart is emptied leaves the former chart and its
// title standing.
void TAnalyseForm::analyse(ChartAnalysis::Mode mode)
{
    guard([this, mode] {
        ChartAnalysis::Request r;
        r.mode = mode;
        QString name;
        if (mode == ChartAnalysis::Account || mode == ChartAnalysis::Type) {
            const int index = accPageControl->currentIndex();
            // The tabs 0 to 7 stand for the account types 1 to 8; without a current tab the index
            // is -1 and nothing is run.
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
        // The chart is emptied before the request runs, so that a failure or an empty result can't
        // leave old figures under the new dates.
        bars.clear();
        line.clear();
        drawChart();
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
        // Both lists are filled in one pass from the same points; the tooltip relies on this when
        // it reads both with one index.
        for (const lumora::ChartPoint& p : points) {
            const QString label = QString::number(p.key); // a year, a month or a day number
            if (periodShow->isChecked()) bars.append({label, p.periodTotal});
            if (accShow->isChecked()) line.append({label, p.runningTotal});
        }
        // A single running point without period totals shows as a bar.
        m_barsCaption = periodShow->text();
        // One point makes no line. With only the running totals asked for and a single total of
        // 500, that 500 becomes a bar, and the caption changes with it so that the tooltip names
        // the right figure.
        if (line.size() == 1 && !periodShow->isChecked()) {
            bars = line;
            line.clear();
            m_barsCaption = accShow->text();
        }
        drawChart();
    });
}

namespace {

// The amount axis: Qt's nice steps over the values, each labelled in the ledger's amount form.
QCategoryAxis* amountAxis(double low, double high, const QFont& font)
{
    // Lives only in this function, to work out rounded limits and a tick count; it is never added
    // to the chart.
    QValueAxis nice;
    nice.setRange(low, high);
    nice.applyNiceNumbers();
    // At least two ticks, or the step below would divide by zero. Limits of 0 and 150 with 4 ticks
    // give a step of 150 / 3 = 50.
    const int ticks = qMax(2, nice.tickCount());
    const double step = (nice.max() - nice.min()) / (ticks - 1);
    auto* axis = new QCategoryAxis;
    axis->setLabelsFont(font);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTruncateLabels(false);
    axis->setRange(nice.min(), nice.max());
    axis->setStartValue(nice.min() - step); // below the range: every tick carries its own label
    for (int i = 0; i < ticks; ++i) axis->append(formatAmount(nice.min() + i * step), nice.min() + i * step);
    return axis;
}

// The chart's default colours: a period's bar takes the one at the index of its key (a year, a month
// or a day number), counted round the list.
QColor keyColour(int key)
{
    static const QColor palette[] = {
        Qt::red,      Qt::green,       Qt::yellow,        Qt::blue,      Qt::white,
        Qt::gray,     Qt::magenta,     QColor(128, 0, 0), Qt::darkGreen, QColor(128, 128, 0),
        Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan,      Qt::lightGray, Qt::cyan};
    const int size = int(std::size(palette));
    // With 15 colours the key 2024 gives 2024 % 15 = 14, the last one, and 2025 starts again at 0.
    // Adding the size keeps a negative key inside the list: -1 gives 14.
    return palette[((key % size) + size) % size];
}

// Equal names merge on an axis: a name seen already gets zero-width spaces after it, so it reads
// the same and keeps its own place.
QString distinctName(const QString& label, QHash<QString, int>& seen)
{
    // An unseen name starts at 0 and stays unchanged; its second showing gets one space, its third
    // two. Day numbers repeat like this when the dates span more than one month.
    const int before = seen[label]++;
    return label + QString(before, QChar(0x200B));
}

} // namespace

// Takes the old chart down completely, then builds axes and series from bars and line. With both
// lists empty it stops after the first part, which is how analyse clears the chart.
void TAnalyseForm::drawChart()
{
    qDeleteAll(m_valueLabels);
    m_valueLabels.clear();
    // Forgetting the last plot area makes placeLabels work again even if the new chart has an area
    // of the same size.
    m_placedFor = QRectF();
    // Cleared before the series and axes go: removing them may lay the chart out again, and
    // placeLabels then returns at once instead of touching deleted objects.
    m_periodAxis = nullptr;
    m_barSet = nullptr;
    // Deletes the series too, and with the bar series the bar set that it owns.
    Chart1->removeAllSeries();
    for (QAbstractAxis* axis : Chart1->axes()) {
        // removeAxis hands the axis back to the caller, so it has to be deleted here.
        Chart1->removeAxis(axis);
        delete axis;
    }
    Chart1->setMargins(m_chartMargins);
    const QList<QPair<QString, double>>& periods = bars.isEmpty() ? line : bars;
    if (periods.isEmpty()) return;
    const int count = int(periods.size());
    // Both limits start at 0, so the zero line is on the axis even when all values lie on one side
    // of it.
    double low = 0, high = 0;
    for (const auto* points : {&bars, &line})
        for (const auto& p : *points) {
            low = qMin(low, p.second);
            high = qMax(high, p.second);
        }
    // The widest value mark is that of the largest value either way: the last period's mark gets
    // room beside the plot area, so that it shows whole over its own bar.
    const QFont font = screenFont(QStringLiteral("細明體"), 12);
    // Half the width is enough, because a mark is centred on its bar or point.
    m_markRoom = qMax(textWidth(formatAmount(low), font), textWidth(formatAmount(high), font)) / 2;
    Chart1->setMargins(m_chartMargins + QMargins(0, 0, int(std::ceil(m_markRoom)), 0));
    // When all values are 0 the axis would have no height; it then runs from 0 to 1 before the
    // margin is added.
    if (high == low) high = low + 1;
    // A tenth of the span leaves room for the marks. Values from -200 to 800 give a margin of 100
    // and ask for an axis from -300 to 900; without negative values the lower end stays at 0.
    const double margin = (high - low) * 0.1;

    // One place on the axis per period, bars and line points alike, at 0, 1, 2, ...; the places
    // named are those whose names fit (placeLabels).
    // Texts in fonts sized in pixels, so that a print scales them with the rest of the chart.
    m_periodAxis = new QCategoryAxis;
    m_periodAxis->setLabelsFont(font);
    m_periodAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_periodAxis->setTruncateLabels(false);
    m_periodAxis->setGridLineVisible(false);
    // Half a place is added at either end, so the first and last bars show whole. Twelve periods
    // run from -0.5 to 11.5, with the bars centred on 0 to 11.
    m_periodAxis->setRange(-0.5, count - 0.5);
    m_periodAxis->setStartValue(-0.5);
    QCategoryAxis* axisY = amountAxis(low - (low < 0 ? margin : 0), high + margin, font);
    // Axes and series have to be in the chart before attachAxis can join them, hence axes first,
    // then each series, then its axes.
    Chart1->addAxis(m_periodAxis, Qt::AlignBottom);
    Chart1->addAxis(axisY, Qt::AlignLeft);
    if (!bars.isEmpty()) {
        auto* series = new QBarSeries;
        series->setObjectName(QStringLiteral("Series1"));
        m_barSet = new QBarSet(m_barsCaption);
        QList<qreal> values;
        values.reserve(count);
        // One pass: each period's value and its key's colour, laid over the plot area by placeLabels.
        m_barColours.clear();
        m_barColours.reserve(count);
        for (int i = 0; i < count; ++i) {
            values << bars[i].second;
            // The name is the key written as a number in analyse, so it reads back as that key.
            m_barColours << keyColour(bars[i].first.toInt()).rgb();
        }
        m_barSet->append(values);
        m_barSet->setPen(Qt::NoPen);
        series->append(m_barSet);
        // Nine tenths of a place, which leaves a narrow gap between neighbouring bars.
        series->setBarWidth(0.9);
        Chart1->addSeries(series);
        series->attachAxis(m_periodAxis);
        series->attachAxis(axisY);
    }
    if (!line.isEmpty()) {
        auto* series = new QLineSeries;
        series->setObjectName(QStringLiteral("Series2"));
        series->setName(accShow->text());
        series->setColor(Qt::green);
        QList<QPointF> points;
        points.reserve(line.size());
        // The index serves as x, so a running total stands in the middle of its period's bar.
        for (int i = 0; i < line.size(); ++i) points << QPointF(i, line[i].second);
        series->replace(points);
        series->setPointsVisible(true);
        Chart1->addSeries(series);
        series->attachAxis(m_periodAxis);
        series->attachAxis(axisY);
    }
    // Called directly because plotAreaChanged does not come when the new chart has the same plot
    // area. If the signal has already done the work for this area, the call returns at once.
    placeLabels();
}

// Gives pixels both ways: for paper the width is measured in millimetres as the page draws the
// text and then converted, so the callers need not know which one applies.
double TAnalyseForm::textWidth(const QString& text, const QFont& font) const
{
    return m_onPaper ? PageUnits::mmToPx(PageDocument::textWidthMm(text, font))
                     : QFontMetricsF(font).horizontalAdvance(text);
}

double TAnalyseForm::textHeight(const QFont& font) const
{
    return m_onPaper ? PageUnits::mmToPx(PageDocument::textHeightMm(font)) : QFontMetricsF(font).height();
}

// Fits everything that depends on the plot area: the bars' colours, the period names and the value
// marks. It may be called at any time, since without a period axis, without an area or for an area
// already served it does nothing.
void TAnalyseForm::placeLabels()
{
    const QRectF area = Chart1->plotArea();
    if (!m_periodAxis || area.isEmpty() || area == m_placedFor) return;
    // Noted before the names change: that may lay the chart out again and come back here through
    // plotAreaChanged, and an unchanged area then ends at the test above.
    m_placedFor = area;
    const QList<QPair<QString, double>>& periods = bars.isEmpty() ? line : bars;
    const int count = int(periods.size());

    // The bars' colours: the bars are filled with a picture as wide as the plot area (the bars' own
    // coordinates start at its left edge), each column in the colour of the period placed there.
    if (m_barSet) {
        // One pixel high is enough, because a picture brush repeats downwards. Rounding the width
        // up covers a last part of a pixel.
        const int width = qMax(1, int(std::ceil(area.width())));
        QImage picture(width, 1, QImage::Format_RGB32);
        // Format_RGB32 holds four bytes for a pixel, so the line can be written as QRgb values.
        auto* columns = reinterpret_cast<QRgb*>(picture.scanLine(0));
        for (int x = 0; x < width; ++x)
            columns[x] = m_barColours[qMin(count - 1, int((x + 0.5) * count / area.width()))];
        // With 12 periods over 600 pixels, column 125 gives 125.5 * 12 / 600 = 2.51, period 2.
        // With a width of 600.4 the last column, 600, works out at just over 12, and qMin holds it
        // at period 11.
        m_barSet->setBrush(QBrush(picture));
    }

    // Period names: every step-th one, the step as small as keeps the widest name clear of the next
    // named; the last period named too, the name before it left out where the two would meet.
    const QFont font = m_periodAxis->labelsFont();
    double widest = 0;
    for (const auto& p : periods) widest = qMax(widest, textWidth(p.first, font));
    // Two digits' width is added as the space between neighbouring names.
    const double room = widest + textWidth(QStringLiteral("00"), font);
    // With a room of 46 pixels and 12 periods over 400 pixels, 46 * 12 / 400 = 1.38, so every
    // second period is named.
    const int step = qMax(1, int(std::ceil(room * count / area.width())));
    QList<int> named;
    for (int i = 0; i < count; i += step) named << i;
    if (named.last() != count - 1) {
        // Continuing with 12 periods and a step of 2: the names stand at 0, 2, 4, 6, 8 and 10, and
        // the last period is 11. As 10 is too close it goes, and 11 is added, being 3 away from 8.
        // The first name is never taken out, so of two periods with a step of 2 only the first is
        // named.
        if (named.size() > 1 && count - 1 - named.last() < step) named.removeLast();
        if (count - 1 - named.last() >= step) named << count - 1;
    }
    // The loop runs over a list of its own, so names can be removed from the axis meanwhile.
    for (const QString& label : m_periodAxis->categoriesLabels()) m_periodAxis->remove(label);
    QHash<QString, int> seen;
    // A category axis takes its entries in rising order, which named keeps.
    for (int i : named) m_periodAxis->append(distinctName(periods[i].first, seen), i);

    // Value marks above a bar or a point (below a negative bar), the largest values first, each where
    // it lies inside the plot area (or the room kept beside it) and clear of those placed before it.
    qDeleteAll(m_valueLabels);
    m_valueLabels.clear();
    const double gap = textWidth(QStringLiteral("0"), font) / 2;
    const double height = textHeight(font);
    // Shared by both series, so a mark of the line is also left out where it would meet one of the
    // bars' marks.
    QList<QRectF> taken;
    for (QAbstractSeries* series : Chart1->series()) {
        // Told apart by the object name given in drawChart; a changed name there would make this
        // read the wrong list.
        const bool isBar = series->objectName() == QLatin1String("Series1");
        const QList<QPair<QString, double>>& values = isBar ? bars : line;
        QList<int> order(values.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorts by size without sign: 300, -500 and 120 are tried as -500, 300, 120. Equal values
        // keep their order in time, so the earlier period gets its mark first.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return qAbs(values[a].second) > qAbs(values[b].second); });
        for (int i : order) {
            const double value = values[i].second;
            const QString text = formatAmount(value);
            // The position is in the chart's coordinates, which are also those of the mark, a
            // child item of the chart.
            const QPointF at = Chart1->mapToPosition(QPointF(i, value), series);
            const QSizeF size(textWidth(text, font), height);
            const bool below = isBar && value < 0;
            // Centred on the value with 2 pixels between; y grows downwards. At y 100 with a text
            // 16 high, the box runs from 82 to 98, and below a negative bar from 102 to 118.
            const QRectF box(QPointF(at.x() - size.width() / 2, below ? at.y() + 2 : at.y() - 2 - size.height()), size);
            const QRectF clear = box.adjusted(-gap, 0, gap, 0);
            // The area is widened to the right only, by the margin drawChart reserved. A mark that
            // does not fit is skipped, and the smaller ones after it still get their turn.
            if (!area.adjusted(0, 0, m_markRoom, 0).contains(box) ||
                std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(clear); }))
                continue;
            taken << box;
            auto* item = new QGraphicsSimpleTextItem(text, Chart1);
            item->setFont(font);
            item->setBrush(Qt::black);
            item->setPos(box.topLeft());
            item->setZValue(100); // over the bars and the line
            m_valueLabels << item;
        }
    }
}

// Finds the period under the mouse and gives its name and figures, one to a line. An empty text,
// when there is no chart or the mouse is outside the plot area, makes eventFilter hide the
// tooltip.
QString TAnalyseForm::periodTip(const QPoint& viewportPos) const
{
    const QList<QAbstractSeries*> series = Chart1->series();
    if (series.isEmpty()) return {};
    // The mouse position goes from the viewport to the scene and from there to the chart, whose
    // coordinates plotArea and mapToValue use.
    const QPointF at = Chart1->mapFromScene(chartView->mapToScene(viewportPos));
    if (!Chart1->plotArea().contains(at)) return {};
    // The plot area holds the periods' places from edge to edge.
    const QList<QPair<QString, double>>& periods = bars.isEmpty() ? line : bars;
    // Place 3 reaches from 2.5 to 3.5, so rounding gives the index. At the right edge of 12
    // periods 11.5 rounds to 12, and qBound brings it back to 11. Either series will do, since
    // both share the period axis.
    const int i = qBound(0, qRound(Chart1->mapToValue(at, series.first()).x()), int(periods.size()) - 1);
    QStringList lines{periods[i].first};
    if (!bars.isEmpty()) lines << m_barsCaption + QStringLiteral(": ") + formatAmount(bars[i].second);
    if (!line.isEmpty()) lines << accShow->text() + QStringLiteral(": ") + formatAmount(line[i].second);
    return lines.join(QLatin1Char('\n'));
}

bool TAnalyseForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chartView->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = periodTip(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, chartView->viewport());
        // Ends the event here, also when the tooltip was just hidden, so the view does not answer
        // it as well.
        return true;
    }
    return TSForm::eventFilter(watched, event);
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
        // The year range can be missing, unlike those of month and day; the dates in the boxes
        // then stay.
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
    // A new QImage holds undefined pixels, so it needs a ground before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The source is the view's own rectangle, so the picture shows the chart as it stands on the
    // screen, marks included.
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

// Prints through the screen's template when there is one, otherwise through the preview with a
// page drawn here: three centred lines and the chart below them.
void TAnalyseForm::printActionExecute()
{
    guard([this] {
        if (TemplateScreens::templateExists(*this)) {
            Image1->setPicture(chartImage()); // drawn straight to a picture: the clipboard stays the user's
            TemplateScreens::print(*this, nullptr);
            return;
        }
        TPrintPreviewUForm preview(this);
        PageCanvas* canvas = preview.GmPreview1;
        // Set before the box is worked out, because the page's width and height depend on the
        // orientation.
        canvas->setOrientation(QPageLayout::Landscape);
        preview.SetHeaders(companyNameText(), windowTitle(), reportTitle->text());
        const QStringList lines{companyNameText(), windowTitle(), reportTitle->text()};
        // The lines stand at 10, 18 and 26 mm, clear of the chart's box, which begins at 40.
        for (int i = 0; i < lines.size(); ++i) canvas->textOutCentre(10 + 8 * i, lines[i]);
        // The chart drawn at the size of its box on the page, its texts kept as texts.
        const QRectF box(15, 40, canvas->pageWidth() - 30, canvas->pageHeight() - 55);
        // The box is in millimetres and the chart is laid out in pixels. On a page of 297 by 210
        // the box measures 267 by 155, which leaves 15 at the sides and at the bottom.
        canvas->drawPicture(box, paperPicture(QSizeF(PageUnits::mmToPx(box.width()), PageUnits::mmToPx(box.height()))));
        preview.exec();
    });
}

QPicture TAnalyseForm::paperPicture(const QSizeF& size)
{
    // The chart laid out at the paper's size for a moment: its names and marks placed by the one rule,
    // their texts measured as the paper draws them, then back to the screen's size and measure.
    const QSizeF shown = Chart1->size();
    // The measure is switched before the resize, because resizing can already call placeLabels
    // through plotAreaChanged. Clearing m_placedFor forces a new placing even when the area is the
    // same, as the text widths differ between paper and screen.
    auto layOut = [this](const QSizeF& to, bool paper) {
        m_onPaper = paper;
        m_placedFor = QRectF();
        Chart1->resize(to);
        // The layout would otherwise wait for the event loop, and the plot area would still be
        // that of the former size.
        if (Chart1->layout()) Chart1->layout()->activate();
        placeLabels();
    };
    layOut(size, true);
    QPicture picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The source is the chart's own rectangle in the scene, so that it fills the picture whatever
    // the view shows at the time.
    Chart1->scene()->render(&painter, QRectF(QPointF(0, 0), size), Chart1->mapRectToScene(Chart1->rect()));
    // A QPicture is complete only once its painter has ended, so this comes before it is handed
    // back.
    painter.end();
    // Has to follow every paper layout: without it the screen would keep the paper's size and text
    // measure.
    layOut(shown, false);
    return picture;
}

void TAnalyseForm::frActionExecute()
{
    guard([this] { TemplateScreens::design(*this, nullptr); });
}
