// The analysis charts: the five analyses (selection, sign, heading), periods that are a year, a year
// and month or a date (5 January and 5 February are two bars labelled "5", each on its own place of
// the axis), a single running point as a bar, no data, both switches off, the period buttons'
// ranges, copy to the clipboard and the printed page, which leaves the clipboard alone; the chart's
// texts as drawn, in its tooltips and in its print (laid out on the page: its value marks clear of
// each other, and every mark that fits there printed), over a few large figures and over 700 days; the
// bars' colours as copied and as printed.

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolTip>
#include <QtTest>

#include "CompanyFixture.h"
#include "DrawnTexts.h"
#include "RecordBuilders.h"
#include "PageChecks.h"
#include "WhenModal.h"
#include "ledger/accounts/AccountTabs.h"
#include "output/ReportTemplate.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TemplateScreens.h"
#include "platform/PageCanvas.h"
#include "platform/PageRenderer.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "platform/StringGrid.h"
#include "reports/ChartAnalysis.h"
#include "reports/TAnalyseForm.h"
#include "shell/DateField.h"
#include "shell/Services.h"

using namespace lumora;
using P = LedgerBalances::Period;

namespace {

void voucher(int id, const tavixTDateTime& when, int debit, int credit, double amount)
{
    storeVoucher(id, when, QStringLiteral("v%1").arg(id),
                 {{debit, amount, QStringLiteral("d%1").arg(id)}, {credit, -amount, QStringLiteral("c%1").arg(id)}});
}

// Sales of 100 and 40 for cash (4100 credited), committed.
void cashSales(const tavixTDateTime& first, const tavixTDateTime& second)
{
    voucher(1, first, 1210, 4100, 100);
    voucher(2, second, 1210, 4100, 40);
    db.commit();
}

QString points(const std::vector<ChartPoint>& p)
{
    QStringList out;
    for (const ChartPoint& c : p) out << QStringLiteral("%1:%2/%3").arg(c.key).arg(c.periodTotal).arg(c.runningTotal);
    return out.join(QLatin1Char(' '));
}

// The chart as the screen shows it: its texts as drawn on the view, sorted by where they lie, and
// the places of the periods in the view's coordinates.
struct ShownChart {
    TAnalyseForm& form;
    QRectF plot;                                   // the plot area
    QList<DrawnText> title, names, amounts, marks; // above it, below it, left of it, inside it
    QList<DrawnText> all;

