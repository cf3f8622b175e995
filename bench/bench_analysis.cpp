// The analysis chart by day over two years: a demonstration book of LUMORA_BENCH_DEMO vouchers (4,000
// unless told) from 2023-01-01 to 2024-12-31, so that nearly every day has lines on the assets or the
// liabilities; the balance sheet analysis by day draws some 730 periods as bars and a line.
//   - BM_AnalysisByDay: the button pressed to the chart drawn (the analysis, the series, the axes, the
//     names and marks that fit, one paint of the chart);
//   - BM_ChartDrawByDay: one paint of the chart that run left;
//   - BM_AnalysisRunByDay: the analysis alone (the sums by day), the floor under the other two.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QRadioButton>
#include <random>

#include "BenchCompany.h"
#include "BenchScreens.h"
#include "ledger/vouchers/DemoLedgerBuilder.h"
#include "reports/ChartAnalysis.h"
#include "reports/TAnalyseForm.h"
#include "shell/DateField.h"

using namespace lumora;

namespace {

const tavixTDateTime from(2023, 1, 1, 0, 0, 0);
const tavixTDateTime to(2024, 12, 31, 23, 59, 59);

void openBook()
{
    static bool opened = false;
    if (opened) return;
    opened = true;
    openBenchCompanyLeaves();
    const char* n = std::getenv("LUMORA_BENCH_DEMO");
    const int count = n && std::atoi(n) > 0 ? std::atoi(n) : 4000;
    auto gen = std::make_shared<std::mt19937>(7);
    DemoLedgerBuilder builder([gen](quint32 bound) { return quint32((*gen)() % bound); });
    if (builder.run(count, from, tavixTDateTime(QDate(2024, 12, 31))).added != count)
        benchFailed("the demonstration run was refused");
    db.commit();
}

// The screen by day over the two years, both switches on.
struct DayChart {
    TAnalyseForm form;
    DayChart()
    {
        form.FillAccountTabs();
        form.resize(1024, 768);
        form.show();
        form.day->setChecked(true);
        form.periodShow->setChecked(true);
        form.accShow->setChecked(true);
        form.fromDate->setDateTime(from.asDateTime());
        form.toDate->setDateTime(to.asDateTime());
    }
    void run()
    {
        form.bsAnalyseButtonClick();
        QApplication::processEvents(); // laid out
        QApplication::sendPostedEvents(nullptr,
                                       QEvent::DeferredDelete); // the last run's items gone, as the event loop does
    }
};

void BM_AnalysisByDay(benchmark::State& state)
{
    openBook();
    DayChart chart;
    for (auto _ : state) {
        chart.run();
        benchmark::DoNotOptimize(chart.form.chartView->grab());
    }
    if (chart.form.bars.size() < 700) benchFailed("fewer than 700 days drawn");
    state.counters["periods"] = double(chart.form.bars.size());
}

void BM_ChartDrawByDay(benchmark::State& state)
{
    openBook();
    DayChart chart;
    chart.run();
    for (auto _ : state) benchmark::DoNotOptimize(chart.form.chartView->grab());
    state.counters["periods"] = double(chart.form.bars.size());
}

void BM_AnalysisRunByDay(benchmark::State& state)
{
    openBook();
    const ChartAnalysis::Request r{ChartAnalysis::BalanceSheet, 0, 0, from, to, LedgerBalances::Period::Day};
    size_t periods = 0;
    for (auto _ : state) {
        periods = ChartAnalysis::run(r).size();
        db.commit();
    }
    state.counters["periods"] = double(periods);
}

} // namespace

BENCHMARK(BM_AnalysisByDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartDrawByDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisRunByDay)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runScreenBenchmarks(argc, argv); }
