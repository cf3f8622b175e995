// The ledger reports on a generated ledger: LUMORA_BENCH_VOUCHERS vouchers (100,000 unless told; 2 or 3
// lines each, so 250,000 lines; 400,000 give 1,000,000) over three years with two closings, the first
// line of every voucher on one account (the enquiry's account, 100,000 lines at the default size).
// Each report is timed from the query to its filled rows, beside the raw SQL it would otherwise rest on:
//   - BM_RawGroupBy: every line since the latest closing summed per account (what a trial balance or a
//     balance sheet summing lines must do) against BM_TrialBalance and BM_BalanceSheet;
//   - BM_RawEnquirySelect (first rows / all rows) against BM_Enquiry (the listing with its balances);
//   - BM_LedgerReport (the default period), BM_BalanceSheetComparison (12 months), BM_StartupBuildSheet.
#include <benchmark/benchmark.h>

#include "BenchCompany.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "reports/AccountEnquiry.h"
#include "reports/BalanceSheet.h"
#include "reports/LedgerReport.h"
#include "reports/PeriodEnds.h"
#include "reports/ReportFrame.h"
#include "reports/SheetComparison.h"
#include "reports/TrialBalance.h"

using namespace lumora;

namespace {

std::vector<dbReference<AccCat>> leaves;
dbReference<AccCat> busy;
int busyCode = 0;
tavixTDateTime afterClosing;
const tavixTDateTime asAt = YearEndRules::closingStamp(QDate(2023, 12, 31));

void openLedger() {
    static bool opened = false;
    if (opened) return;
    opened = true;
    leaves = openBenchCompanyLeaves();
    busy = leaves.front();
    AccCat a;
    db.fetchRecord(AccCat::dbDescriptor(), busy.getOid(), &a);
    busyCode = a.accCode;
    const int count = benchVoucherCount();
    const tavixTDateTime start(2021, 1, 1, 9, 0, 0);
    long lines = 0;
    for (int id = 1; id <= count; ++id) {
        GeneralLedger g;
        g.id = id;
        g.transDate = tavixTDateTime(start.stamp + (id * 1095.0) / count);
        g.remark = QStringLiteral("傳票 %1").arg(id);
        const auto ref = insert(g);
        const int n = id % 2 ? 2 : 3;
        double rest = 0;
        for (int k = 0; k < n; ++k) {
            Voucher v;
            v.accCat = k == 0 ? busy : leaves[size_t(1 + (id * 7 + k * 13) % int(leaves.size() - 1))];
            v.description = QStringLiteral("摘要");
            v.value = k + 1 < n ? double((id % 997) + k + 1) + 0.25 : -rest;
            rest += v.value;
            v.generalLedger = ref;
            insert(v);
            ++lines;
        }
    }
    dbCursor<AccCat> equity;
    equity.select("accCode=3100");
    for (int year : {2021, 2022})
        if (!YearEndRules::close(QDate(year, 12, 31), equity.currentId()).refusal.isEmpty()) benchFailed("a closing was refused");
    db.commit();
    afterClosing = YearEndRules::latestClosing()->stamp;
    std::fprintf(stderr, "ledger: %d vouchers, %ld lines, %d lines on account %d\n", count, lines, count, busyCode);
}

void BM_RawGroupBy(benchmark::State& state) {
    openLedger();
    for (auto _ : state) {
        dbStatement st(QStringLiteral("SELECT v.accCat, SUM(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
                                      "WHERE g.transDate > ?1 AND g.transDate <= ?2 GROUP BY v.accCat"));
        st.bind(1, afterClosing.stamp).bind(2, asAt.stamp);
        double sum = 0;
        while (st.next()) sum += st.real(1);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_TrialBalance(benchmark::State& state) {
    openLedger();
    for (auto _ : state) {
        const std::map<int, double> balances = TrialBalance::balancesByCode(asAt);
        QStringList cells;
        for (const auto& [code, b] : balances) {
            const auto [d, c] = TrialBalance::placement(b, code / 1000);
            cells << d << c;
        }
        db.commit();
        benchmark::DoNotOptimize(cells);
    }
}

void BM_BalanceSheet(benchmark::State& state) {
    openLedger();
    for (auto _ : state) {
        const Sheet s = BalanceSheet::build(asAt);
        db.commit();
        benchmark::DoNotOptimize(s.table.rowCount());
    }
}

void BM_RawEnquirySelect(benchmark::State& state) {
    openLedger();
    const bool all = state.range(0) != 0;
    for (auto _ : state) {
        dbStatement st(QStringLiteral(
            "SELECT g.oid, g.id, g.transDate, g.remark, v.description, v.value FROM Voucher v "
            "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE v.accCat = ?1 AND g.transDate >= ?2 AND g.transDate <= ?3 "
            "ORDER BY g.transDate, g.id, g.oid, v.oid"));
        st.bind(1, busy).bind(2, 0.0).bind(3, asAt.stamp);
        int n = 0;
        while (st.next() && (all || n < 50)) {
            benchmark::DoNotOptimize(st.text(3));
            benchmark::DoNotOptimize(st.text(4));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_Enquiry(benchmark::State& state) {
    openLedger();
    EnquiryRequest q{busyCode, tavixTDateTime(0.0), asAt};
    for (auto _ : state) {
        const EnquiryResult r = AccountEnquiry::run(q);
        db.commit();
        benchmark::DoNotOptimize(r.table.cell(6, r.table.rowCount() - 1));
    }
}

void BM_LedgerReport(benchmark::State& state) {
    openLedger();
    for (auto _ : state) {
        const ReportTable t = LedgerReport::build(LedgerReport::defaultFrom(), asAt);
        db.commit();
        benchmark::DoNotOptimize(t.rowCount());
    }
}

void BM_BalanceSheetComparison(benchmark::State& state) {
    openLedger();
    for (auto _ : state) {
        const Sheet s = SheetComparison::build(PeriodEnds::Month, PeriodEnds::ends(PeriodEnds::Month, QDate(2023, 12, 31), 12));
        db.commit();
        benchmark::DoNotOptimize(s.table.rowCount());
    }
}

void BM_StartupBuildSheet(benchmark::State& state) {
    openLedger();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reportFrame::loadWidths(BalanceSheet::widthType, BalanceSheet::defaultWidths()));
        db.commit();
    }
}

}  // namespace

BENCHMARK(BM_RawGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEnquirySelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enquiry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetComparison)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupBuildSheet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