    explicit ShownChart(TAnalyseForm& f) : form(f)
    {
        QTest::qWait(0); // the chart's earlier items go once the event loop runs, as on the screen
        plot = viewRect(form.Chart1->plotArea());
        for (DrawnText d : drawnTexts(form.chartView->viewport())) {
            d.text.remove(QChar(0x200B));
            if (d.text.trimmed().isEmpty()) continue;
            all << d;
            const QPointF c = d.rect.center();
            if (plot.contains(c))
                marks << d;
            else if (c.y() < plot.top())
                title << d;
            else if (c.x() < plot.left())
                amounts << d;
            else
                names << d;
        }
    }
    QRectF viewRect(const QRectF& inChart) const
    {
        return form.chartView->mapFromScene(form.Chart1->mapToScene(inChart)).boundingRect();
    }
    QAbstractSeries* series() const { return form.Chart1->series().value(0); }
    // The middle of period i across, and the period at a place across.
    double periodX(int i) const
    {
        return viewRect(QRectF(form.Chart1->mapToPosition(QPointF(i, 0), series()), QSizeF())).x();
    }
    int periodAt(double x) const
    {
        const QPointF scene = form.chartView->mapToScene(QPoint(qRound(x), qRound(plot.center().y())));
        const int i = qRound(form.Chart1->mapToValue(form.Chart1->mapFromScene(scene), series()).x());
        return qBound(0, i, int((form.bars.isEmpty() ? form.line : form.bars).size()) - 1);
    }
    // The periods within two pixels of a place across (a text is placed to the whole pixel).
    QList<int> periodsNear(double x) const
    {
        QList<int> near;
        for (int i = periodAt(x - 2); i <= periodAt(x + 2); ++i) near << i;
        return near;
    }
    // The pixel over period i inside the plot area, where a person points at it.
    int pixelOver(int i) const
    {
        return qBound(int(std::ceil(plot.left())), qRound(periodX(i)), int(std::floor(plot.right())));
    }
    // What a pause over period i shows.
    QString tooltip(int i) const
    {
        const QPoint at(pixelOver(i), qRound(plot.center().y()));
        QToolTip::hideText();
        QHelpEvent hover(QEvent::ToolTip, at, form.chartView->viewport()->mapToGlobal(at));
        QApplication::sendEvent(form.chartView->viewport(), &hover);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    }
};

// An amount in the ledger's form: separators, two decimals, "0" for nothing.
bool ledgerForm(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(-?\\d{1,3}(,\\d{3})*\\.\\d{2}|0)$"));
    return form.match(text).hasMatch();
}

void typeDate(DateField* field, const QString& text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The screen shown at 1024x768 for account 4100 over 2023 and 2024, dates typed.
bool shownFor4100(TAnalyseForm& form)
{
    form.FillAccountTabs();
    form.resize(1024, 768);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !form.accPageControl->selectAccount(4100)) return false;
    typeDate(form.fromDate, QStringLiteral("2023/01/01"));
    typeDate(form.toDate, QStringLiteral("2024/12/31"));
    return true;
}

QStringList textsOf(const QList<DrawnText>& drawn)
{
    QStringList out;
    for (const DrawnText& d : drawn) out << d.text;
    return out;
}

// The value marks of a printed chart, read back from its PDF: no two overlap, each stands at a period
// with its figure, and every figure left out would have met a printed mark or passed the plot's edge.
// The page's geometry comes from the PDF itself: the amount axis (`axisTexts`, as the screen names
// it) gives a value's height, the first and last period names the places across.
void checkPrintedMarks(const TAnalyseForm& form, const PdfWords& pdf, const QList<DrawnText>& axisTexts)
{
    const QList<QPair<QString, double>>& periods = form.bars.isEmpty() ? form.line : form.bars;
    const int count = int(periods.size());
    QStringList axisNames = textsOf(axisTexts);
    QList<PdfWord> axis, names, figures;
    double axisRight = 1e9;
    for (const PdfWord& w : pdf.words)
        if (axisNames.contains(w.text)) axisRight = qMin(axisRight, w.box.right());
    for (const PdfWord& w : pdf.words) {
        QString t = w.text;
        t.remove(QChar(0x200B));
        if (axisNames.contains(t) && w.box.right() < axisRight + 1)
            axis << w;
        else if (ledgerForm(t))
            figures << w;
    }
    QVERIFY2(axis.size() >= 2, "the amount axis is not on the page");
    std::sort(axis.begin(), axis.end(), [](const PdfWord& a, const PdfWord& b) { return a.box.top() < b.box.top(); });
    const PdfWord &top = axis.first(), &bottom = axis.last();
    const double topValue = amountTextToNumber(top.text), bottomValue = amountTextToNumber(bottom.text);
    auto yOf = [&](double v) {
        return bottom.box.center().y() +
               (v - bottomValue) * (top.box.center().y() - bottom.box.center().y()) / (topValue - bottomValue);
    };
    for (const PdfWord& w : pdf.words) {
        QString t = w.text;
        t.remove(QChar(0x200B));
        bool number = false;
        t.toInt(&number);
        if (number && w.box.top() > bottom.box.center().y()) names << w;
    }
    QVERIFY2(names.size() >= 2, "the period names are not on the page");
    std::sort(names.begin(), names.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    const double step = (names.last().box.center().x() - names.first().box.center().x()) / qMax(1, count - 1);
    auto xOf = [&](double i) { return names.first().box.center().x() + i * step; };
    QList<PdfWord> marks;
    for (const PdfWord& w : figures)
        if (w.box.center().x() > xOf(-0.5) && w.box.center().y() > top.box.center().y() - w.box.height() &&
            w.box.center().y() < bottom.box.center().y() + w.box.height())
            marks << w;
    QVERIFY(!marks.isEmpty());

    // No two marks over each other (a hundredth of a point for rounding).
    for (int i = 0; i < marks.size(); ++i)
        for (int j = i + 1; j < marks.size(); ++j)
            QVERIFY2(!marks[i].box.adjusted(0.01, 0.01, -0.01, -0.01).intersects(marks[j].box),
                     qPrintable(marks[i].text + QStringLiteral(" / ") + marks[j].text));
    // Each mark a figure of the period under it.
    const double charWidth = marks.first().box.width() / marks.first().text.size();
    const double height = marks.first().box.height();
    const double lift = 2 * 0.75; // two pixels between the value and its mark
    auto markAt = [&](int i, double value) {
        const QString figure = formatAmount(value);
        return std::find_if(marks.begin(), marks.end(), [&](const PdfWord& m) {
                   return m.text == figure && qAbs(m.box.center().x() - xOf(i)) <= qMax(step, 1.0);
               }) != marks.end();
    };
    for (const PdfWord& m : marks) {
        const int i = qBound(0, qRound((m.box.center().x() - xOf(0)) / step), count - 1);
        bool found = false;
        for (int k = qMax(0, i - 1); k <= qMin(count - 1, i + 1); ++k)
            for (const auto* series : {&form.bars, &form.line})
                if (k < series->size() && formatAmount((*series)[k].second) == m.text) found = true;
        QVERIFY2(found, qPrintable(m.text));
    }
    // Every figure left out has no room: its mark, where the rule would put it, meets a printed mark
    // (with half a digit's gap) or passes the plot area's edges (the room for the last mark aside).
    const QRectF area(QPointF(xOf(-0.5), top.box.center().y()), QPointF(xOf(count - 0.5), bottom.box.center().y()));
    int leftOut = 0;
    for (const auto* series : {&form.bars, &form.line})
        for (int i = 0; i < series->size(); ++i) {
            const double value = (*series)[i].second;
            if (markAt(i, value)) continue;
            ++leftOut;
            const double width = formatAmount(value).size() * charWidth;
            const bool below = series == &form.bars && value < 0;
            const QRectF box(QPointF(xOf(i) - width / 2, below ? yOf(value) + lift : yOf(value) - lift - height),
                             QSizeF(width, height));
            const QRectF room = box.adjusted(-charWidth / 2 - 1, -1, charWidth / 2 + 1, 1); // a point to spare
            const bool meets =
                std::any_of(marks.begin(), marks.end(), [&](const PdfWord& m) { return m.box.intersects(room); });
            const bool inside = area.adjusted(1, 1, -1, -1).contains(box);
            QVERIFY2(
                meets || !inside,
                qPrintable(QStringLiteral("%1 of period %2 fits and is not printed").arg(formatAmount(value)).arg(i)));
        }
    qInfo("%d marks printed, %d left out", int(marks.size()), leftOut);
}

QString dates(const std::pair<tavixTDateTime, tavixTDateTime>& r)
{
    return r.first.asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral("..") +
           r.second.asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

class AnalysisTest : public QObject {
    Q_OBJECT
    CompanyFixture f{{.now = QDateTime(QDate(2023, 6, 15), QTime(9, 0)), .scriptedDialogs = true}};

private slots:
    void init()
    {
        QVERIFY(f.open());
        f.dialogs.asked.clear();
    }
    void cleanup() { f.close(); }

    void analyses()
    {
        voucher(1, tavixTDateTime(2024, 1, 5, 10, 0, 0), 1210, 4100, 100); // income credited 100
        voucher(2, tavixTDateTime(2024, 2, 5, 10, 0, 0), 4100, 1210, 30);
        voucher(3, tavixTDateTime(2024, 2, 6, 10, 0, 0), 5100, 1210, 20);
        voucher(4, tavixTDateTime(2023, 2, 7, 10, 0, 0), 6100, 2230, 15);
        const tavixTDateTime from(2023, 1, 1, 0, 0, 0), to(2024, 12, 31, 23, 59, 0);
        ChartAnalysis::Request r{ChartAnalysis::Account, 1210, 1, from, to, P::Day};
        QCOMPARE(points(ChartAnalysis::run(r)), QStringLiteral("5:100/100 5:-30/70 6:-20/50"));
        r.period = P::Month;
        QCOMPARE(points(ChartAnalysis::run(r)), QStringLiteral("1:100/100 2:-50/50")); // a debit 100, credits 30 and 20
        r = {ChartAnalysis::Account, 4100, 4, from, to, P::Month};
        QCOMPARE(points(ChartAnalysis::run(r)), QStringLiteral("1:100/100 2:-30/70")); // income shown positive
        r = {ChartAnalysis::Type, 0, 6, from, to, P::Month};
        QCOMPARE(points(ChartAnalysis::run(r)), QStringLiteral("2:15/15")); // February 2023
        r = {ChartAnalysis::GrossProfit, 0, 0, from, to, P::Year};
        QCOMPARE(points(ChartAnalysis::run(r)), QStringLiteral("2024:50/50"));
        r = {ChartAnalysis::BalanceSheet, 0, 0, from, to, P::Year};
        QCOMPARE(points(ChartAnalysis::run(r)), QStringLiteral("2023:-15/-15 2024:50/35"));
        r = {ChartAnalysis::ProfitLoss, 0, 0, from, to, P::Month};
        QCOMPARE(points(ChartAnalysis::run(r)),
                 QStringLiteral("2:-15/-15 1:100/85 2:-50/35")); // Feb 2023 and Feb 2024 apart
        QCOMPARE(ChartAnalysis::heading(ChartAnalysis::Account, P::Month, QStringLiteral("現金")),
                 QStringLiteral("現金每月分析圖表"));
        QCOMPARE(ChartAnalysis::heading(ChartAnalysis::GrossProfit, P::Day, {}), QStringLiteral("毛利每日分析圖表"));
        QCOMPARE(ChartAnalysis::heading(ChartAnalysis::BalanceSheet, P::Year, {}),
                 QStringLiteral("每年資產負債分析圖表"));
        QCOMPARE(ChartAnalysis::heading(ChartAnalysis::ProfitLoss, P::Month, {}), QStringLiteral("每月損益分析圖表"));
    }

    void periodButtons()
    {
        QCOMPARE(dates(ChartAnalysis::monthRange(QDate(2023, 6, 15))),
                 QStringLiteral("2022-05-01 00:00..2023-06-15 23:59:59.999"));
        QCOMPARE(dates(ChartAnalysis::dayRange(QDate(2023, 6, 15))),
                 QStringLiteral("2023-05-16 00:00..2023-06-15 23:59:59.999"));
        QCOMPARE(dates(ChartAnalysis::dayRange(QDate(2023, 5, 31))),
                 QStringLiteral("2023-05-01 00:00..2023-05-31 23:59:59.999"));
        QCOMPARE(dates(ChartAnalysis::dayRange(QDate(2024, 3, 30))),
                 QStringLiteral("2024-03-01 00:00..2024-03-30 23:59:59.999"));
        QVERIFY(!ChartAnalysis::yearRange());
        voucher(1, tavixTDateTime(2021, 3, 4, 10, 0, 0), 1210, 4100, 1);
        voucher(2, tavixTDateTime(2022, 8, 9, 11, 0, 0), 1210, 4100, 1);
        QCOMPARE(dates(*ChartAnalysis::yearRange()), QStringLiteral("2021-03-04 10:00..2022-08-09 11:00:00.000"));
    }

    void screen()
    {
        cashSales(tavixTDateTime(2023, 1, 5, 10, 0, 0), tavixTDateTime(2023, 3, 5, 10, 0, 0));
        TAnalyseForm form;
        form.FillAccountTabs();
        form.resize(1000, 700);
        QCOMPARE(form.fromDate->dateTime().date(), QDate(2023, 1, 5)); // the year button's range
        // A tab without accounts does nothing.
        form.accPageControl->setCurrentIndex(7);
        form.queryButtonClick();
        QVERIFY(f.dialogs.asked.isEmpty());
        QVERIFY(!form.printAction->isEnabled());
        // The account analysis of 4100 by month.
        QVERIFY(form.accPageControl->selectAccount(4100));
        form.month->setChecked(true);
        form.queryButtonClick();
        QCOMPARE(form.reportTitle->text(), QStringLiteral("銷售收入每月分析圖表"));
        QCOMPARE(form.Chart1->title(), QStringLiteral("由2023/01/05至2023/03/05"));
        QCOMPARE(form.bars, (QList<QPair<QString, double>>{{"1", 100}, {"3", 40}}));
        QVERIFY(form.copyButton->isEnabled() && form.printAction->isEnabled());
        // One running point without period totals: a bar.
        form.year->setChecked(true);
        form.periodShow->setChecked(false);
        form.accShow->setChecked(true);
        form.plAnalyseButtonClick();
        QCOMPARE(form.bars, (QList<QPair<QString, double>>{{"2023", 140}}));
        QVERIFY(form.line.isEmpty());
        // Both switches off: an empty chart, print and copy still on.
        form.accShow->setChecked(false);
        form.profitButtonClick();
        QVERIFY(form.bars.isEmpty() && form.line.isEmpty());
        QVERIFY(form.printAction->isEnabled());
        // Copy: the chart on the clipboard, message 5.
        form.periodShow->setChecked(true);
        form.profitButtonClick();
        form.copyButtonClick();
        QVERIFY(!QApplication::clipboard()->image().isNull());
        QVERIFY(f.dialogs.texts(ScriptedDialogs::Kind::Info).last().startsWith(QStringLiteral("圖表已成功複製")));
        // Print: a landscape page with the chart, the clipboard left as it was.
        QApplication::clipboard()->setText(QStringLiteral("mine"));
        int pages = 0;
        bool landscape = false;
        QString text;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            pages = p->GmPreview1->pageCount();
            landscape = p->GmPreview1->orientation() == QPageLayout::Landscape;
            const QString pdf = f.folder() + QStringLiteral("/chart.pdf");
            if (PageRenderer::writePdf(p->GmPreview1->document(), pdf)) text = pdfText(pdf);
            p->reject();
        });
        form.printActionExecute();
        QCOMPARE(pages, 1);
        QVERIFY(landscape);
        for (const QString& header :
             {companyNameText(), QStringLiteral("圖表分析"), QStringLiteral("毛利每年分析圖表")})
            QVERIFY2(text.contains(header), qPrintable(text));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("mine"));
        // No data: message "4", print and copy off.
        form.fromDate->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        form.toDate->setDateTime(QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
        form.bsAnalyseButtonClick();
        QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Info).last(), QStringLiteral("沒有資料."));
        QVERIFY(!form.printAction->isEnabled() && !form.copyButton->isEnabled());
    }

    // The chart as drawn at 1024x768, by month over large figures and by day over two years (700
    // periods): one bar set over the periods; the period names that fit, each under its own bar, the
    // last period named; value marks only where they fit, each the figure of its period; no text cut
    // ("…") or over another; every figure in the ledger's amount form, on the axis, in the marks and
    // the tooltips, and the print holds the same texts.
    void drawnChart_data()
    {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("marks"); // figures that must be marked
        QTest::newRow("three months") << false << 3 << QStringList{"1,399,140.00", "-1,336,091.40", "63,048.60"};
        // The last bar, at the plot's right edge, is the largest: its mark still shows, whole.
        QTest::newRow("24 months, the last the largest") << false << 24 << QStringList{"2,500,000.00"};
        QTest::newRow("700 days") << true << 700 << QStringList{};
    }
    void drawnChart()
    {
        QFETCH(bool, daily);
        QFETCH(int, count);
        QFETCH(QStringList, marks);
        if (daily) {
            for (int i = 0; i < count; ++i)
                voucher(i + 1, tavixTDateTime(QDate(2023, 1, 1).addDays(i)), 1210, 4100, 1000 + (i % 37) * 1234.5);
        } else if (count == 24) {
            for (int i = 0; i < count; ++i)
                voucher(i + 1, tavixTDateTime(QDate(2023, 1, 5).addMonths(i)), 1210, 4100,
                        i == count - 1 ? 2500000 : 1000 + i * 10);
        } else {
            voucher(1, tavixTDateTime(2023, 1, 5, 10, 0, 0), 1210, 4100, 1399140);
            voucher(2, tavixTDateTime(2023, 2, 5, 10, 0, 0), 4100, 1210, 1336091.40);
            voucher(3, tavixTDateTime(2023, 3, 5, 10, 0, 0), 1210, 4100, 250.25);
        }
        db.commit();
        TAnalyseForm form;
        form.FillAccountTabs();
        form.resize(1024, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        {
            // The two lines of the design title stand apart.
            const ShownChart design(form);
            QCOMPARE(design.title.size(), 2);
            QVERIFY2(
                !design.title[0].ink.intersects(design.title[1].ink),
                qPrintable(QStringLiteral("%1 / %2").arg(design.title[0].ink.bottom()).arg(design.title[1].ink.top())));
        }
        QVERIFY(form.accPageControl->selectAccount(4100));
        QTest::mouseClick(daily ? form.day : form.month, Qt::LeftButton);
        QTest::mouseClick(form.accShow, Qt::LeftButton);
        typeDate(form.fromDate, QStringLiteral("2023/01/01"));
        typeDate(form.toDate, QStringLiteral("2024/12/31"));
        QTest::mouseClick(form.queryButton, Qt::LeftButton);
        QCOMPARE(form.bars.size(), count);

        auto* bars = form.Chart1->findChild<QBarSeries*>(QStringLiteral("Series1"));
        auto* line = form.Chart1->findChild<QLineSeries*>(QStringLiteral("Series2"));
        QVERIFY(bars && line);
        QCOMPARE(bars->barSets().size(), 1);
        QCOMPARE(bars->barSets()[0]->count(), count);
        QCOMPARE(line->count(), count);

        const ShownChart shown(form);
        // Nothing cut, nothing over another.
        for (int i = 0; i < shown.all.size(); ++i) {
            const DrawnText& a = shown.all[i];
            QVERIFY2(!a.text.contains(QChar(0x2026)) && !a.text.contains(QStringLiteral("...")), qPrintable(a.text));
            QVERIFY2(QRectF(form.chartView->viewport()->rect()).contains(a.ink), qPrintable(a.text));
            for (int j = i + 1; j < shown.all.size(); ++j)
                QVERIFY2(!a.ink.intersects(shown.all[j].ink),
                         qPrintable(a.text + QStringLiteral(" / ") + shown.all[j].text));
        }
        // Period names: keys of the bars under them, thinned on a long run, the first and last named.
        QVERIFY(!shown.names.isEmpty());
        for (const DrawnText& name : shown.names) {
            const QList<int> under = shown.periodsNear(name.rect.center().x());
            QVERIFY2(std::any_of(under.begin(), under.end(), [&](int i) { return form.bars[i].first == name.text; }),
                     qPrintable(name.text));
        }
        QVERIFY(qAbs(shown.names.first().rect.center().x() - shown.periodX(0)) < 2);
        QVERIFY(qAbs(shown.names.last().rect.center().x() - shown.periodX(count - 1)) < 2);
        if (daily)
            QVERIFY2(shown.names.size() > 10 && shown.names.size() < count / 4,
                     qPrintable(QString::number(shown.names.size())));
        else
            QCOMPARE(shown.names.size(), count);
        // Figures: the axis and the marks in the ledger's form, each mark its period's bar or point.
        QVERIFY(shown.amounts.size() >= 3);
        for (const DrawnText& amount : shown.amounts) QVERIFY2(ledgerForm(amount.text), qPrintable(amount.text));
        QVERIFY(!shown.marks.isEmpty());
        QStringList marked;
        for (const DrawnText& mark : shown.marks) {
            const QList<int> under = shown.periodsNear(mark.rect.center().x());
            QVERIFY2(std::any_of(under.begin(), under.end(),
                                 [&](int i) {
                                     return mark.text == formatAmount(form.bars[i].second) ||
                                            mark.text == formatAmount(form.line[i].second);
                                 }),
                     qPrintable(mark.text));
            QVERIFY2(ledgerForm(mark.text), qPrintable(mark.text));
            marked << mark.text;
        }
        for (const QString& figure : marks) QVERIFY2(marked.contains(figure), qPrintable(marked.join(' ')));
        // Every period's name and figures in the tooltip of its bar, named on the axis or not.
        for (int i : {0, 1, count / 2, count - 1}) {
            const int at = shown.periodAt(shown.pixelOver(i)); // the period under the pointer's pixel
            QCOMPARE(shown.tooltip(i), QStringLiteral("%1\n時段總值: %2\n累積總值: %3")
                                           .arg(form.bars[at].first, formatAmount(form.bars[at].second),
                                                formatAmount(form.line[at].second)));
        }
        if (count == 3) QCOMPARE(shown.tooltip(1), QStringLiteral("2\n時段總值: -1,336,091.40\n累積總值: 63,048.60"));

        // The print: the same chart laid out on the page, read back from the PDF.
        const QString pdf = f.folder() + QStringLiteral("/chart.pdf");
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            QVERIFY(PageRenderer::writePdf(p->GmPreview1->document(), pdf));
            p->reject();
        });
        form.printActionExecute();
        QString text = pdfText(pdf);
        const QStringList words =
            text.remove(QChar(0x200B)).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QList<DrawnText>* part : {&shown.title, &shown.amounts})
            for (const DrawnText& d : *part)
                QVERIFY2(words.contains(d.text), qPrintable(d.text + QStringLiteral(" in\n") + text));
        for (const QString& word : words)
            QVERIFY2(!word.contains(QLatin1String("e+")) && !word.contains(QChar(0x2026)), qPrintable(word));
        checkPrintedMarks(form, pdfWords(pdf), shown.amounts);
        // The screen keeps its own names and marks.
        const ShownChart after(form);
        QCOMPARE(textsOf(after.marks), textsOf(shown.marks));
        QCOMPARE(textsOf(after.names), textsOf(shown.names));
    }

    // May 2023 and May 2024 by month: two places on the axis that both read "5", each name under its
    // own bar or point, bars and a line alone alike.
    void equalLabels()
    {
        cashSales(tavixTDateTime(2023, 5, 10, 10, 0, 0), tavixTDateTime(2024, 5, 20, 10, 0, 0));
        TAnalyseForm form;
        QVERIFY(shownFor4100(form));
        form.month->setChecked(true);
        for (const bool bars : {true, false}) {
            form.periodShow->setChecked(bars);
            form.accShow->setChecked(!bars);
            form.queryButtonClick();
            const ShownChart shown(form);
            QCOMPARE(shown.names.size(), 2);
            for (int i = 0; i < 2; ++i) {
                QCOMPARE(shown.names[i].text, QStringLiteral("5"));
                QVERIFY(qAbs(shown.names[i].rect.center().x() - shown.periodX(i)) < 2);
            }
        }
        form.periodShow->setChecked(true);
        form.accShow->setChecked(false);
        form.queryButtonClick();
        auto* series = form.Chart1->findChild<QBarSeries*>(QStringLiteral("Series1"));
        QVERIFY(series);
        QCOMPARE(series->count(), 1);
        QCOMPARE(series->barSets()[0]->at(0), 100.0);
        QCOMPARE(series->barSets()[0]->at(1), 40.0);
    }

    // Every bar in the default colour at the index of its key, read from the copied chart across each
    // bar (inside its left edge, its middle, inside its right edge): by month over thirteen months (May
    // twice, both gray; a negative bar), and by year (2023 and 2024, the list counted round); the
    // marks as before; the printed page in the same colours.
    void barColours()
    {
        for (int m = 1; m <= 12; ++m) {
            const tavixTDateTime when(2023, m, 10, 10, 0, 0);
            if (m == 3)
                voucher(m, when, 4100, 1210, 1300); // a return: the income's bar below 0
            else
                voucher(m, when, 1210, 4100, 1000 + 100 * m);
        }
        voucher(13, tavixTDateTime(2024, 5, 10, 10, 0, 0), 1210, 4100, 700);
        db.commit();
        const QMap<int, QColor> expected{{1, Qt::green},         {2, Qt::yellow},       {3, Qt::blue},
                                         {4, Qt::white},         {5, Qt::gray},         {6, Qt::magenta},
                                         {7, QColor(128, 0, 0)}, {8, Qt::darkGreen},    {9, QColor(128, 128, 0)},
                                         {10, Qt::darkBlue},     {11, Qt::darkMagenta}, {12, Qt::darkCyan},
                                         {2023, Qt::lightGray},  {2024, Qt::cyan}};
        TAnalyseForm form;
        QVERIFY(shownFor4100(form));
        for (QRadioButton* period : {form.month, form.year}) {
            period->setChecked(true);
            QTest::mouseClick(form.queryButton, Qt::LeftButton);
            QCOMPARE(form.bars.size(), period == form.month ? 13 : 2);
            const ShownChart shown(form);
            QTest::mouseClick(form.copyButton, Qt::LeftButton);
            const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
            const QPoint offset = form.chartView->viewport()->pos();
            QStringList wrong;
            const auto at = [&](double x, double y) {
                return shown.viewRect(QRectF(form.Chart1->mapToPosition(QPointF(x, y), shown.series()), QSizeF()))
                    .topLeft();
            };
            for (int i = 0; i < form.bars.size(); ++i) {
                const int key = form.bars[i].first.toInt();
                const double middle = form.bars[i].second / 2;
                const double left = at(i - 0.45, middle).x() + 2, right = at(i + 0.45, middle).x() - 2;
                for (const double x : {left, at(i, middle).x(), right}) {
                    const QColor seen = copied.pixelColor(QPoint(qRound(x), qRound(at(i, middle).y())) + offset);
                    if (seen.rgb() != expected.value(key).rgb())
                        wrong << QStringLiteral("%1: %2 for %3").arg(key).arg(seen.name(), expected.value(key).name());
                }
            }
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
            // The marks as before: the largest figure and the one below 0 marked, each at its bar.
            const QStringList figures =
                period == form.month ? QStringList{"2,200.00", "-1,300.00"} : QStringList{"17,200.00", "700.00"};
            for (const QString& figure : figures) {
                const auto mark = std::find_if(shown.marks.begin(), shown.marks.end(),
                                               [&](const DrawnText& d) { return d.text == figure; });
                QVERIFY2(mark != shown.marks.end(), qPrintable(figure));
                const int at = shown.periodAt(mark->rect.center().x());
                QCOMPARE(formatAmount(form.bars[at].second), figure);
            }
        }

        // The print by month: read back from its PDF, some row of the page crosses the bars above 0 in
        // their colours, bar after bar, each solid (the page is white, so the white bar is not looked for).
        form.month->setChecked(true);
        QTest::mouseClick(form.queryButton, Qt::LeftButton);
        QTest::qWait(0); // the chart laid out anew, as before any key a person presses next
        const QString pdf = f.folder() + QStringLiteral("/colours.pdf");
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            QVERIFY(PageRenderer::writePdf(p->GmPreview1->document(), pdf));
            p->reject();
        });
        form.printActionExecute();
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf, f.folder() + QStringLiteral("/colours")});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page = QImage(f.folder() + QStringLiteral("/colours.png")).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!page.isNull());
        QList<QRgb> colours, wanted;
        for (const QColor& c : expected)
            if (c != Qt::white) colours << c.rgb();
        for (const auto& bar : std::as_const(form.bars))
            if (bar.second > 0 && expected.value(bar.first.toInt()) != Qt::white)
                wanted << expected.value(bar.first.toInt()).rgb();
        // The palette's colour a pixel shows, within the few steps the PDF's reader may be off by.
        const auto paletteColour = [&colours](QRgb seen) -> QRgb {
            for (QRgb c : colours)
                if (qAbs(qRed(c) - qRed(seen)) <= 8 && qAbs(qGreen(c) - qGreen(seen)) <= 8 &&
                    qAbs(qBlue(c) - qBlue(seen)) <= 8)
                    return c;
            return 0;
        };
        bool crossed = false;
        for (int y = 0; y < page.height() && !crossed; ++y) {
            QList<QRgb> runs; // the palette's colours along the row, each over five pixels or more
            for (int x = 0; x < page.width();) {
                const QRgb c = paletteColour(page.pixel(x, y));
                int end = x + 1;
                while (end < page.width() && paletteColour(page.pixel(end, y)) == c) ++end;
                if (c && end - x >= 5) runs << c;
                x = end;
            }
            crossed = runs == wanted;
        }
        QVERIFY(crossed);
    }

    // With db/fr/TAnalyseForm.fr3 the print goes through the template: F11, the preview's PDF button,
    // and the page holds the template's texts, the screen's fields and the chart in Image1.
    void templatePrint()
    {
        cashSales(tavixTDateTime(2023, 1, 5, 10, 0, 0), tavixTDateTime(2023, 3, 5, 10, 0, 0));
        ReportTemplate t = ReportTemplate::builtIn();
        t.find("Memo3").setMemoText(QStringLiteral("圖表範本 [reportTitle]"));
        TemplateObject page = t.find("Page1");
        TemplateObject chart = page.addChild(TemplateKind::Picture);
        chart.setName(QStringLiteral("Image1"));
        chart.setGeometry(QRectF(20, 200, 600, 360));
        const QString path = TemplateScreens::templatePath(QStringLiteral("TAnalyseForm"));
        QDir().mkpath(QFileInfo(path).path());
        const auto removeTemplate =
            qScopeGuard([&path] { QFile::remove(path); }); // the company's other tests print without it
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(t.toXml());
        }
        ScriptedFileChooser files;
        ScopedService<FileChooser> useFiles{&files};
        const QString pdf = f.folder() + QStringLiteral("/template-chart.pdf");
        files.answers << pdf;

        TAnalyseForm form;
        form.FillAccountTabs();
        form.resize(1000, 700);
        form.show();
        QVERIFY(form.accPageControl->selectAccount(4100));
        form.month->setChecked(true);
        form.queryButtonClick();
        QString templateName;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            templateName = p->templateFileName();
            p->pdfButtonClick();
            p->reject();
        });
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F11);
        QVERIFY(templateName.endsWith(QStringLiteral("fr/TAnalyseForm.fr3")));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("圖表範本 銷售收入每月分析圖表")), qPrintable(text));
        QVERIFY2(text.contains(companyNameText()), qPrintable(text));
        // One picture on the page, about as wide as tall as the chart's box (600 x 360).
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(images.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'));
        QStringList pictures;
        for (const QString& line : lines.mid(2))
            if (line.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image"))
                pictures << line.simplified();
        QCOMPARE(pictures.size(), 1);
        const QStringList fields = pictures[0].split(QLatin1Char(' '));
        const double width = fields[3].toDouble(), height = fields[4].toDouble();
        QVERIFY2(width > 100 && height > 100 && qAbs(width / height - 600.0 / 360.0) < 0.5, qPrintable(pictures[0]));
    }
};

QTEST_MAIN(AnalysisTest)
#include "tst_Analysis.moc"
