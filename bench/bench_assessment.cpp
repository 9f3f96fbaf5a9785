// The assessment window on a database of 10,000 babies and 200,000 visits:
// one classification (the day's reference lines included) and the part of it
// the z-score and percentile take, next to a bare
// indexed select of one reference row on the same connection, with the ratio
// of the two printed at the end; one keystroke in the length box (length and
// BMI classified); and opening the window (baby list, front-page baby, its
// stored visit, three classifications).
#include "app/session.h"
#include "assessment/assessmentlogic.h"
#include "assessment/assessmentwindow.h"
#include "assessment/classification.h"
#include "assessment/referencelines.h"
#include "assessment/zscore.h"
#include "bench/benchdatabase.h"
#include "bench/benchmessages.h"
#include "core/clock.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/sqlstatement.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <random>

namespace {

void BM_Classify(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> baby(0, BenchDatabase::kBabies - 1);
    std::uniform_int_distribution<int> kind(1, 3);
    int normal = 0;
    for (auto _ : state) {
        const int b = baby(rng);
        Growth::ClassifyInput in;
        in.lengthText = QStringLiteral("75.5");
        in.weightText = QStringLiteral("9.2");
        in.sex = b % 2 ? QStringLiteral("男") : QStringLiteral("女");
        in.birthday = BenchDatabase::birthday(b);
        in.visitDate = BenchDatabase::kToday;
        const Growth::Classification c =
            Growth::Classify(*f.lines, f.session.measures, Growth::MeasureKind(kind(rng)), in);
        if (c.status != Growth::Classification::Done)
            state.SkipWithError("not classified");
        normal += c.word == QStringLiteral("正常");
    }
    benchmark::DoNotOptimize(normal);
    state.counters["visits"] = BenchDatabase::kBabies * BenchDatabase::kVisitsPerBaby;
}
BENCHMARK(BM_Classify)->Unit(benchmark::kMicrosecond);

// What the z-score and percentile add to one classification: the z-score
// from the row's L, M, S and its two texts (part of BM_Classify's time).
void BM_ClassifyZScorePart(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> day(0, 1800);
    std::uniform_int_distribution<int> kind(1, 3);
    std::uniform_real_distribution<double> value(2, 110);
    QVector<Growth::ReferenceRow> rows;
    for (int d = 0; d <= 1800; ++d) {
        Growth::ReferenceRow r;
        bool found = false;
        QString error;
        f.lines->row(ReferenceQuery::Sex::Boys, d, &r, &found, &error);
        rows << r;
    }
    qsizetype chars = 0;
    for (auto _ : state) {
        const Growth::ReferenceRow &r = rows.at(day(rng));
        const auto k = Growth::MeasureKind(kind(rng));
        const double z = Growth::measureZScore(k, value(rng),
                                               k == Growth::mkLength   ? r.lengthLms
                                               : k == Growth::mkWeight ? r.weightLms
                                                                       : r.bmiLms);
        chars += Growth::zText(z).size() + Growth::percentileText(z).size() + Growth::zPlain(z).size();
    }
    benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_ClassifyZScorePart)->Unit(benchmark::kMicrosecond);

// The yardstick: one reference row by its day, on the same connection.
void BM_BareSelect(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> day(0, 1800);
    SqlStatement q(f.connection(), QStringLiteral("select * from BoyLen where day=:day"));
    double sum = 0;
    for (auto _ : state) {
        q.bind(QStringLiteral("day"), day(rng));
        if (!q.exec() || !q.next())
            state.SkipWithError("no row");
        sum += q.value(QStringLiteral("sd0")).toDouble();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMicrosecond);

void BM_LengthKeystroke(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    AssessmentLogic logic(f.connection(), *f.lines, f.session);
    logic.open();
    Outcome said;
    logic.activated(said);
    int i = 0;
    for (auto _ : state)
        logic.lengthEdited(said, QString::number(60 + (i++ % 300) * 0.1, 'f', 1));
    if (!said.isEmpty())
        state.SkipWithError(qPrintable(said.texts().join(QLatin1Char('\n'))));
    benchmark::DoNotOptimize(logic.results().length.word);
    state.counters["babies"] = BenchDatabase::kBabies;
}
BENCHMARK(BM_LengthKeystroke)->Unit(benchmark::kMicrosecond);

void BM_OpenAssessmentWindow(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    for (auto _ : state) {
        AssessmentWindow w(f.connection(), *f.lines, f.session, BenchMessages::shared());
        w.show();
        QCoreApplication::processEvents();
        if (w.logic().babyCode() != BenchDatabase::code(BenchDatabase::kBabies / 2) ||
            !w.logic().results().visible)
            state.SkipWithError("front-page visit not shown");
    }
    state.counters["babies"] = BenchDatabase::kBabies;
}
BENCHMARK(BM_OpenAssessmentWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// The console output, and the two times the ratio is made of.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    double classify = 0, bareSelect = 0; // microseconds per iteration
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const double us = r.GetAdjustedRealTime(); // in the benchmark's unit, microseconds here
            if (r.benchmark_name() == "BM_Classify")
                classify = us;
            else if (r.benchmark_name() == "BM_BareSelect")
                bareSelect = us;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.classify > 0 && reporter.bareSelect > 0)
        std::printf("Classify / bare select: %.3f (%.2f us / %.2f us)\n",
                    reporter.classify / reporter.bareSelect, reporter.classify, reporter.bareSelect);
    return 0;
}
