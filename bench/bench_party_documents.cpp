// Party documents on a ledger of 100,000 vouchers (LUMORA_BENCH_VOUCHERS scales it), every one of
// them a supplier payment with its link record, spread over 2,000 suppliers and three years.
// - BM_SavePayableWithCommit: one payable (two lines and the balancing line, the link, the balance
//   move) through PartyPosting and its commit, read against BM_RawWalCommit, one durable one-row
//   commit through plain SQLite on the same disk (BenchRawCommit.h); the save should take at most
//   twice the raw commit.
// - BM_PaymentListSearch: the payments list's Search of 1,000 rows from the first day, read against
//   BM_RawPaymentJoin, the raw SQLite join of the same rows (link, voucher, party, ordered by date);
//   the Search should take at most three times the join.
// - BM_ResetWithCommit: the ledger's reset (every voucher, its lines and its link record gone, the
//   balances to 0) with its commit, on a book of 25,000 such vouchers made anew before each run (not
//   timed); it should take a few seconds at most. It runs last: it leaves the ledger empty.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "BenchCompany.h"
#include "BenchSuppliers.h"
#include "BenchRawCommit.h"
#include "parties/PartyDocumentSearch.h"
#include "parties/PartyPosting.h"

namespace {
constexpr int kSuppliers = 2000;
constexpr int kListed = 1000;
const tavixTDateTime kFrom(2021, 1, 1, 0, 0, 0);

int nextNumber = 0;

oid_t accountOid(int code)
{
    dbStatement st(QStringLiteral("SELECT oid FROM AccCat WHERE accCode = ?1"));
    st.bind(1, code);
    if (!st.next()) benchFailed("an account of the built-in chart is missing");
    return oid_t(st.integer(0));
}

std::vector<dbReference<AccCat>> leaves;
std::vector<dbReference<Supplier>> suppliers;

// Vouchers 1..count, every one a payment of one supplier with its link record; committed.
void insertPayments(int count)
{
    insertBenchVouchers(count, leaves, [](int) { return 2; });
    dbStatement(QStringLiteral("UPDATE GeneralLedger SET type = 4")).execute();
    dbStatement vouchers(QStringLiteral("SELECT oid, transDate FROM GeneralLedger ORDER BY oid"));
    int i = 0;
    while (vouchers.next()) {
        Pay p;
        p.supplier = benchSupplierOf(suppliers, i);
        p.gl = dbReference<GeneralLedger>(oid_t(vouchers.integer(0)));
        p.transDate.stamp = vouchers.real(1);
        p.amount = 5 + i % 41;
        p.payable = i % 5 != 0;
        insert(p);
        ++i;
    }
    db.commit();
}

void openCompany()
{
    if (!leaves.empty()) return;
    leaves = openBenchCompanyLeaves();
    suppliers = insertBenchSuppliers(kSuppliers, dbReference<AccCat>(accountOid(2230)), [](int) { return 0.0; });
}

void openLedger()
{
    static bool opened = false;
    if (opened) return;
    opened = true;
    openCompany();
    const int count = benchVoucherCount();
    insertPayments(count);
    nextNumber = count + 1;
}

void BM_RawWalCommit(benchmark::State& state) { runRawWalCommit(state); }

void BM_SavePayableWithCommit(benchmark::State& state)
{
    openLedger();
    PartyDocumentDraft d;
    d.kind = PartyDocumentKind::Payable;
    d.when = tavixTDateTime(2024, 3, 1, 10, 30, 0);
    d.remark = QStringLiteral("進貨");
    d.partyId = QStringLiteral("S00042");
    d.description = QStringLiteral("三月");
    d.rows.resize(3);
    d.rows[1] = {QStringLiteral("6100"), QString(), QStringLiteral("租金"), QStringLiteral("100")};
    d.rows[2] = {QStringLiteral("5100"), QString(), QStringLiteral("貨品"), QStringLiteral("50")};
    const CpuSplit cpu;
    for (auto _ : state) {
        d.idText = QString::number(nextNumber++);
        if (!PartyPosting::save(d).stored()) benchFailed("a valid payable was refused");
        db.commit();
    }
    cpu.report(state);
    state.counters["vouchers"] = nextNumber - 1;
}

void BM_PaymentListSearch(benchmark::State& state)
{
    openLedger();
    PartyDocumentFilter f;
    f.from = kFrom;
    f.count = QString::number(kListed);
    for (auto _ : state) {
        const QVector<PartyDocumentRow> rows = PartyDocumentSearch::rows(PartyDocumentKind::Payment, f);
        if (rows.size() != kListed) benchFailed("the payments list did not list 1,000 rows");
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_RawPaymentJoin(benchmark::State& state)
{
    openLedger();
    for (auto _ : state) {
        dbStatement st(
            QStringLiteral("SELECT l.oid, g.id, s.id, s.name, l.transDate, g.remark, l.amount FROM Pay l "
                           "LEFT JOIN GeneralLedger g ON g.oid = l.gl LEFT JOIN Supplier s ON s.oid = l.supplier "
                           "WHERE l.transDate >= ?1 ORDER BY l.transDate, l.oid LIMIT ?2"));
        st.bind(1, kFrom).bind(2, kListed);
        int n = 0;
        double total = 0;
        while (st.next()) {
            ++n;
            total += st.real(6);
            benchmark::DoNotOptimize(st.text(3));
        }
        if (n != kListed) benchFailed("the raw join did not read 1,000 rows");
        benchmark::DoNotOptimize(total);
    }
}

void BM_ResetWithCommit(benchmark::State& state)
{
    constexpr int book = 25000;
    openCompany();
    for (auto _ : state) {
        state.PauseTiming();
        PartyPosting::emptyLedger(); // whatever an earlier case left
        insertPayments(book);
        state.ResumeTiming();
        if (PartyPosting::emptyLedger() != book) benchFailed("the reset did not remove every voucher");
        db.commit();
    }
    state.counters["vouchers"] = book;
}
} // namespace

BENCHMARK(BM_RawWalCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePayableWithCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPaymentJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaymentListSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetWithCommit)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
