// A frame from the scale to the classified weight on screen: written to a
// pseudo-terminal, read by the assessment window's port with a read-interval
// time-out of 20 ms, parsed, written into the weight box and classified.
// The time reported is beyond the time-out (the wait for the line to be idle,
// which the time-out sets); the aim is under 5 ms.
#include "assessment/assessmentwindow.h"
#include "assessment/numberbox.h"
#include "bench/benchdatabase.h"
#include "bench/benchmessages.h"
#include "bench/benchscreens.h"
#include "scale/commsettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kTimeOut = 20;

void BM_ScaleFrameToScreen(benchmark::State &state)
{
    BenchDatabase &db = BenchDatabase::get();
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios t;
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    CommSettings::save(CommSettings::iniPath(), QString::fromLocal8Bit(name), QStringLiteral("1200"),
                       QString::number(kTimeOut), true);
    BenchScreens::applyLook();
    AssessmentWindow w(db.connection(), *db.lines, db.session, BenchMessages::shared());
    w.setScreen(BenchScreens::screen(0));
    w.show();
    // The scale rests longer than the time-out after the open, so its first
    // frame is read from its start.
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 3 * kTimeOut)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    auto *box = w.findChild<NumberBox *>(QStringLiteral("weightBox"));
    auto *word = w.findChild<QLabel *>(QStringLiteral("weightWord"));
    int i = 0;
    for (auto _ : state) {
        const QString expected = QStringLiteral("%1.%2").arg(5 + i % 10).arg(10 + i % 90);
        const QByteArray frame =
            "wn00" + QByteArray::number(5 + i % 10) + "." + QByteArray::number(10 + i % 90) + "0kg\r\n";
        ++i;
        QElapsedTimer clock;
        clock.start();
        if (::write(master, frame.constData(), size_t(frame.size())) != frame.size())
            state.SkipWithError("write");
        while (box->text() != expected && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double beyond = (clock.nsecsElapsed() / 1e9) - kTimeOut / 1000.0;
        state.SetIterationTime(std::max(0.0, beyond));
        benchmark::DoNotOptimize(word->text());
    }
    ::close(slave);
    ::close(master);
}
BENCHMARK(BM_ScaleFrameToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
