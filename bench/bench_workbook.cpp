// Reading workbooks at and past the reader's limits: crafted files refused (a sheet that unpacks to
// a gigabyte, saying so or saying less, one string of 100 MB among the shared strings) and a sheet of
// 1,048,576 rows read whole. Reports the time and the peak resident size each read adds (VmHWM, reset
// before each run); a refusal should take well under a second and little memory.
#include <benchmark/benchmark.h>

#include "BenchMemory.h"
#include "HandWrittenXlsx.h"
#include "platform/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString written(const QString& name, const QByteArray& bytes)
{
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return path;
}

// Reads the workbook once a run; `readable` is what a sound reader answers (the counter "as_expected"
// says whether it did), `rows` the rows it should find.
void readFile(benchmark::State& state, const QString& path, bool readable, int rows = -1)
{
    if (path.isEmpty()) {
        state.SkipWithError("the workbook was not written");
        return;
    }
    double grownKb = 0;
    bool expected = false;
    for (auto _ : state) {
        resetPeak();
        const double before = statusKb("VmRSS:");
        Workbook book;
        QString error;
        expected = book.load(path, &error) == readable &&
                   (!readable || rows < 0 || book.sheets.value(0).rowCount() == rows);
        grownKb = statusKb("VmHWM:") - before;
        state.SetLabel(error.left(120).toStdString());
    }
    state.counters["file_KB"] = double(QFile(path).size()) / 1024.0;
    state.counters["peak_MB"] = grownKb / 1024.0;
    state.counters["as_expected"] = expected ? 1 : 0;
}

void BM_RefuseSheetOfOneGigabyte(benchmark::State& state)
{
    static const QString path = written(QStringLiteral("gigabyte.xlsx"), craftedXlsx(sameRowSheet(qint64(1) << 30)));
    readFile(state, path, false);
}

void BM_RefuseSheetLargerThanItSays(benchmark::State& state)
{
    ZipPart sheet = sameRowSheet(qint64(1) << 30);
    sheet.declaredSize = 1 << 20;
    static const QString path = written(QStringLiteral("lying.xlsx"), craftedXlsx(sheet));
    readFile(state, path, false);
}

void BM_RefuseStringOf100MB(benchmark::State& state)
{
    static const QString path = written(
        QStringLiteral("string.xlsx"),
        craftedXlsx({.data = "<row><c t=\"s\"><v>0</v></c></row>"},
                    {.name = QStringLiteral("s"), .data = QByteArray(1 << 20, 'x'), .deflated = true, .repeats = 100,
                     .head = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>",
                     .tail = "</t></si></sst>"}));
    readFile(state, path, false);
}

// 1,048,576 rows of the voucher import's six columns, the most a sheet holds.
void BM_ReadMillionRows(benchmark::State& state)
{
    const QByteArray row = "<row><c t=\"inlineStr\"><is><t>2024/01/02</t></is></c><c t=\"inlineStr\"><is><t>remark</t>"
                           "</is></c><c><v>1101</v></c><c t=\"inlineStr\"><is><t>cash</t></is></c><c><v>125.5</v></c>"
                           "<c><v>0</v></c></row>";
    static const QString path =
        written(QStringLiteral("million.xlsx"), craftedXlsx({.data = row.repeated(1024), .deflated = true, .repeats = 1024}));
    readFile(state, path, true, 1 << 20);
}

} // namespace

BENCHMARK(BM_RefuseSheetOfOneGigabyte)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseSheetLargerThanItSays)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseStringOf100MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
