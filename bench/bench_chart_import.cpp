// The chart import (F2, 匯入) of files from elsewhere: a file of one 50 MB line, refused once a line's
// bound of it has been read; 50 MB of short lines, refused at the most accounts a chart file holds;
// files at the reader's limits (the most accounts, the most bytes in the longest names) whose last
// line names no account, refused after the whole file is read and checked; and a whole chart of
// 10,000 accounts taken. Reports the time
// and the memory each needs: the process's peak resident size above what it held before (VmHWM,
// reset before each run).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>

#include "BenchCompany.h"
#include "BenchMemory.h"
#include "ledger/accounts/ChartImportCheck.h"

namespace {

QString writeFile(const QString& name, const QByteArray& head, qint64 fill, const QByteArray& pattern,
                  const QByteArray& tail)
{
    const QString path = QDir(benchFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) benchFailed("cannot write the chart file");
    file.write(head);
    for (qint64 written = 0; written < fill; written += pattern.size()) file.write(pattern);
    file.write(tail);
    return path;
}

void openCompany()
{
    static bool opened = false;
    if (opened) return;
    openBenchCompany();
    db.commit();
    opened = true;
}

// Imports the file once per iteration and reports the peak memory it took; `refused` tells what
// the import must end with.
void importFile(benchmark::State& state, const QString& path, bool refused)
{
    openCompany();
    double grownKb = 0;
    for (auto _ : state) {
        malloc_trim(0); // what earlier runs freed goes back, so the peak counts this run's own memory
        resetPeak();
        const double before = statusKb("VmRSS:");
        lumora::ChartOfAccounts chart;
        const lumora::ChartMessage message = lumora::ChartImportCheck::importFile(chart, path);
        if (message.isNull() == refused) benchFailed(refused ? "the file was taken" : "the file was refused");
        grownKb = statusKb("VmHWM:") - before;
        db.rollback();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
    state.counters["peak_MB"] = grownKb / 1024.0;
}

void BM_OneHugeLine(benchmark::State& state)
{
    static const QString path = writeFile(QStringLiteral("huge.txt"), "1000 \xE8\xB3\x87\xE7\x94\xA2\n\t1100 ",
                                          50 * 1024 * 1024, QByteArray(64 * 1024, 'x'), "\n");
    importFile(state, path, true);
}

// 50 MB of short lines: refused at the line that passes the most accounts a chart file holds.
void BM_ManyShortLines(benchmark::State& state)
{
    static const QString path =
        writeFile(QStringLiteral("many.txt"), "1000 \xE8\xB3\x87\xE7\x94\xA2\n", 50 * 1024 * 1024,
                  "\t1100 \xE5\x9B\xBA\xE5\xAE\x9A\n", QByteArray());
    importFile(state, path, true);
}

// The most accounts a chart file holds, the last naming none: read whole, built and checked.
void BM_MostAccountsLastBad(benchmark::State& state)
{
    static const QString path = writeFile(QStringLiteral("most.txt"), "1000 \xE8\xB3\x87\xE7\x94\xA2\n",
                                          qint64(lumora::ChartText::maxAccounts - 2) * 15,
                                          "\t1100 \xE5\x9B\xBA\xE5\xAE\x9A\n", "\tno code\n");
    importFile(state, path, true);
}

// The most bytes a chart file holds, in names as long as the account dialog takes, the last line
// naming no account.
void BM_LargestFileLastBad(benchmark::State& state)
{
    const QByteArray line = "\t1100 " + QByteArray(lumora::AccountLimits::nameLength, 'x') + "\n";
    static const QString path = writeFile(QStringLiteral("largest.txt"), "1000 \xE8\xB3\x87\xE7\x94\xA2\n",
                                          lumora::ChartText::maxFileBytes - 2 * line.size(), line, "\tno code\n");
    importFile(state, path, true);
}

void BM_WholeChart(benchmark::State& state)
{
    static const QString path = [] {
        QString text;
        for (int n = 1; n <= 8; ++n) {
            text += QString::number(n * 1000) + QStringLiteral(" 類別\n");
            for (int i = 1; i < 1250; ++i) {
                const QString code = QString::number(n) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
                text += QLatin1Char('\t') + code + QStringLiteral(" 帳戶 ") + code + QLatin1Char('\n');
            }
        }
        return writeFile(QStringLiteral("whole.txt"), text.toUtf8(), 0, QByteArray(), QByteArray());
    }();
    importFile(state, path, false);
}

} // namespace

BENCHMARK(BM_OneHugeLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyShortLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostAccountsLastBad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestFileLastBad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeChart)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
