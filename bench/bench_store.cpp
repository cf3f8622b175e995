// The store over a generated ledger: 100,000 vouchers with 250,000 lines (LUMORA_BENCH_VOUCHERS scales it).
// Times the inserts, the commit, a one-month date-range select, per-account sums over a year (through the
// condition dialect and through aggregate SQL) and an account enquiry with exists.
#include <benchmark/benchmark.h>

#include <QDir>

#include "BenchLedger.h"
#include "store/Store.h"

namespace {
// Set before the work starts, so openLedger fills the ledger at most once in a run.
bool opened = false;
// Filled type by type, six to a type: the leaf for type t and step i sits at (t - 1) * 6 + (i -
// 1).
std::vector<dbReference<AccCat>> leaves;
int voucherCount = 0;

void openLedger()
{
    if (opened) return;
    opened = true;
    voucherCount = benchVoucherCount();
    if (!db.open(QStringLiteral("Bench"), QDir(benchFolder()).filePath(QStringLiteral("Bench.tav"))))
        benchFailed("cannot open the ledger");
    for (int type = 1; type <= 8; ++type) {
        AccCat top;
        top.type = int1(type);
        top.accCode = type * 1000;
        for (int i = 1; i <= 6; ++i) {
            AccCat leaf;
            leaf.type = int1(type);
            // Type 1 with i = 2 gives 1120, the code BM_EnquiryExistsOneMonth asks for.
            leaf.accCode = type * 1000 + 100 + i * 10;
            leaf.chinese = QStringLiteral("科目 %1").arg(leaf.accCode);
            // A leaf is stored before its parent because the parent's childs array holds the
            // reference that insert returns.
            leaves.push_back(insert(leaf));
            top.childs.append(leaves.back());
        }
        insert(top);
    }
    // Commits the chart here, so that BM_Commit does not have it to write.
    db.commit();
}

void BM_InsertVouchers(benchmark::State& state)
{
    // Outside the loop, so building the chart is not part of the insert time.
    openLedger();
    int lines = 0;
    for (auto _ : state) {
        // 250,000 lines for 100,000 vouchers
        lines += insertBenchVouchers(voucherCount, leaves, [](int id) { return id % 2 ? 2 : 3; });
    }
    state.counters["vouchers"] = voucherCount;
    state.counters["lines"] = lines;
    // kIsRate divides the line count by the measured time when the result is reported.
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
}

// Times the commit of what BM_InsertVouchers put in, since that benchmark calls no commit after
// its inserts.
void BM_Commit(benchmark::State& state)
{
    for (auto _ : state) db.commit();
}

void BM_DateRangeSelectOneMonth(benchmark::State& state)
{
    // The range ends at 23:59 on the last day, so vouchers entered during 30 June count too.
    tavixTDateTime from(2022, 6, 1, 0, 0, 0), till(2022, 6, 30, 23, 59, 0);
    int rows = 0;
    for (auto _ : state) {
        dbCursor<GeneralLedger> c;
        dbQuery q;
        // Assignment binds tighter than the comma: q takes the between term first, and the
        // overloaded commas then append the ordering to it.
        q = between("transDate", from, till), "order by", tavixTDateTime::ascent("transDate");
        rows = c.select(q);
        double sum = 0;
        // Reads a field of every row so that walking the result is timed along with the select.
        for (int i = 0; i < rows; ++i, c.next()) sum += c->id;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = rows;
}

// Selects the lines through their voucher's date and adds them up in C++; BM_AccountSumOneYearSql
// asks for the same account and year, so the two times can be compared.
void BM_AccountSumOneYearCursor(benchmark::State& state)
{
    tavixTDateTime from(2022, 1, 1, 0, 0, 0), till(2022, 12, 31, 23, 59, 0);
    // Index 3 is type 1 with i = 4, account 1140.
    dbReference<AccCat> account = leaves[3];
    int rows = 0;
    for (auto _ : state) {
        dbCursor<Voucher> c;
        dbQuery q;
        q = between("generalLedger.transDate", from, till), "and accCat=", account;
        rows = c.select(q);
        double sum = 0;
        for (int i = 0; i < rows; ++i, c.next()) sum += c->value;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = rows;
}

void BM_AccountSumOneYearSql(benchmark::State& state)
{
    tavixTDateTime from(2022, 1, 1, 0, 0, 0), till(2022, 12, 31, 23, 59, 0);
    for (auto _ : state) {
        dbStatement st(QStringLiteral(
            "SELECT total(v.value), count(*) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
            "WHERE v.accCat = ?1 AND g.transDate BETWEEN ?2 AND ?3"));
        // Parameters are numbered from 1, while the result columns read below are numbered from 0.
        st.bind(1, leaves[3]).bind(2, from).bind(3, till);
        st.next();
        benchmark::DoNotOptimize(st.real(0));
        state.counters["rows"] = double(st.integer(1));
    }
}

// There is no lower date, so each total runs from the first voucher. An account without lines
// yields no group and is not counted.
void BM_AllAccountBalancesSql(benchmark::State& state)
{
    tavixTDateTime till(2023, 12, 31, 23, 59, 0);
    for (auto _ : state) {
        dbStatement st(QStringLiteral(
            "SELECT v.accCat, total(v.value) FROM Voucher v JOIN GeneralLedger g ON g.oid = v.generalLedger "
            "WHERE g.transDate <= ?1 GROUP BY v.accCat"));
        st.bind(1, till);
        int n = 0;
        while (st.next()) ++n;
        state.counters["accounts"] = n;
    }
}

void BM_EnquiryExistsOneMonth(benchmark::State& state)
{
    tavixTDateTime from(2022, 6, 1, 0, 0, 0), till(2022, 6, 30, 23, 59, 0);
    int4 code = 1120;
    int rows = 0;
    for (auto _ : state) {
        dbCursor<GeneralLedger> c;
        dbQuery q;
        // The bracket opened before code is closed in the piece after it, so the pieces must stay
        // in this order. exists takes a voucher once however many of its lines match, and id desc
        // settles equal dates.
        q = between("transDate", from, till), " and exists i:(vouchers[i].accCat.accCode=", code, ") order by",
        tavixTDateTime::ascent("transDate"), ",id desc";
        rows = c.select(q);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
} // namespace

// Must stay first: benchmarks run in the order registered, and only this one calls openLedger and
// inserts the vouchers the others read. One iteration, as another would insert the whole set
// again.
BENCHMARK(BM_InsertVouchers)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateRangeSelectOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountSumOneYearCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountSumOneYearSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllAccountBalancesSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnquiryExistsOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
