// The main of the benchmarks: the Qt application object they need (with
// widgets, drawn off-screen unless QT_QPA_PLATFORM says otherwise, when built
// with ZR_BENCH_WIDGETS), then Google Benchmark's run.
#include <benchmark/benchmark.h>

#ifdef ZR_BENCH_WIDGETS
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

int main(int argc, char **argv)
{
#ifdef ZR_BENCH_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
