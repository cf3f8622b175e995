// The quick cash book's opening balance of a main account (the busiest asset account) (quickOpeningBalanceText, resting
// on LedgerBalances::balanceAtStartOf) on a generated ledger of 1,000,000 voucher lines (two per voucher, over three
// years; LUMORA_BENCH_VOUCHERS gives another number of lines) with two closings, against one raw SQLite query that
// gives the same number: the latest closing's stored value plus the account's lines after it and before the day.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchClosings.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/quickbook/QuickBook.h"

using namespace lumora;

namespace {
const QDate day(2023, 6, 15);
dbReference<AccCat> mainAccount;
std::optional<Closing> closing;

int lineCount() { return std::getenv("LUMORA_BENCH_VOUCHERS") ? benchVoucherCount() : 1000000; }

double rawOpening()
{
    dbStatement st(QStringLiteral(
        "SELECT (SELECT value FROM YearEndValue WHERE yearEnd = ?2 AND accCat = ?1 ORDER BY oid LIMIT 1), "
        "total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
        "WHERE v.accCat = ?1 AND g.transDate > ?3 AND g.transDate < ?4"));
    st.bind(1, mainAccount).bind(2, closing->ref).bind(3, closing->stamp.stamp).bind(4, tavixTDateTime(day).stamp);
    if (!st.next()) benchFailed("the raw query gave no row");
    return st.real(0) + st.real(1);
}

void openLedger()
{
    static bool opened = false;
    if (opened) return;
    opened = true;
    openBenchLedgerWithClosings(lineCount() / 2);
    closing = YearEndRules::closingBefore(tavixTDateTime(day));
    // The main account: the asset account with the most lines, as a busy bank account.
    dbStatement busiest(
        QStringLiteral("SELECT v.accCat FROM Voucher v JOIN AccCat a ON a.oid = v.accCat WHERE a.type = 1 "
                       "GROUP BY v.accCat ORDER BY count(*) DESC LIMIT 1"));
    if (busiest.next()) mainAccount = dbReference<AccCat>(oid_t(busiest.integer(0)));
    if (!closing || mainAccount.isNull()) benchFailed("no closing or no asset account with lines");
    const double program = LedgerBalances::balanceAtStartOf(mainAccount, day);
    if (std::abs(program - roundToLedger(rawOpening())) > 0.001) benchFailed("the two roads disagree");
    if (!quickOpeningBalanceText(mainAccount, day)) benchFailed("no opening text");
}

void BM_RawOpeningQuery(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) benchmark::DoNotOptimize(rawOpening());
    state.counters["lines"] = lineCount();
    dbStatement st(QStringLiteral("SELECT count(*) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
                                  "WHERE v.accCat = ?1 AND g.transDate > ?2 AND g.transDate < ?3"));
    st.bind(1, mainAccount).bind(2, closing->stamp.stamp).bind(3, tavixTDateTime(day).stamp);
    state.counters["summed"] = st.next() ? double(st.integer(0)) : -1;
    state.counters["opening"] = rawOpening();
}

void BM_QuickOpeningBalance(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) benchmark::DoNotOptimize(quickOpeningBalanceText(mainAccount, day));
}
} // namespace

BENCHMARK(BM_RawOpeningQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickOpeningBalance)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
