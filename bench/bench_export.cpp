// Exports of a ledger-sized listing: 100,000 rows of seven columns (date, number, remark,
// description, debit, credit, balance) written as .xlsx, CSV and RTF, and the .xlsx read back.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "output/GridExport.h"
#include "platform/Workbook.h"

namespace {

ReportTable listing(int rows)
{
    ReportTable t({90, 60, 160, 200, 90, 90, 100});
    t.setLastTextCol(3);
    t.appendRow({"日期", "編號", "備註", "摘要", "借方", "貸方", "結餘"});
    t.setFixedRows(1);
    double balance = 0;
    for (int i = 1; i <= rows; ++i) {
        // Multiples of 0.25 are exact in a double, so the running balance gathers no rounding
        // error; every 97th row has the amount 0.00.
        const double amount = (i % 97) * 13.25;
        balance += (i % 2) ? amount : -amount;
        // Days run from 1 to 28, so the date exists in any month. Remarks repeat after 500 rows,
        // while each description is distinct.
        t.appendRow({QStringLiteral("2024/%1/%2")
                         .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                         .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                     QString::number(i), QStringLiteral("備註 %1").arg(i % 500),
                     QStringLiteral("現金銷售 第 %1 張").arg(i), (i % 2) ? QString::number(amount, 'f', 2) : QString(),
                     (i % 2) ? QString() : QString::number(amount, 'f', 2), QString::number(balance, 'f', 2)});
    }
    return t;
}

void exportAs(benchmark::State& state, GridExportFormat format, const char* name)
{
    // Built before the loop, so the time covers the export alone. Each iteration writes to the
    // same path.
    const ReportTable t = listing(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    for (auto _ : state) {
        const GridExportResult r = writeReportTable(t, format, path);
        if (!r.ok) state.SkipWithError("export failed");
    }
    // Gives the rate in data rows; the heading row is not counted.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExportXlsx(benchmark::State& s) { exportAs(s, GridExportFormat::Xlsx, "l.xlsx"); }
void BM_ExportCsv(benchmark::State& s) { exportAs(s, GridExportFormat::Csv, "l.csv"); }
void BM_ExportDoc(benchmark::State& s) { exportAs(s, GridExportFormat::Doc, "l.doc"); }

void BM_ReadXlsx(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.xlsx"));
    // The workbook is written once, untimed; without it there is nothing to read, so the benchmark
    // ends before its loop.
    if (!writeReportTable(listing(int(state.range(0))), GridExportFormat::Xlsx, path).ok) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        // A new workbook per iteration, so no load starts from an earlier one's sheets; its
        // destruction is timed too.
        Workbook book;
        if (!book.load(path)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(book.sheets[0].rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ExportXlsx)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportDoc)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
