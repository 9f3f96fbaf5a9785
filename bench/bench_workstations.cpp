// Work at a clinic's workstations on the benchmark database (ZR_BENCH_BABIES
// babies, twenty visits each), on the engine the run chooses
// (ZR_BENCH_ENGINE): "保存" clicked in the assessment window and the visit
// store's write alone; opening the baby register as the main window opens it,
// on three screen sizes and maximised at 1920×1080, to its first complete
// paint and with its list shown; in the open register's list, Page Down to
// the next page painted, and the navigator's "下一条" to the next baby
// shown; and two programs, each a
// process of its own with its own connection, saving a visit every 100 ms for
// 60 s (ZR_BENCH_SAVE_SECONDS), with every save checked in the database
// afterwards.
#include "assessment/assessmentlogic.h"
#include "assessment/assessmentwindow.h"
#include "assessment/visitrecords.h"
#include "bench/benchdatabase.h"
#include "bench/benchmain.h"
#include "bench/benchmessages.h"
#include "bench/benchscreens.h"
#include "core/appdir.h"
#include "core/clock.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/sqlstatement.h"
#include "records/settingswindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kSavers = 2;
constexpr int kSaveEveryMs = 100;
// Each program saves today's visits of babies of its own, one after another.
constexpr int kBabiesPerSaver = 600;

int saveSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("ZR_BENCH_SAVE_SECONDS", &ok);
    return ok && s > 0 ? s : 60;
}

// The length the n-th save of a program writes: distinct for every save of
// one baby, so a save that was lost shows as an older value.
double savedLength(int saver, int n)
{
    return 60.0 + (n / kBabiesPerSaver) * 1.0 + saver * 0.1 + (n % 7) * 0.01;
}

int saverBaby(int saver, int n)
{
    return saver * kBabiesPerSaver + n % kBabiesPerSaver;
}

// A baby's visit of today comes first: its age in days then is ageDays(i).
void typeVisit(Outcome &said, AssessmentLogic &logic, int baby, double length)
{
    logic.babyChosen(said, BenchDatabase::code(baby)); // as the chooser does
    logic.lengthEdited(said, QString::number(length, 'f', 2));
    logic.weightEdited(said, QStringLiteral("9.50"));
}

// The boxes of "保存": its "保存成功！" counted, anything else printed.
class SaveMessages : public BenchMessages
{
public:
    int saved = 0;
    void information(const QString &text, const QString &caption) override
    {
        if (text == QString::fromUtf8(Visits::kSaved))
            ++saved;
        else
            BenchMessages::information(text, caption);
    }
};

// "保存" clicked in the assessment window, opened as the program opens it,
// after a baby was chosen and both boxes typed.
void BM_SaveVisit(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    BenchScreens::applyLook();
    SaveMessages messages;
    AssessmentWindow w(f.connection(), *f.lines, f.session, messages);
    w.setScreen(BenchScreens::screen(0));
    w.show();
    QCoreApplication::processEvents();
    auto *save = w.findChild<QPushButton *>(QStringLiteral("saveButton"));
    Outcome said;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        typeVisit(said, w.logic(), 2000 + n % 500, savedLength(0, n));
        QCoreApplication::processEvents();
        ++n;
        state.ResumeTiming();
        save->click();
        QCoreApplication::processEvents(); // what the save changed on screen, painted
    }
    if (!said.isEmpty() || messages.saved != n)
        state.SkipWithError("not every save said it saved");
}
BENCHMARK(BM_SaveVisit)->Unit(benchmark::kMillisecond);

// The write of "保存" alone: the visit store's check of the stored row and
// its insert-or-update in one transaction.
void BM_SaveVisitStore(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    Visits::VisitStore store(f.connection());
    int n = 0;
    for (auto _ : state) {
        const int b = 3000 + n % 500;
        Visits::VisitInput in;
        in.babyCode = BenchDatabase::code(b);
        in.visitDate = BenchDatabase::kToday;
        in.birthday = BenchDatabase::birthday(b);
        in.lengthText = QString::number(savedLength(1, n++), 'f', 2);
        in.weightText = QStringLiteral("9.50");
        const Visits::SaveResult r = store.save(in, BenchDatabase::ageDays(b));
        if (r.status != Visits::SaveResult::Saved) {
            state.SkipWithError(qPrintable(r.error));
            break;
        }
    }
}
BENCHMARK(BM_SaveVisitStore)->Unit(benchmark::kMillisecond);

