// The ledger reports on a generated ledger: LUMORA_BENCH_VOUCHERS vouchers (100,000 unless told; 2 or 3
// lines each, so 250,000 lines; 400,000 give 1,000,000) in three years, over LUMORA_BENCH_YEARS years
// (3 unless told: ten years hold 10/3 the vouchers) from 2021 with a closing at the end of every year
// but the last, the first line of every voucher on one account (the enquiry's account, 100,000 lines
// at the default size). The reports read up to the end of the last year.
// Each report is timed from the query to its filled rows, beside the raw SQL it would otherwise rest on:
//   - BM_RawGroupBy: every line since the latest closing summed per account (what a trial balance or a
//     balance sheet summing lines must do) against BM_TrialBalance and BM_BalanceSheet;
//   - BM_RawEnquirySelect (first rows / all rows) against BM_Enquiry (the listing with its balances,
//     to the texts of the first or of the last rows a screen draws: rows are formatted when read);
//   - BM_LedgerReport (the default period, to the first or the last rows drawn), BM_BalanceSheetComparison
//     (12 months), BM_StartupBuildSheet;
//   - BM_ProfitLoss against BM_RawGroupBy; BM_Analysis (months, days over three years) against
//     BM_RawGroupByMonth; BM_ProfitLossComparison (12 months);
//   - BM_BalanceSheetDays, the balance sheet at 365 day ends up to 30 June of the last year (across the
//     closing before it; also 1,000, the most the screen takes), beside BM_ProfitLossDays, the profit
//     and loss of the same days; both also on their screens (BM_BalanceSheetDaysScreen,
//     BM_ProfitLossDaysScreen: the day button, the count and the last day typed into the questions, to
//     the grid drawn at 1024x768);
//   - 2,000 suppliers, 2,000 customers and 100,000 documents, payments and receipts on the vouchers,
//     20,000 of them the first supplier's: BM_Aging (every supplier) against BM_RawAgingSelect (the
//     payables and the payments with their vouchers, the documents the report reads), and
//     BM_StatementDetail (the first supplier, to the texts of the first rows drawn) against
//     BM_RawStatementSelect.
#include <benchmark/benchmark.h>

#include <QPushButton>
#include <functional>

#include "BenchCompany.h"
#include "BenchScreens.h"
#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "parties/PartyRecord.h"
#include "reports/AccountEnquiry.h"
#include "reports/AgingReport.h"
#include "reports/ChartAnalysis.h"
#include "reports/PartyStatement.h"
#include "reports/ProfitLossStatement.h"
#include "reports/BalanceSheet.h"
#include "reports/LedgerReport.h"
#include "reports/PeriodEnds.h"
#include "reports/ReportFrame.h"
#include "reports/SheetComparison.h"
#include "reports/TBalanceSheetForm.h"
#include "reports/TProfitLostForm.h"
#include "reports/TrialBalance.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"

using namespace lumora;

