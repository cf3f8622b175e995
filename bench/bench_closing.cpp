// Closings and demonstration data on a generated ledger of 100,000 voucher lines (LUMORA_BENCH_VOUCHERS
// gives the number of lines; two per voucher, over three years, about 40 leaf accounts) with two
// earlier closings. Each pair compares the program's road with the raw SQL it rests on:
//   - the period's result (LedgerBalances::periodResult) and a whole closing (YearEndRules::close with
//     its commit) against one aggregate query over the same period;
//   - a demonstration run of 30,000 vouchers (DemoLedgerBuilder through VoucherPosting) against raw
//     prepared inserts of the same headers and lines. Both are rolled back after each run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <random>
#include <sqlite3.h>

#include "BenchClosings.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/DemoLedgerBuilder.h"
#include "core/Amounts.h"
#include "core/Core.h"

using namespace lumora;

namespace {
constexpr int demoVouchers = 30000;
std::vector<dbReference<AccCat>> leaves;
tavixTDateTime periodStart; // the second closing's stamp
const tavixTDateTime periodEnd = YearEndRules::closingStamp(QDate(2023, 12, 31));

void openLedger()
{
    static bool opened = false;
    if (opened) return;
    opened = true;
    leaves = openBenchLedgerWithClosings(benchVoucherCount() / 2);
    periodStart = YearEndRules::latestClosing()->stamp;
}

double rawPeriodQuery()
{
    dbStatement st(
        QStringLiteral("SELECT v.accCat, total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
                       "WHERE g.transDate > ?1 AND g.transDate <= ?2 GROUP BY v.accCat"));
    st.bind(1, periodStart.stamp).bind(2, periodEnd.stamp);
    double sum = 0;
    while (st.next()) sum += st.real(1);
    return sum;
}

void BM_RawPeriodQuery(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) benchmark::DoNotOptimize(rawPeriodQuery());
    state.counters["lines"] = benchVoucherCount();
}

void BM_PeriodResult(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) benchmark::DoNotOptimize(LedgerBalances::periodResult(periodStart, periodEnd));
}

void BM_Closing(benchmark::State& state)
{
    openLedger();
    dbCursor<AccCat> equity;
    equity.select("accCode=3100");
    const dbReference<AccCat> account = equity.currentId();
    for (auto _ : state) {
        if (!YearEndRules::close(QDate(2023, 12, 31), account).refusal.isEmpty())
            benchFailed("the closing was refused");
        db.commit();
        state.PauseTiming();
        YearEndRules::cancelLatest();
        db.commit();
        state.ResumeTiming();
    }
}

void BM_RawDemoInserts(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        dbStatement header(
            QStringLiteral("INSERT INTO GeneralLedger(id, transDate, remark, type) VALUES(?1, ?2, ?3, 0)"));
        dbStatement line(
            QStringLiteral("INSERT INTO Voucher(accCat, description, value, generalLedger) VALUES(?1, ?2, ?3, ?4)"));
        std::mt19937 gen(3);
        const tavixTDateTime from(QDate(2024, 1, 1));
        for (int i = 0; i < demoVouchers; ++i) {
            const int id = 10000000 + i;
            const QString number = QString::number(id);
            header.reset();
            header.bind(1, id).bind(2, from.stamp + double(gen() % 365)).bind(3, QStringLiteral("示範傳票 ") + number);
            header.execute();
            const qint64 oid = sqlite3_last_insert_rowid(db.handle());
            const double amount = 100 + double(gen() % 99999) / 100;
            line.reset();
            line.bind(1, leaves[gen() % leaves.size()])
                .bind(2, QStringLiteral("示範借項 ") + number)
                .bind(3, amount)
                .bind(4, oid);
            line.execute();
            line.reset();
            line.bind(1, leaves[gen() % leaves.size()])
                .bind(2, QStringLiteral("示範貸項 ") + number)
                .bind(3, -amount)
                .bind(4, oid);
            line.execute();
        }
        state.PauseTiming();
        db.rollback();
        state.ResumeTiming();
    }
    state.counters["vouchers"] = demoVouchers;
}

void BM_DemoRun(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        auto gen = std::make_shared<std::mt19937>(3);
        DemoLedgerBuilder builder([gen](quint32 bound) { return quint32((*gen)() % bound); });
        const DemoLedgerBuilder::Result r =
            builder.run(demoVouchers, tavixTDateTime(QDate(2024, 1, 1)), tavixTDateTime(QDate(2024, 12, 31)));
        if (r.added != demoVouchers) benchFailed("the demonstration run was refused");
        state.PauseTiming();
        db.rollback();
        state.ResumeTiming();
    }
    state.counters["vouchers"] = demoVouchers;
}
} // namespace

BENCHMARK(BM_RawPeriodQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodResult)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Closing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDemoInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRun)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