// The baby register as the main window opens it: the program's look, the
// window at its own size (arg 0: the screen) or maximised on 1920×1080.
std::unique_ptr<SettingsWindow> openRegister(int screen, bool maximised)
{
    BenchScreens::applyLook();
    BenchDatabase &f = BenchDatabase::get();
    auto w = std::make_unique<SettingsWindow>(f.connection(), f.session, BenchMessages::shared(),
                                              SettingsWindowLogic::RegisterMode);
    if (maximised)
        BenchScreens::maximiseOn(w.get(), screen);
    else
        w->setScreen(BenchScreens::screen(screen));
    w->show();
    return w;
}

void registerArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"screen", "maximised"});
    for (int i = 0; i < BenchScreens::kCount; ++i)
        b->Args({i, 0});
    b->Args({0, 1});
}

void label(benchmark::State &state, const QWidget &w)
{
    state.SetLabel(QStringLiteral("window %1x%2").arg(w.width()).arg(w.height()).toStdString());
}

// To the first complete paint of the window as it opens (the baby's fields).
void BM_OpenRegister(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = openRegister(int(state.range(0)), state.range(1) != 0);
        benchmark::DoNotOptimize(w->grab());
        state.PauseTiming();
        label(state, *w);
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRegister)
    ->Apply(registerArgs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchDatabase::windowIterations());

// Opened and its list of babies shown ("浏览"), painted.
void BM_OpenRegisterList(benchmark::State &state)
{
    BenchDatabase::get();
    for (auto _ : state) {
        auto w = openRegister(int(state.range(0)), state.range(1) != 0);
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("babyTabs"));
        tabs->setCurrentIndex(1);
        benchmark::DoNotOptimize(w->grab());
        state.PauseTiming();
        const auto *grid = w->findChild<QTableView *>(QStringLiteral("babyGrid"));
        if (!grid->isVisible() || grid->model()->rowCount() == 0)
            state.SkipWithError("the list is not shown");
        label(state, *w);
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRegisterList)
    ->Apply(registerArgs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchDatabase::windowIterations());

