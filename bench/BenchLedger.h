#pragma once
// The generated ledger the benchmarks share: how many vouchers (100,000 unless LUMORA_BENCH_VOUCHERS
// says otherwise) and the vouchers themselves, spread over three years and posted to leaf accounts.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "store/Store.h"

// Ends the program when the ledger cannot be set up or a step that must succeed fails; unlike abort()
// this still removes the folder.
[[noreturn]] inline void benchFailed(const char* what)
{
    std::fprintf(stderr, "benchmark failed: %s\n", what);
    std::exit(EXIT_FAILURE);
}

// The folder the ledger lives in: a temporary folder made on first use and removed with everything in
// it when the program ends, the ledger closed first (a ledger of 100,000 vouchers is about 20 MB).
inline QString benchFolder()
{
    struct Folder {
        QTemporaryDir dir;
        ~Folder() { db.close(); }
    };
    static Folder folder;
    if (!folder.dir.isValid()) benchFailed("cannot make a temporary folder");
    return folder.dir.path();
}

inline int benchVoucherCount()
{
    const char* n = std::getenv("LUMORA_BENCH_VOUCHERS");
    return n ? std::atoi(n) : 100000;
}

// Inserts vouchers 1..count from 2021-01-01 09:00 over three years (not committed). Voucher `id` has
// linesOf(id) lines over `leaves`, the last one balancing the others. Returns the number of lines.
inline int insertBenchVouchers(int count, const std::vector<dbReference<AccCat>>& leaves, int (*linesOf)(int id))
{
    const tavixTDateTime start(2021, 1, 1, 9, 0, 0);
    int lines = 0;
    for (int id = 1; id <= count; ++id) {
        GeneralLedger g;
        g.id = id;
        g.transDate = tavixTDateTime(start.stamp + (id * 1095.0) / count);
        g.remark = QStringLiteral("傳票 %1").arg(id);
        const auto ref = insert(g);
        const int n = linesOf(id);
        double rest = 0;
        for (int k = 0; k < n; ++k) {
            Voucher v;
            v.accCat = leaves[size_t((id * 7 + k * 13) % int(leaves.size()))];
            v.description = QStringLiteral("摘要");
            v.value = k + 1 < n ? double((id % 997) + k + 1) : -rest;
            rest += v.value;
            v.generalLedger = ref;
            insert(v);
            ++lines;
        }
    }
    return lines;
}
