// Saving one voucher (validation, header, lines, the next number and the commit) on a ledger of
// 100,000 vouchers (LUMORA_BENCH_VOUCHERS scales it), and the same save refused at its last line.
// BM_RawWalCommit is the floor the save is read against: one durable one-row commit through plain SQLite
// on a file in the same folder, with the pragmas the store uses (WAL, exclusive locking, synchronous=FULL).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <sys/resource.h>

#include "BenchCompany.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/VoucherSaver.h"
#include "shell/Amounts.h"
#include "shell/Services.h"

using namespace lumora;

namespace {
// The process's CPU time in user space and in the kernel (the writes and syncs of the commits), read
// around a benchmark's loop and reported per iteration.
struct CpuSplit {
    struct rusage start {};
    CpuSplit() { getrusage(RUSAGE_SELF, &start); }
    static double us(const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; }
    void report(benchmark::State& state) const {
        struct rusage end {};
        getrusage(RUSAGE_SELF, &end);
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["user_us"] = (us(end.ru_utime) - us(start.ru_utime)) / n;
        state.counters["kernel_us"] = (us(end.ru_stime) - us(start.ru_stime)) / n;
    }
};

bool opened = false;
int voucherCount = 0;
int nextId = 0;

void openLedger() {
    if (opened) return;
    opened = true;
    voucherCount = benchVoucherCount();
    openBenchCompany();
    AccValue settings;
    insert(settings);
    std::vector<dbReference<AccCat>> leaves;
    {
        dbCursor<AccCat> c;
        for (AccCat* a = c.select("length(childs)=0") ? c.first() : nullptr; a; a = c.next()) leaves.push_back(c.currentId());
    }
    insertBenchVouchers(voucherCount, leaves, [](int) { return 2; });
    YearEnd closing;
    closing.transDate = tavixTDateTime(2021, 12, 31, 23, 59, 0);
    insert(closing);
    db.commit();
    nextId = voucherCount + 1;
}

VoucherDraft draft(int id, const QString& lastCode) {
    VoucherDraft d;
    d.idText = QString::number(id);
    d.date = QDate(2024, 3, 1);
    d.timeText = QStringLiteral("10:30");
    d.remark = QStringLiteral("進貨");
    d.rows = {VoucherRow{},
              VoucherRow{"1210", "", "現金", "1,250.00", ""},
              VoucherRow{"6100", "", "租金", "250.00", ""},
              VoucherRow{lastCode, "", "銷售", "", "1,500.00"}};
    return d;
}

void BM_SaveVoucherWithCommit(benchmark::State& state) {
    openLedger();
    const CpuSplit cpu;
    for (auto _ : state) {
        if (!VoucherSaver::save(draft(nextId++, QStringLiteral("4100"))).stored) benchFailed("a valid voucher was refused");
        db.commit();
    }
    cpu.report(state);
    state.counters["vouchers"] = voucherCount;
}

void BM_SaveVoucherRefusedAtLastLine(benchmark::State& state) {
    openLedger();
    for (auto _ : state) {
        if (VoucherSaver::save(draft(nextId, QStringLiteral("4000"))).stored) benchFailed("a voucher on a parent account was stored");
    }
}
void rawExec(sqlite3* h, const char* sql) {
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) benchFailed(sqlite3_errmsg(h));
}

void BM_RawWalCommit(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(QDir(benchFolder()).filePath(QStringLiteral("raw.sqlite")));
    sqlite3* h = nullptr;
    if (sqlite3_open(path.constData(), &h) != SQLITE_OK) benchFailed("cannot open the raw file");
    rawExec(h, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
               "CREATE TABLE IF NOT EXISTS t (oid INTEGER PRIMARY KEY, n INTEGER, remark TEXT)");
    sqlite3_stmt* ins = nullptr;
    if (sqlite3_prepare_v2(h, "INSERT INTO t (n, remark) VALUES (?1, '進貨')", -1, &ins, nullptr) != SQLITE_OK)
        benchFailed("cannot prepare the raw insert");
    int n = 0;
    const CpuSplit cpu;
    for (auto _ : state) {
        rawExec(h, "BEGIN");
        sqlite3_bind_int(ins, 1, ++n);
        if (sqlite3_step(ins) != SQLITE_DONE) benchFailed("raw insert failed");
        sqlite3_reset(ins);
        rawExec(h, "COMMIT");
    }
    cpu.report(state);
    sqlite3_finalize(ins);
    sqlite3_close(h);
}
}  // namespace

BENCHMARK(BM_RawWalCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveVoucherWithCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveVoucherRefusedAtLastLine)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
