// The assessment window on the benchmark database (ZR_BENCH_BABIES babies):
// one classification (the day's reference lines included) and the part of it
// the z-score and percentile take; one keystroke in the length box (length
// and BMI classified); opening the window as the main window opens it (the
// program's look, the window at its own size) to its first complete paint;
// and the baby chooser: its list opening (the first time in a window, and
// again), narrowing on each
// keystroke typed into its search box, and Enter on a baby it found, to the
// window showing that baby.
#include "app/session.h"
#include "assessment/assessmentlogic.h"
#include "assessment/assessmentwindow.h"
#include "assessment/babychooser.h"
#include "assessment/classification.h"
#include "assessment/referencelines.h"
#include "assessment/zscore.h"
#include "bench/benchdatabase.h"
#include "bench/benchmessages.h"
#include "bench/benchscreens.h"
#include "core/clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <memory>
#include <random>

namespace {

void BM_Classify(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> baby(0, BenchDatabase::babies() - 1);
    std::uniform_int_distribution<int> kind(1, 3);
    int normal = 0;
    for (auto _ : state) {
        const int b = baby(rng);
        Growth::ClassifyInput in;
        in.lengthText = QStringLiteral("75.5");
        in.weightText = QStringLiteral("9.2");
        in.sex = BenchDatabase::isBoy(b) ? QStringLiteral("男") : QStringLiteral("女");
        in.birthday = BenchDatabase::birthday(b);
        in.visitDate = BenchDatabase::kToday;
        const Growth::Classification c =
            Growth::Classify(*f.lines, f.session.measures, Growth::MeasureKind(kind(rng)), in);
        if (c.status != Growth::Classification::Done)
            state.SkipWithError("not classified");
        normal += c.word == QStringLiteral("正常");
    }
    benchmark::DoNotOptimize(normal);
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
}
BENCHMARK(BM_LengthKeystroke)->Unit(benchmark::kMicrosecond);

// As the main window opens it (modal, at its own size) on that screen.
std::unique_ptr<AssessmentWindow> openWindow(int screen)
{
    BenchScreens::applyLook();
    BenchDatabase &f = BenchDatabase::get();
    auto w = std::make_unique<AssessmentWindow>(f.connection(), *f.lines, f.session, BenchMessages::shared());
    w->setScreen(BenchScreens::screen(screen));
    w->show();
    return w;
}

void label(benchmark::State &state, const QWidget &w)
{
    state.SetLabel(QStringLiteral("window %1x%2").arg(w.width()).arg(w.height()).toStdString());
}

void BM_OpenAssessmentWindow(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = openWindow(int(state.range(0)));
        benchmark::DoNotOptimize(w->grab()); // every control painted once
        state.PauseTiming();
        if (w->logic().babyCode() != BenchDatabase::code(BenchDatabase::babies() / 2) ||
            !w->logic().results().visible)
            state.SkipWithError("front-page visit not shown");
        label(state, *w);
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAssessmentWindow)
    ->ArgName("screen")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchDatabase::windowIterations());

BabyChooser *chooserOf(QWidget &w)
{
    return w.findChild<BabyChooser *>(QStringLiteral("babyChooser"));
}

void press(QWidget *to, int key, const QString &text)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &e);
}

// The list opening to its first paint: in a window just opened (arg 0), or
// in one where it was open before.
void BM_ChooserOpen(benchmark::State &state)
{
    const bool again = state.range(0) != 0;
    std::unique_ptr<AssessmentWindow> w;
    for (auto _ : state) {
        state.PauseTiming();
        if (!w || !again) {
            w.reset();
            w = openWindow(0);
            QCoreApplication::processEvents();
            if (again) {
                chooserOf(*w)->showPopup();
                chooserOf(*w)->hidePopup();
            }
        }
        BabyChooser *chooser = chooserOf(*w);
        state.ResumeTiming();
        chooser->showPopup();
        benchmark::DoNotOptimize(chooser->popup()->grab());
        state.PauseTiming();
        if (chooser->list()->model()->rowCount() != BenchDatabase::babies())
            state.SkipWithError("not every baby listed");
        chooser->hidePopup();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChooserOpen)
    ->ArgName("again")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchDatabase::windowIterations());

// One keystroke in the open list's search box, to the list painted again:
// the code of a baby typed a character at a time ("A", "A0", ... arg 0), or
// its name (arg 1).
void BM_ChooserNarrow(benchmark::State &state)
{
    const bool byName = state.range(0) != 0;
    auto w = openWindow(0);
    QCoreApplication::processEvents();
    BabyChooser *chooser = chooserOf(*w);
    chooser->showPopup();
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> baby(0, BenchDatabase::babies() - 1);
    QString typing;
    int at = 0;
    qint64 matches = 0;
    for (auto _ : state) {
        if (at == typing.size()) {
            state.PauseTiming();
            const int b = baby(rng);
            typing = byName ? BenchDatabase::name(b) : BenchDatabase::code(b);
            at = 0;
            chooser->searchBox()->clear();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        const QChar c = typing.at(at++);
        press(chooser->searchBox(), c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, QString(c));
        benchmark::DoNotOptimize(chooser->popup()->grab());
        matches += chooser->list()->model()->rowCount();
    }
    if (chooser->searchBox()->text().isEmpty())
        state.SkipWithError("nothing typed");
    state.counters["rows_listed"] = benchmark::Counter(double(matches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChooserNarrow)->ArgName("name")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Enter on the baby the typed code found, to the window painted with it.
void BM_ChooserMoveToBaby(benchmark::State &state)
{
    auto w = openWindow(0);
    QCoreApplication::processEvents();
    BabyChooser *chooser = chooserOf(*w);
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> baby(0, BenchDatabase::babies() - 1);
    for (auto _ : state) {
        state.PauseTiming();
        const int b = baby(rng);
        chooser->showPopup();
        chooser->searchBox()->setText(BenchDatabase::code(b));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        press(chooser->searchBox(), Qt::Key_Return, QStringLiteral("\r"));
        benchmark::DoNotOptimize(w->grab());
        state.PauseTiming();
        if (w->logic().babyCode() != BenchDatabase::code(b))
            state.SkipWithError("the baby was not chosen");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChooserMoveToBaby)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
