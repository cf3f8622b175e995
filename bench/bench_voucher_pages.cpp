// The voucher list's pages (F4, every voucher chosen, F11): the pages of 30,000 and of 99,999
// vouchers (two to four lines each, the most the list holds) prepared in the report preview as the
// list prepares them. Reports the time and the memory the preparation needs: the process's peak
// resident size above what it held before (VmHWM, reset before each run), whole and per page.
#include <benchmark/benchmark.h>

#include <QFile>

#include "BenchCompany.h"
#include "BenchMemory.h"
#include "BenchScreens.h"
#include "ledger/vouchers/VoucherPage.h"
#include "output/TPrintPreviewUForm.h"

#include <vector>

namespace {
std::vector<oid_t> vouchers;

void openLedger()
{
    if (!vouchers.empty()) return;
    const std::vector<dbReference<AccCat>> leaves = openBenchCompanyLeaves();
    insertBenchVouchers(99999, leaves, [](int id) { return 2 + id % 3; });
    db.commit();
    dbCursor<GeneralLedger> c;
    for (GeneralLedger* g = c.select() ? c.first() : nullptr; g; g = c.next())
        vouchers.push_back(c.currentId().getOid());
    db.commit();
    if (vouchers.size() != 99999) benchFailed("the ledger does not hold 99,999 vouchers");
}

void BM_VoucherPages(benchmark::State& state)
{
    openLedger();
    const int count = int(state.range(0));
    const QVector<oid_t> chosen(vouchers.begin(), vouchers.begin() + count);
    double grownKb = 0;
    int pages = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = statusKb("VmRSS:");
        {
            TPrintPreviewUForm preview;
            if (!DrawVoucherPages(preview, chosen)) benchFailed("the pages were not prepared");
            preview.FormShow(); // the pages the preview shows and prints
            pages = preview.document().pageCount();
            grownKb = statusKb("VmHWM:") - before;
        }
        db.commit();
    }
    if (pages < count) benchFailed("a voucher has no page");
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = grownKb / 1024.0;
    state.counters["KB_per_page"] = grownKb / pages;
}
} // namespace

BENCHMARK(BM_VoucherPages)->Arg(30000)->Arg(99999)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runScreenBenchmarks(argc, argv); }
