// The chart window on the benchmark database (ZR_BENCH_BABIES babies), for
// a boy of two years with twenty visits, opened as the program opens it
// (the program's look, maximised on its screen) on screens of 1920×1080,
// 1366×768 and 1024×768: opening it to the first complete paint on the
// two-year view, the five-year view and the overall view, the main chart
// exported as PDF, one repaint of the main chart with all 1,857 days and the
// milestone dots, switching the curve kind (also to weight against length and
// head circumference), and the eight small queries of
// the milestone dots.
#include "bench/benchdatabase.h"
#include "bench/benchmessages.h"
#include "bench/benchscreens.h"
#include "charts/chartexport.h"
#include "charts/chartwindow.h"
#include "charts/growthchart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>

namespace {

CurrentBabyRecord baby()
{
    // A boy born 729 days before today, visits from day 159 to 729: the
    // window opens on the two-year view, which holds his latest visit.
    const int i = 729;
    CurrentBabyRecord b;
    b.code = BenchDatabase::code(i);
    b.smallName = BenchDatabase::petName(i);
    b.sex = QStringLiteral("男");
    b.birthday = BenchDatabase::birthday(i).startOfDay();
    b.ageDisplay = QStringLiteral("(共729天)");
    return b;
}

// As the program opens it: its look, the kind chosen, maximised on the screen.
std::unique_ptr<ChartWindow> open(CurveKind kind, int screen = 0)
{
    BenchScreens::applyLook();
    auto w = std::make_unique<ChartWindow>(BenchDatabase::get().connection(), baby(), ChartSnapshot(),
                                           BenchMessages::shared());
    w->showCurveKind(kind, false);
    BenchScreens::maximiseOn(w.get(), screen);
    w->show();
    return w;
}

void fiveYears(ChartWindow &w)
{
    AgeNode root;
    Outcome said;
    w.logic().treeSelectionChanged(said, root);
    for (const QString &text : said.texts())
        std::fprintf(stderr, "unexpected box: %s\n", qUtf8Printable(text));
}

void screenArgs(benchmark::internal::Benchmark *b)
{
    b->ArgName("screen");
    for (int i = 0; i < BenchScreens::kCount; ++i)
        b->Arg(i);
}

void label(benchmark::State &state, const ChartWindow &w)
{
    state.SetLabel(QStringLiteral("window %1x%2").arg(w.width()).arg(w.height()).toStdString());
}

void BM_ChartOpenTwoYears(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = open(CurveKind::Length, int(state.range(0)));
        benchmark::DoNotOptimize(w->grab()); // every control painted once
        state.PauseTiming();
        label(state, *w);
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChartOpenTwoYears)->Apply(screenArgs)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartOpenFiveYears(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = open(CurveKind::Length, int(state.range(0)));
        fiveYears(*w);
        benchmark::DoNotOptimize(w->grab());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChartOpenFiveYears)->Apply(screenArgs)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartOpenOverall(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = open(CurveKind::Overall, int(state.range(0)));
        benchmark::DoNotOptimize(w->grab());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChartOpenOverall)->Apply(screenArgs)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartExportPdf(benchmark::State &state)
{
    auto w = open(CurveKind::Length, int(state.range(0)));
    QCoreApplication::processEvents();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("chart.pdf"));
    w->setExportChooser([&path](QWidget *, QString *p, QString *f) {
        *p = path;
        *f = ChartExport::filters().at(2);
        return true;
    });
    QPushButton *exportButton = w->findChild<QPushButton *>(QStringLiteral("exportButton"));
    for (auto _ : state)
        exportButton->click(); // "导出" as PDF, the name chosen
    label(state, *w);
    state.counters["KiB"] = QFileInfo(path).size() / 1024.0;
}
BENCHMARK(BM_ChartExportPdf)->Apply(screenArgs)->Unit(benchmark::kMillisecond)->Iterations(20);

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
        w->showCurveKind(i++ % 2 ? CurveKind::Length : CurveKind::Weight, true);
        w->chart(ChartId::Main)->viewport()->repaint();
    }
}
BENCHMARK(BM_ChartSwitchKind)->Unit(benchmark::kMillisecond);

// Between the length view and weight against length (the table's lines made
// from its L, M, S) or head circumference, one switch an iteration.
void BM_ChartSwitchKindTo(benchmark::State &state, CurveKind other)
{
    auto w = open(CurveKind::Length);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        w->showCurveKind(i++ % 2 ? CurveKind::Length : other, true);
        w->chart(ChartId::Main)->viewport()->repaint();
    }
}
BENCHMARK_CAPTURE(BM_ChartSwitchKindTo, weight_for_length, CurveKind::WeightForLength)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartSwitchKindTo, head, CurveKind::Head)->Unit(benchmark::kMillisecond);

void BM_ChartMarkerQueries(benchmark::State &state)
{
    auto w = open(CurveKind::Length);
    const Milestones::ChartState chart{731, 0, 731, 40};
    for (auto _ : state)
        benchmark::DoNotOptimize(w->logic().markers(ChartId::Main, chart));
}
BENCHMARK(BM_ChartMarkerQueries)->Unit(benchmark::kMicrosecond);

} // namespace