// The register at its own size on 1920×1080 (arg 0) or maximised there, its
// list shown.
std::unique_ptr<SettingsWindow> openRegisterList(const benchmark::State &state)
{
    auto w = openRegister(0, state.range(0) != 0);
    w->findChild<QTabWidget *>(QStringLiteral("babyTabs"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    return w;
}

void sizeArgs(benchmark::internal::Benchmark *b)
{
    b->ArgName("maximised")->Arg(0)->Arg(1);
}

// Page Down in the list: the current baby a page further on, the rows of that
// page painted. From the last page it starts at the top again.
void BM_RegisterPageDown(benchmark::State &state)
{
    auto w = openRegisterList(state);
    auto *grid = w->findChild<QTableView *>(QStringLiteral("babyGrid"));
    auto *first = w->findChild<QToolButton *>(QStringLiteral("babyFirst"));
    grid->setFocus();
    for (auto _ : state) {
        if (grid->currentIndex().row() >= grid->model()->rowCount() - 1) {
            state.PauseTiming();
            first->click();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        QKeyEvent e(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &e);
        grid->viewport()->repaint();
        QCoreApplication::processEvents(); // the fields of the baby now current
    }
    if (grid->currentIndex().row() <= 0)
        state.SkipWithError("the list did not move");
    label(state, *w);
}
BENCHMARK(BM_RegisterPageDown)->Apply(sizeArgs)->Unit(benchmark::kMillisecond);

// The list's scroll bar dragged to another place: the rows there read and
// painted. The places are spread over the whole list in a fixed order that
// jumps back and forth.
void BM_RegisterScroll(benchmark::State &state)
{
    auto w = openRegisterList(state);
    auto *grid = w->findChild<QTableView *>(QStringLiteral("babyGrid"));
    QScrollBar *bar = grid->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        step = (step + 37) % 101;
        bar->setValue(bar->minimum() + int(qint64(bar->maximum() - bar->minimum()) * step / 100));
        grid->viewport()->repaint();
    }
    if (bar->maximum() <= 0)
        state.SkipWithError("the list does not scroll");
    label(state, *w);
}
BENCHMARK(BM_RegisterScroll)->Apply(sizeArgs)->Unit(benchmark::kMillisecond);

// "下一条": the next baby's fields shown (what changed, painted).
void BM_RegisterMoveToBaby(benchmark::State &state)
{
    auto w = openRegister(0, state.range(0) != 0);
    QCoreApplication::processEvents();
    auto *first = w->findChild<QToolButton *>(QStringLiteral("babyFirst"));
    auto *next = w->findChild<QToolButton *>(QStringLiteral("babyNext"));
    auto *code = w->findChild<QLineEdit *>(QStringLiteral("babyCode"));
    int moves = 0;
    for (auto _ : state) {
        if (moves++ % 1000 == 0) {
            state.PauseTiming();
            first->click();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        next->click();
        QCoreApplication::processEvents();
    }
    if (code && code->text() == BenchDatabase::code(0))
        state.SkipWithError("the register did not move");
    label(state, *w);
}
BENCHMARK(BM_RegisterMoveToBaby)->Apply(sizeArgs)->Unit(benchmark::kMillisecond);

// One program of the two: its own connection to the benchmark's database in
// FOLDER, "保存" every 100 ms; prints one line per save: n, milliseconds the
// save took, 1 when it said "保存成功！".
int saver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int index = std::atoi(argv[3]);
    AppDir::setOverride(folder);
    Clock::setFixed(QDateTime(BenchDatabase::kToday, QTime(10, 0)));
    Database data;
    if (!data.open()) {
        std::fprintf(stderr, "saver %d: %s\n", index, qPrintable(data.lastError()));
        return 1;
    }
    ReferenceLines lines(data.connection);
    Session session;
    AssessmentLogic logic(data.connection, lines, session);
    logic.open();
    Outcome said;
    logic.activated(said);
    const int saves = saveSeconds() * 1000 / kSaveEveryMs;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < saves; ++n) {
        const qint64 due = qint64(n) * kSaveEveryMs;
        if (clock.elapsed() < due)
            QThread::msleep(ulong(due - clock.elapsed()));
        said = Outcome();
        typeVisit(said, logic, saverBaby(index, n), savedLength(index, n));
        QElapsedTimer took;
        took.start();
        logic.saveVisit(said);
        const double ms = took.nsecsElapsed() / 1e6;
        const bool saved = said.texts() == QStringList{QString::fromUtf8(Visits::kSaved)};
        if (!saved)
            std::fprintf(stderr, "saver %d, save %d: %s\n", index, n,
                         qPrintable(said.texts().join(QLatin1Char(' '))));
        std::printf("%d %.3f %d\n", n, ms, saved ? 1 : 0);
    }
    return 0;
}

// Two programs saving at the same time; afterwards every baby a program saved
// holds the length of its last save.
void BM_TwoProgramsSaving(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int i = 0; i < kSavers; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--saver"), f.dir.path(), QString::number(i)});
            programs.push_back(std::move(p));
        }
        int saves = 0, failures = 0;
        std::vector<double> waits;
        QHash<int, double> lastLength; // baby → length of the last save that said it saved
        for (int i = 0; i < kSavers; ++i) {
            QProcess &p = *programs[size_t(i)];
            if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                state.SkipWithError("a saving program failed");
                return;
            }
            for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 3)
                    continue;
                const int n = parts[0].toInt();
                waits.push_back(parts[1].toDouble());
                ++saves;
                if (parts[2] == "1")
                    lastLength[saverBaby(i, n)] = savedLength(i, n);
                else
                    ++failures;
            }
        }
        state.PauseTiming();
        int lost = 0;
        SqlStatement q(f.connection(), QStringLiteral("select Length from CpFx where BBCode=:c and BDay=:d"));
        for (auto it = lastLength.cbegin(); it != lastLength.cend(); ++it) {
            q.bind(QStringLiteral("c"), BenchDatabase::code(it.key()));
            q.bind(QStringLiteral("d"), BenchDatabase::ageDays(it.key()));
            if (!q.exec() || !q.next() ||
                std::abs(q.value(QStringLiteral("Length")).toDouble() - it.value()) > 1e-6)
                ++lost;
        }
        std::sort(waits.begin(), waits.end());
        state.counters["saves"] = saves;
        state.counters["failed"] = failures;
        state.counters["lost"] = lost;
        state.counters["median_ms"] = waits.empty() ? 0 : waits[waits.size() / 2];
        state.counters["p99_ms"] = waits.empty() ? 0 : waits[waits.size() * 99 / 100];
        state.counters["max_ms"] = waits.empty() ? 0 : waits.back();
        if (saves != kSavers * saveSeconds() * 1000 / kSaveEveryMs || failures || lost || waits.back() > 1000)
            state.SkipWithError("a save failed, was lost or waited more than 1 s");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwoProgramsSaving)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

[[maybe_unused]] const bool kSaver = BenchMain::addChildMode("--saver", 2, saver);

} // namespace
