// Opening the voucher list (F4) on a ledger of 100,000 vouchers (LUMORA_BENCH_VOUCHERS scales it)
// that lists its 1,000 newest: the whole screen as a person opens it, and its search alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include "BenchCompany.h"
#include "BenchScreens.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/TGeneralLedgerListForm.h"
#include "ledger/vouchers/VoucherSearch.h"
#include "platform/ReportGrid.h"
#include "platform/ReportGrid.h"
#include "core/Amounts.h"
#include "shell/Services.h"

using namespace lumora;

namespace {
bool opened = false;
int voucherCount = 0;

// Both benchmarks call this before their loop, so either can run alone and the filling is never
// timed.
void openLedger()
{
    if (opened) return;
    opened = true;
    voucherCount = benchVoucherCount();
    AccValue settings;
    settings.beginDate = tavixTDateTime(2020, 1, 1, 0, 0, 0);
    settings.orderMethod = 1; // newest first
    // Both benchmarks check for exactly this number of rows, so a change here must be made there
    // too.
    settings.listCount = 1000;
    const std::vector<dbReference<AccCat>> leaves = openBenchCompanyLeaves(settings);
    // Ids 3, 4 and 5 get two, three and four lines: three on average.
    insertBenchVouchers(voucherCount, leaves, [](int id) { return 2 + id % 3; });
    db.commit();
}

void BM_OpenVoucherList(benchmark::State& state)
{
    openLedger();
    int listed = 0;
    for (auto _ : state) {
        // Made inside the loop, so each pass pays for building and destroying the form as well as
        // showing it.
        TGeneralLedgerListForm list;
        list.show();
        QApplication::processEvents(); // laid out and painted once
        // One grid row is the heading: 1,001 rows mean 1,000 vouchers.
        listed = list.grid->rowCount() - 1;
        benchmark::DoNotOptimize(listed);
    }
    // A ledger scaled below 1,000 vouchers also ends here.
    if (listed != 1000) benchFailed("the list did not show 1,000 vouchers");
    state.counters["vouchers"] = voucherCount;
}

void BM_SearchNewestVouchers(benchmark::State& state)
{
    openLedger();
    // No row limit is set in the filter; the 1,000 expected below is the listCount of the
    // settings.
    VoucherSearchFilter filter;
    filter.from = tavixTDateTime(2020, 1, 1, 0, 0, 0);
    filter.to = tavixTDateTime(2030, 12, 31, 23, 59, 0);
    filter.order = VoucherSearchFilter::Descending;
    for (auto _ : state) {
        const QVector<VoucherListRow> rows = searchVouchers(filter);
        if (rows.size() != 1000) benchFailed("the search did not find 1,000 vouchers");
        db.commit();
    }
}
} // namespace

BENCHMARK(BM_OpenVoucherList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNewestVouchers)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runScreenBenchmarks(argc, argv); }
