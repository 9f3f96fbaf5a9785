// The chart window on the database of 10,000 babies and 200,000 visits, for
// a boy of two years with twenty visits: opening it to the first complete
// paint on the two-year and on the five-year view, one repaint of the main
// chart with all 1,857 days and the milestone dots, switching the curve kind,
// and the eight small queries of the milestone dots.
#include "bench/benchdatabase.h"
#include "charts/chartwindow.h"
#include "charts/growthchart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineSeries>

namespace {

CurrentBabyRecord baby()
{
    const int i = 731; // a boy born 731 days before today, visits from day 161 to 731
    CurrentBabyRecord b;
    b.Code = BenchDatabase::code(i);
    b.SmallName = QStringLiteral("小%1").arg(i);
    b.Sex = QStringLiteral("男");
    b.Birthday = BenchDatabase::birthday(i).startOfDay();
    b.AgeDisplay = QStringLiteral("2年  (共731天)");
    return b;
}

std::unique_ptr<TfrmDBChart> open(CurveKind kind)
{
    auto w = std::make_unique<TfrmDBChart>(BenchDatabase::get().connection(), baby(), ChartSnapshot());
    w->ShowCurveKind(kind, false);
    w->show();
    return w;
}

void fiveYears(TfrmDBChart &w)
{
    AgeNode root;
    w.logic().treeSelectionChanged(root);
}

void BM_ChartOpenTwoYears(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = open(CurveKind::Length);
        benchmark::DoNotOptimize(w->grab()); // every control painted once
    }
}
BENCHMARK(BM_ChartOpenTwoYears)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartOpenFiveYears(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = open(CurveKind::Length);
        fiveYears(*w);
        benchmark::DoNotOptimize(w->grab());
    }
}
BENCHMARK(BM_ChartOpenFiveYears)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartOpenOverall(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = open(CurveKind::Overall);
        benchmark::DoNotOptimize(w->grab());
    }
}
BENCHMARK(BM_ChartOpenOverall)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartRepaintMainFiveYears(benchmark::State &state)
{
    auto w = open(CurveKind::Length);
    fiveYears(*w);
    QCoreApplication::processEvents();
    GrowthChart *main = w->chart(ChartId::Main);
    for (auto _ : state)
        main->viewport()->repaint(); // curves, age grid and the dots' eight queries
    state.counters["days"] = main->series(0)->count();
}
BENCHMARK(BM_ChartRepaintMainFiveYears)->Unit(benchmark::kMillisecond);

void BM_ChartSwitchKind(benchmark::State &state)
{
    auto w = open(CurveKind::Length);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        w->ShowCurveKind(i++ % 2 ? CurveKind::Length : CurveKind::Weight, true);
        w->chart(ChartId::Main)->viewport()->repaint();
    }
}
BENCHMARK(BM_ChartSwitchKind)->Unit(benchmark::kMillisecond);

void BM_ChartMarkerQueries(benchmark::State &state)
{
    auto w = open(CurveKind::Length);
    const Milestones::ChartState chart{731, 0, 731, 40};
    for (auto _ : state)
        benchmark::DoNotOptimize(w->logic().markers(ChartId::Main, chart));
}
BENCHMARK(BM_ChartMarkerQueries)->Unit(benchmark::kMicrosecond);

} // namespace
