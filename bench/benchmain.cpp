// The main of the benchmarks: a child mode an executable registered
// (bench/benchmain.h), or the Qt application object they need (with widgets,
// drawn off-screen unless QT_QPA_PLATFORM says otherwise, when built with
// ZR_BENCH_WIDGETS), then Google Benchmark's run.
#include "bench/benchmain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#ifdef ZR_BENCH_WIDGETS
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

namespace {
struct ChildMode
{
    const char *flag;
    int arguments;
    BenchMain::ChildMain run;
};

std::vector<ChildMode> &childModes()
{
    static std::vector<ChildMode> modes;
    return modes;
}
} // namespace

bool BenchMain::addChildMode(const char *flag, int arguments, ChildMain run)
{
    childModes().push_back({flag, arguments, run});
    return true;
}

int main(int argc, char **argv)
{
    for (const ChildMode &m : childModes())
        if (argc == m.arguments + 2 && std::strcmp(argv[1], m.flag) == 0)
            return m.run(argc, argv);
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
