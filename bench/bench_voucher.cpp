// Saving one voucher (validation, header, lines, the next number and the commit) on a ledger of
// 100,000 vouchers (LUMORA_BENCH_VOUCHERS scales it), and the same save refused at its last line.
// BM_RawWalCommit is the floor the save is read against (BenchRawCommit.h). The program folds the log
// into the company file when idle after a save: BM_SaveVoucherAfterFold times the save that follows a
// fold (the log written again from its start), BM_FoldAfterSave the fold of one save itself.
#include <benchmark/benchmark.h>

#include "BenchCompany.h"
#include "BenchRawCommit.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "core/Amounts.h"
#include "shell/Services.h"

using namespace lumora;

namespace {
bool opened = false;
int voucherCount = 0;
int nextId = 0;

void openLedger()
{
    if (opened) return;
    opened = true;
    voucherCount = benchVoucherCount();
    const std::vector<dbReference<AccCat>> leaves = openBenchCompanyLeaves();
    insertBenchVouchers(voucherCount, leaves, [](int) { return 2; });
    YearEnd closing;
    closing.transDate = tavixTDateTime(2021, 12, 31, 23, 59, 0);
    insert(closing);
    db.commit();
    nextId = voucherCount + 1;
}

VoucherDraft draft(int id, const QString& lastCode)
{
    VoucherDraft d;
    d.idText = QString::number(id);
    d.date = QDate(2024, 3, 1);
    d.timeText = QStringLiteral("10:30");
    d.remark = QStringLiteral("進貨");
    d.rows = {VoucherRow{}, VoucherRow{"1210", "", "現金", "1,250.00", ""},
              VoucherRow{"6100", "", "租金", "250.00", ""}, VoucherRow{lastCode, "", "銷售", "", "1,500.00"}};
    return d;
}

void BM_SaveVoucherWithCommit(benchmark::State& state)
{
    openLedger();
    const CpuSplit cpu;
    for (auto _ : state) {
        if (!VoucherSaver::save(draft(nextId++, QStringLiteral("4100"))).stored)
            benchFailed("a valid voucher was refused");
        db.commit();
    }
    cpu.report(state);
    state.counters["vouchers"] = voucherCount;
}

void BM_SaveVoucherAfterFold(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        state.PauseTiming();
        if (db.foldLog() == dbLogFold::Failed) benchFailed("the log was not folded");
        state.ResumeTiming();
        if (!VoucherSaver::save(draft(nextId++, QStringLiteral("4100"))).stored)
            benchFailed("a valid voucher was refused");
        db.commit();
    }
}

void BM_FoldAfterSave(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        state.PauseTiming();
        if (!VoucherSaver::save(draft(nextId++, QStringLiteral("4100"))).stored)
            benchFailed("a valid voucher was refused");
        db.commit();
        state.ResumeTiming();
        if (db.foldLog() != dbLogFold::Folded) benchFailed("the log was not folded");
    }
}

void BM_SaveVoucherRefusedAtLastLine(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        if (VoucherSaver::save(draft(nextId, QStringLiteral("4000"))).stored)
            benchFailed("a voucher on a parent account was stored");
    }
}
void BM_RawWalCommit(benchmark::State& state) { runRawWalCommit(state); }
} // namespace

BENCHMARK(BM_RawWalCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveVoucherWithCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveVoucherAfterFold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoldAfterSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveVoucherRefusedAtLastLine)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
