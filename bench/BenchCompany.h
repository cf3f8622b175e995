#pragma once
// The company the ledger benchmarks stand on: the ledger "Bench" in the benchmark folder (BenchLedger.h)
// with its data folder beside it, two decimal places and the built-in chart.
#include <QDir>

#include "BenchLedger.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "shell/Amounts.h"
#include "shell/Core.h"

inline void openBenchCompany() {
    decimalPlaces = 2;
    const QDir folder(benchFolder());
    folder.mkpath(QStringLiteral("db"));
    setDataFolder(folder.filePath(QStringLiteral("db")));
    if (!db.open(QStringLiteral("Bench"), folder.filePath(QStringLiteral("db/Bench.tav")))) benchFailed("cannot open the ledger");
    lumora::ChartOfAccounts chart;
    if (!chart.importBuiltin().ok()) benchFailed("cannot import the built-in chart");
}
