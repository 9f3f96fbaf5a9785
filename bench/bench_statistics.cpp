// The nutrition statistics ("营养评价统计") on the benchmark database
// (ZR_BENCH_BABIES babies, about twenty visits each, all within the last two
// years): counting a range of the latest 100,000 visits and one of every
// visit (each child's last visit, three z-scores), the window opening as the main window opens it (at its own
// size and maximised on 1920×1080) to its first complete paint, and "统计" in the window to the table and
// chart painted.
#include "assessment/referencelines.h"
#include "bench/benchdatabase.h"
#include "bench/benchmessages.h"
#include "bench/benchscreens.h"
#include "db/sqlstatement.h"
#include "statistics/nutritionstatistics.h"
#include "statistics/nutritionstatisticswindow.h"

#include <benchmark/benchmark.h>

#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace {

// Every visit of the database lies in this range.
const QDate kFirst = BenchDatabase::kToday.addYears(-6);

qint64 visitsInRange(BenchDatabase &f, const QDate &from)
{
    SqlStatement q(f.connection(), QStringLiteral("select count(*) from CpFx where VistDate>=:from"));
    q.bind(QStringLiteral("from"), from.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// The first day of a range up to today holding about the latest `visits`
// visits; kFirst for 0 (every visit).
QDate firstDayFor(BenchDatabase &f, qint64 visits)
{
    if (visits <= 0)
        return kFirst;
    SqlStatement q(f.connection(),
                   QStringLiteral("select VistDate from CpFx order by VistDate desc limit 1 offset :skip"));
    q.bind(QStringLiteral("skip"), visits - 1);
    if (!q.exec() || !q.next())
        return kFirst;
    return QDate::fromString(q.value(0).toString().left(10), QStringLiteral("yyyy-MM-dd")).addDays(1);
}

// Arg: the latest visits in the range (0: every visit).
void BM_StatisticsCount(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    ReferenceLines lines(f.connection());
    NutritionStatisticsLogic logic(f.connection(), lines);
    const QDate from = firstDayFor(f, state.range(0));
    for (auto _ : state) {
        Outcome said;
        if (!logic.count(said, from, BenchDatabase::kToday)) {
            state.SkipWithError(qPrintable(said.texts().join(QLatin1Char(' '))));
            break;
        }
    }
    state.counters["visits"] = double(visitsInRange(f, from));
    state.counters["children"] = logic.result().children;
    state.counters["counted"] = logic.result().counted();
}
BENCHMARK(BM_StatisticsCount)
    ->ArgName("visits")
    ->Arg(100000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// As the main window opens it, at its own size or maximised, on 1920×1080.
std::unique_ptr<NutritionStatisticsWindow> openWindow(bool maximised)
{
    BenchScreens::applyLook();
    BenchDatabase &f = BenchDatabase::get();
    auto w = std::make_unique<NutritionStatisticsWindow>(f.connection(), *f.lines, BenchMessages::shared());
    if (maximised)
        BenchScreens::maximiseOn(w.get(), 0);
    else
        w->setScreen(BenchScreens::screen(0));
    w->show();
    return w;
}

void label(benchmark::State &state, const QWidget &w)
{
    state.SetLabel(QStringLiteral("window %1x%2").arg(w.width()).arg(w.height()).toStdString());
}

void BM_OpenStatisticsWindow(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = openWindow(state.range(0) != 0);
        benchmark::DoNotOptimize(w->grab());
        state.PauseTiming();
        label(state, *w);
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStatisticsWindow)
    ->ArgName("maximised")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// "统计" over every visit, to the table and the chart painted.
void BM_StatisticsWindowCount(benchmark::State &state)
{
    BenchDatabase::get();
    auto w = openWindow(state.range(0) != 0);
    w->findChild<QDateEdit *>(QStringLiteral("fromBox"))->setDate(kFirst);
    w->findChild<QDateEdit *>(QStringLiteral("toBox"))->setDate(BenchDatabase::kToday);
    auto *count = w->findChild<QPushButton *>(QStringLiteral("countButton"));
    for (auto _ : state) {
        count->click();
        benchmark::DoNotOptimize(w->grab());
    }
    if (w->findChild<QTableWidget *>(QStringLiteral("statisticsTable"))->rowCount() != 21)
        state.SkipWithError("the table was not filled");
    label(state, *w);
}
BENCHMARK(BM_StatisticsWindowCount)
    ->ArgName("maximised")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
