#pragma once
// The company the ledger benchmarks stand on: the ledger "Bench" in the benchmark folder (BenchLedger.h)
// with its data folder beside it, two decimal places and the built-in chart.
#include <QDir>

#include "BenchLedger.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "core/Amounts.h"
#include "core/Core.h"

inline void openBenchCompany()
{
    decimalPlaces = 2;
    const QDir folder(benchFolder());
    folder.mkpath(QStringLiteral("db"));
    setDataFolder(folder.filePath(QStringLiteral("db")));
    if (!db.open(QStringLiteral("Bench"), folder.filePath(QStringLiteral("db/Bench.tav"))))
        benchFailed("cannot open the ledger");
    lumora::ChartOfAccounts chart;
    if (!chart.importBuiltin().ok()) benchFailed("cannot import the built-in chart");
}

// The bench company with its ledger settings row; returns the chart's leaf accounts.
inline std::vector<dbReference<AccCat>> openBenchCompanyLeaves(const AccValue& settings = AccValue())
{
    openBenchCompany();
    insert(settings);
    std::vector<dbReference<AccCat>> leaves;
    dbCursor<AccCat> c;
    for (AccCat* a = c.select("length(childs)=0") ? c.first() : nullptr; a; a = c.next())
        leaves.push_back(c.currentId());
    return leaves;
}
