// The supplier list's search as at a past day over 2,000 suppliers and 200,000 payables and payments
// spread over three years, beside one raw SQLite query that computes the same balances (suppliers
// joined to per-supplier sums of the documents after the day) on the same file. The search should
// take at most three times the raw query.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include "BenchCompany.h"
#include "BenchSuppliers.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "parties/PartyBalance.h"
#include "core/Amounts.h"
#include "core/Core.h"

using namespace lumora;

namespace {
constexpr int kSuppliers = 2000;
constexpr int kDocuments = 200000;
// About halfway through the three years of documents, so roughly half of them fall after the day
// and have to be undone.
const QDate kDay(2022, 6, 30);

void openLedger()
{
    // The library may call each benchmark function several times to settle its iteration count;
    // the flag keeps the data from being inserted again.
    static bool opened = false;
    if (opened) return;
    opened = true;
    openBenchCompany();
    const std::vector<dbReference<Supplier>> suppliers =
        insertBenchSuppliers(kSuppliers, dbReference<AccCat>(), [](int i) { return 1000.0 + i; });
    const tavixTDateTime start(2021, 1, 1, 9, 0, 0);
    for (int d = 0; d < kDocuments; ++d) {
        const auto supplier = benchSupplierOf(suppliers, d);
        // 1095.0 keeps the division in floating point: d = 100000 lands 547.5 days after the
        // start, where integers would drop the half day.
        const tavixTDateTime when(start.stamp + (d * 1095.0) / kDocuments);
        if (d % 2 == 0) {
            Payable p;
            p.supplier = supplier;
            p.dueDate = when;
            p.amount = 10 + d % 97;
            insert(p);
        } else {
            Pay p;
            p.supplier = supplier;
            p.transDate = when;
            p.amount = 5 + d % 41;
            // False for d = 5, 15, 25 and so on, one payment in five; the raw query leaves these
            // out.
            p.payable = d % 5 != 0;
            insert(p);
        }
    }
    db.commit();
}

void BM_SupplierSearchAsAtPastDay(benchmark::State& state)
{
    openLedger();
    PartyListFilter filter;
    filter.day = kDay;
    for (auto _ : state) {
        const QVector<PartyListRow> rows = PartyBalance(PartyKind::Supplier).list(filter);
        if (rows.size() != kSuppliers) benchFailed("the search did not list every supplier");
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_RawBalanceQuery(benchmark::State& state)
{
    openLedger();
    const double end = PartyBalance::endOfDay(kDay).stamp;
    for (auto _ : state) {
        // Works back from the stored amount: 1000 with later payments of 200 and later payables of
        // 300 gives 900. Each table is summed per supplier before its join, since joining both
        // directly would multiply the rows. A supplier with no later documents gets NULL from the
        // LEFT JOIN, which coalesce turns into 0. Preparing the statement is part of the timed
        // work.
        dbStatement st(QStringLiteral(
            "SELECT s.oid, s.id, s.name, s.amount + coalesce(p.t, 0) - coalesce(b.t, 0) FROM Supplier s "
            "LEFT JOIN (SELECT supplier, sum(amount) t FROM Pay WHERE transDate > ?1 AND payable GROUP BY supplier) p "
            "ON p.supplier = s.oid "
            "LEFT JOIN (SELECT supplier, sum(amount) t FROM Payable WHERE dueDate > ?1 GROUP BY supplier) b "
            "ON b.supplier = s.oid"));
        st.bind(1, end);
        int n = 0;
        double total = 0;
        while (st.next()) {
            ++n;
            // Column 3, counted from 0, is the computed balance.
            total += st.real(3);
        }
        if (n != kSuppliers) benchFailed("the raw query did not read every supplier");
        benchmark::DoNotOptimize(total);
    }
}
} // namespace

BENCHMARK(BM_SupplierSearchAsAtPastDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBalanceQuery)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken its own flags out of argv, so whatever is left is a mistyped
    // option and ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
