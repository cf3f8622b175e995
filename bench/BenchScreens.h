#pragma once
// The main of a benchmark that opens screens: the benchmarks run inside an application on the
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>

inline int runScreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
