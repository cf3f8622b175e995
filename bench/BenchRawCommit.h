#pragma once
// The floor a save with its commit is read against: one durable one-row commit through plain SQLite on
// a file in the benchmark folder, with the pragmas the store uses (the page size of its new files, WAL,
// exclusive locking, synchronous=FULL). CpuSplit reports the CPU time in user space and in the kernel
// per iteration.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include <sqlite3.h>
#include <sys/resource.h>

#include "BenchLedger.h"

// The process's CPU time in user space and in the kernel (the writes and syncs of the commits), read
// around a benchmark's loop and reported per iteration.
struct CpuSplit {
    struct rusage start {};
    CpuSplit() { getrusage(RUSAGE_SELF, &start); }
    static double us(const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; }
    void report(benchmark::State& state) const
    {
        struct rusage end {};
        getrusage(RUSAGE_SELF, &end);
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["user_us"] = (us(end.ru_utime) - us(start.ru_utime)) / n;
        state.counters["kernel_us"] = (us(end.ru_stime) - us(start.ru_stime)) / n;
    }
};

inline void rawExec(sqlite3* h, const char* sql)
{
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) benchFailed(sqlite3_errmsg(h));
}

// One row inserted and committed per iteration.
inline void runRawWalCommit(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(QDir(benchFolder()).filePath(QStringLiteral("raw.sqlite")));
    sqlite3* h = nullptr;
    if (sqlite3_open(path.constData(), &h) != SQLITE_OK) benchFailed("cannot open the raw file");
    rawExec(h, ("PRAGMA page_size=" + QByteArray::number(dbDatabase::pageSizeOfNewFiles)).constData());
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