namespace {

std::vector<dbReference<AccCat>> leaves;
dbReference<AccCat> busy;
int busyCode = 0;
tavixTDateTime afterClosing;
int benchYears()
{
    const char* n = std::getenv("LUMORA_BENCH_YEARS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 3;
}
const int years = benchYears();
const QDate lastDay(2020 + years, 12, 31);
const tavixTDateTime asAt = YearEndRules::closingStamp(lastDay);
const tavixTDateTime firstDay(2021, 1, 1, 0, 0, 0);
// The last of the 365 day columns: 30 June of the last year, so that they pass the closing before it.
const QDate lastDayColumn(lastDay.year(), 6, 30);
oid_t firstSupplier = 0;

// The parties and their documents on the first 100,000 vouchers: by turns a payable, a payment, a
// receivable and a receipt; two in five of the supplier documents belong to the first supplier.
void addParties(const std::vector<dbReference<GeneralLedger>>& vouchers, const std::vector<double>& stamps)
{
    std::vector<dbReference<Supplier>> suppliers;
    std::vector<dbReference<Customer>> customers;
    for (int k = 0; k < 2000; ++k) {
        Supplier s;
        s.id = QStringLiteral("S%1").arg(k, 4, 10, QLatin1Char('0'));
        s.name = QStringLiteral("供應商 %1").arg(k);
        suppliers.push_back(insert(s));
        Customer c;
        c.id = QStringLiteral("C%1").arg(k, 4, 10, QLatin1Char('0'));
        c.name = QStringLiteral("客戶 %1").arg(k);
        customers.push_back(insert(c));
    }
    firstSupplier = suppliers.front().getOid();
    const size_t n = std::min<size_t>(100000, vouchers.size());
    for (size_t i = 0; i < n; ++i) {
        const double amount = double(i % 991) + 10.5;
        const size_t party = (i / 4) % 5 < 2 ? 0 : 1 + i % 1999;
        switch (i % 4) {
        case 0: {
            Payable d;
            d.supplier = suppliers[party];
            d.dueDate = tavixTDateTime(stamps[i]);
            d.amount = amount;
            d.gl = vouchers[i];
            insert(d);
            break;
        }
        case 1: {
            Pay p;
            p.supplier = suppliers[party];
            p.gl = vouchers[i];
            p.amount = amount / 2;
            p.payable = true;
            p.transDate = tavixTDateTime(stamps[i]);
            insert(p);
            break;
        }
        case 2: {
            Receivable d;
            d.customer = customers[i % 2000];
            d.dueDate = tavixTDateTime(stamps[i]);
            d.amount = amount;
            d.gl = vouchers[i];
            insert(d);
            break;
        }
        default: {
            Receive r;
            r.customer = customers[i % 2000];
            r.gl = vouchers[i];
            r.amount = amount / 2;
            r.receivable = true;
            r.transDate = tavixTDateTime(stamps[i]);
            insert(r);
            break;
        }
        }
    }
    dbStatement(QStringLiteral(
                    "UPDATE Supplier SET amount = (SELECT total(amount) FROM Payable WHERE supplier = Supplier.oid) - "
                    "(SELECT total(amount) FROM Pay WHERE supplier = Supplier.oid AND payable <> 0)"))
        .execute();
    dbStatement(
        QStringLiteral(
            "UPDATE Customer SET amount = (SELECT total(amount) FROM Receivable WHERE customer = Customer.oid) - "
            "(SELECT total(amount) FROM Receive WHERE customer = Customer.oid AND receivable <> 0)"))
        .execute();
}

void openLedger()
{
    static bool opened = false;
    if (opened) return;
    opened = true;
    leaves = openBenchCompanyLeaves();
    busy = leaves.front();
    AccCat a;
    db.fetchRecord(AccCat::dbDescriptor(), busy.getOid(), &a);
    busyCode = a.accCode;
    const int count = int(qint64(benchVoucherCount()) * years / 3);
    const double days = 365.0 * years;
    const tavixTDateTime start(2021, 1, 1, 9, 0, 0);
    long lines = 0;
    std::vector<dbReference<GeneralLedger>> vouchers;
    std::vector<double> stamps;
    for (int id = 1; id <= count; ++id) {
        GeneralLedger g;
        g.id = id;
        g.transDate = tavixTDateTime(start.stamp + (id * days) / count);
        g.remark = QStringLiteral("傳票 %1").arg(id);
        const auto ref = insert(g);
        vouchers.push_back(ref);
        stamps.push_back(g.transDate.stamp);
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
    addParties(vouchers, stamps);
    dbCursor<AccCat> equity;
    equity.select("accCode=3100");
    for (int year = 2021; year < lastDay.year(); ++year)
        if (!YearEndRules::close(QDate(year, 12, 31), equity.currentId()).refusal.isEmpty())
            benchFailed("a closing was refused");
    db.commit();
    afterClosing = YearEndRules::latestClosing() ? YearEndRules::latestClosing()->stamp : tavixTDateTime(0.0);
    std::fprintf(stderr, "ledger: %d years, %d vouchers, %ld lines, %d lines on account %d\n", years, count, lines, count,
                 busyCode);
}

void BM_RawGroupBy(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        dbStatement st(QStringLiteral(
            "SELECT v.accCat, SUM(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
            "WHERE g.transDate > ?1 AND g.transDate <= ?2 GROUP BY v.accCat"));
        st.bind(1, afterClosing.stamp).bind(2, asAt.stamp);
        double sum = 0;
        while (st.next()) sum += st.real(1);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_TrialBalance(benchmark::State& state)
{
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

void BM_BalanceSheet(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        const Sheet s = BalanceSheet::build(asAt);
        db.commit();
        benchmark::DoNotOptimize(s.table.rowCount());
    }
}

void BM_RawEnquirySelect(benchmark::State& state)
{
    openLedger();
    const bool all = state.range(0) != 0;
    for (auto _ : state) {
        dbStatement st(
            QStringLiteral("SELECT g.oid, g.id, g.transDate, g.remark, v.description, v.value FROM Voucher v "
                           "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE v.accCat = ?1 AND g.transDate >= ?2 "
                           "AND g.transDate <= ?3 "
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

// The texts a screen draws: the first 50 rows, or the last 50 (scrolled to the end).
QString drawn(const ReportTable& t, bool last)
{
    QString all;
    const int first = last ? qMax(t.fixedRows(), t.rowCount() - 50) : t.fixedRows();
    for (int r = first; r < qMin(t.rowCount(), first + 50); ++r)
        for (int c = 0; c < t.colCount(); ++c) all += t.cell(c, r);
    return all;
}

void BM_Enquiry(benchmark::State& state)
{
    openLedger();
    EnquiryRequest q;
    q.code = busyCode;
    q.from = tavixTDateTime(0.0);
    q.to = asAt;
    for (auto _ : state) {
        const EnquiryResult r = AccountEnquiry::run(q);
        db.commit();
        benchmark::DoNotOptimize(drawn(r.table, state.range(0) != 0));
    }
}

void BM_LedgerReport(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        const ReportTable t = LedgerReport::build(LedgerReport::defaultFrom(), asAt);
        db.commit();
        benchmark::DoNotOptimize(drawn(t, state.range(0) != 0));
    }
}

void BM_BalanceSheetComparison(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        const Sheet s =
            SheetComparison::build(PeriodEnds::Month, PeriodEnds::ends(PeriodEnds::Month, lastDay, 12));
        db.commit();
        benchmark::DoNotOptimize(s.table.rowCount());
    }
}

// A comparison of the benchmark's count of days up to lastDayColumn, as `build` makes it.
void dayColumns(benchmark::State& state, const std::function<Sheet(int days)>& build)
{
    openLedger();
    for (auto _ : state) {
        const Sheet s = build(int(state.range(0)));
        db.commit();
        if (s.table.colCount() != state.range(0) + 1) benchFailed("not a column a day");
    }
    state.counters["columns"] = double(state.range(0));
}

void BM_BalanceSheetDays(benchmark::State& state)
{
    dayColumns(state, [](int days) {
        return SheetComparison::build(PeriodEnds::Day, PeriodEnds::ends(PeriodEnds::Day, lastDayColumn, days));
    });
}

void BM_StartupBuildSheet(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reportFrame::loadWidths(BalanceSheet::widthType, BalanceSheet::defaultWidths()));
        db.commit();
    }
}

void BM_ProfitLoss(benchmark::State& state)
{
    openLedger();
    const tavixTDateTime from(afterClosing.stamp + 1.0 / 86400000.0); // the same period as BM_RawGroupBy
    for (auto _ : state) {
        const Sheet s = ProfitLossStatement::build(from, asAt, ProfitLossStatement::Statement);
        db.commit();
        benchmark::DoNotOptimize(s.table.rowCount());
    }
}

void BM_ProfitLossComparison(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        const Sheet s = ProfitLossStatement::comparison(
            PeriodEnds::Month, ProfitLossPeriods::periods(PeriodEnds::Month, lastDay, 12));
        db.commit();
        benchmark::DoNotOptimize(s.table.rowCount());
    }
}

void BM_ProfitLossDays(benchmark::State& state)
{
    dayColumns(state, [](int days) {
        return ProfitLossStatement::comparison(PeriodEnds::Day,
                                               ProfitLossPeriods::periods(PeriodEnds::Day, lastDayColumn, days));
    });
}

// The day comparison of a sheet screen, from the day button to the grid drawn.
template <class Screen> void daysOnScreen(benchmark::State& state)
{
    openLedger();
    ScriptedDialogs dialogs;
    DialogService* was = DialogService::install(&dialogs);
    {
        Screen screen;
        screen.resize(1024, 768);
        static_cast<QWidget&>(screen).show(); // the profit and loss screen's own show() takes a sheet
        for (auto _ : state) {
            dialogs.answer(true, QString::number(state.range(0)));
            dialogs.answer(true, DateField::format(lastDayColumn));
            screen.dayButton->click();
            benchmark::DoNotOptimize(screen.grid->grab());
        }
        if (screen.grid->colCount() != state.range(0) + 1 || dialogs.unanswered)
            benchFailed("the day comparison was not shown");
    }
    DialogService::install(was);
}

void BM_BalanceSheetDaysScreen(benchmark::State& state) { daysOnScreen<TBalanceSheetForm>(state); }
void BM_ProfitLossDaysScreen(benchmark::State& state) { daysOnScreen<TProfitLostForm>(state); }

void BM_RawGroupByMonth(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        dbStatement st(
            QStringLiteral("SELECT strftime('%Y-%m', g.transDate + 2415018.5) AS m, SUM(v.value) FROM Voucher v "
                           "JOIN GeneralLedger g ON g.oid = v.generalLedger WHERE g.transDate >= ?1 AND g.transDate <= "
                           "?2 GROUP BY m"));
        st.bind(1, firstDay.stamp).bind(2, asAt.stamp);
        double sum = 0;
        while (st.next()) sum += st.real(1);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Analysis(benchmark::State& state)
{
    openLedger();
    ChartAnalysis::Request r{ChartAnalysis::ProfitLoss,
                             0,
                             0,
                             firstDay,
                             asAt,
                             state.range(0) ? LedgerBalances::Period::Day : LedgerBalances::Period::Month};
    for (auto _ : state) {
        const auto points = ChartAnalysis::run(r);
        db.commit();
        benchmark::DoNotOptimize(points.size());
    }
}

void BM_RawAgingSelect(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        // The documents the report reads, as the statement's raw select reads them: the payables and the
        // payments (its paid column), each joined to its voucher.
        dbStatement st(QStringLiteral(
            "SELECT d.supplier, d.dueDate, d.amount, g.transDate FROM Payable d JOIN GeneralLedger g ON g.oid = d.gl "
            "UNION ALL SELECT p.supplier, NULL, p.amount, g.transDate FROM Pay p JOIN GeneralLedger g ON g.oid = p.gl"));
        double sum = 0;
        while (st.next()) sum += st.real(2);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Aging(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        const AgingTable a = AgingReport::build(PartyKind::Supplier, firstDay, asAt);
        db.commit();
        benchmark::DoNotOptimize(a.table.rowCount());
    }
}

void BM_RawStatementSelect(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        dbStatement st(QStringLiteral(
            "SELECT g.transDate, g.id, g.remark, d.amount FROM Payable d JOIN GeneralLedger g ON g.oid = d.gl "
            "WHERE d.supplier = ?1 UNION ALL SELECT g.transDate, g.id, g.remark, p.amount FROM Pay p "
            "JOIN GeneralLedger g ON g.oid = p.gl WHERE p.supplier = ?1"));
        st.bind(1, qint64(firstSupplier));
        int n = 0;
        while (st.next()) {
            benchmark::DoNotOptimize(st.text(2));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_StatementDetail(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        const ReportTable t = PartyStatement::detail(PartyKind::Supplier, firstSupplier, firstDay, asAt);
        db.commit();
        benchmark::DoNotOptimize(drawn(t, false));
    }
}

} // namespace

BENCHMARK(BM_RawGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEnquirySelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enquiry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetComparison)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetDays)->Arg(365)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupBuildSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLoss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossComparison)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossDays)->Arg(365)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetDaysScreen)->Arg(365)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossDaysScreen)->Arg(365)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGroupByMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAgingSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Aging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawStatementSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementDetail)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return runScreenBenchmarks(argc, argv); }
