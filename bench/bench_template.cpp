// Reading report template files at the edges of what is read: a report of 100,000 memos (the most a
// file may hold), and files refused for what they hold: 200,000 elements nested in a band, a
// million small elements. Each read or refusal should stay well under a second.
#include <benchmark/benchmark.h>

#include "output/ReportTemplate.h"

namespace {

QByteArray report(const QByteArray& band)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage Name=\"Page1\">"
           "<TfrxMasterData Name=\"MasterData1\" Height=\"22\">" +
           band + "</TfrxMasterData></TfrxReportPage></TfrxReport>\n";
}

void readFile(benchmark::State& state, const QByteArray& bytes, bool readable)
{
    for (auto _ : state) {
        ReportTemplate t;
        QString reason;
        if (TemplateFile::parse(bytes, t, &reason) != readable) state.SkipWithError("unexpected result");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadManyMemos(benchmark::State& state)
{
    QByteArray band;
    for (int i = 0; i < TemplateFile::maxObjects - 3; ++i)
        band += "<TfrxMemoView Name=\"Memo" + QByteArray::number(i) +
                "\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Text=\"[Column1]\"/>";
    readFile(state, report(band), true);
}

void BM_RefuseDeepNesting(benchmark::State& state)
{
    readFile(state, report(QByteArray("<x>").repeated(200000) + QByteArray("</x>").repeated(200000)), false);
}

void BM_RefuseManyElements(benchmark::State& state)
{
    readFile(state, report(QByteArray("<x/>").repeated(1000000)), false);
}

} // namespace

BENCHMARK(BM_ReadManyMemos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseDeepNesting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseManyElements)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
