// ziriru-anthro: z-scores, percentiles and category words for a whole CSV
// data set. See Anthro::usage().
#include "assessment/referencelines.h"
#include "core/appdir.h"
#include "db/connection.h"
#include "tools/anthro/anthrobatch.h"
#include "tools/anthro/resultfile.h"
#include "tools/terminalprogress.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {
Anthro::StopFlag g_stopSignal = 0;

void stop(int signal)
{
    g_stopSignal = signal;
}

// Ctrl-C, a closed terminal or a kill end the run at the next record or
// block, once the temporary result is removed. Without SA_RESTART, so that a
// read or write that waits is cut short too.
void catchStopSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = stop;
    sigemptyset(&sa.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}

// The input file read straight from its descriptor: a read cut short by a
// stop signal fails rather than waits on (as QFile's would), so that a run
// whose input stalls (a pipe nobody writes to) still stops.
class StoppableInput : public QIODevice
{
public:
    explicit StoppableInput(int fd) : m_fd(fd) { open(ReadOnly | Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *to, qint64 max) override
    {
        for (;;) {
            if (g_stopSignal) {
                setErrorString(QString::fromLocal8Bit(std::strerror(EINTR)));
                return -1;
            }
            const ssize_t n = ::read(m_fd, to, size_t(max));
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
                return -1;
            }
        }
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_fd;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QString db, in, out;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            QTextStream(stdout) << Anthro::usage();
            return 0;
        }
        if (a == QLatin1String("--db")) {
            if (i + 1 >= args.size()) {
                err << "--db needs the database file\n";
                return 2;
            }
            db = args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "unknown argument: " << a << "\n" << Anthro::usage();
            return 2;
        } else if (in.isEmpty()) {
            in = a;
        } else if (out.isEmpty()) {
            out = a;
        } else {
            err << "too many arguments\n" << Anthro::usage();
            return 2;
        }
    }
    if (in.isEmpty()) {
        err << Anthro::usage();
        return 2;
    }
    if (db.isEmpty())
        db = AppDir::file(QStringLiteral("ZIRiru.mdb"));
    // Before anything is read or written.
    const QString refused = ResultFile::refusal(out, in, db);
    if (!refused.isEmpty()) {
        err << refused << "\n";
        return 2;
    }
    if (!QFileInfo(db).isFile()) {
        err << "no database at " << db << " (give one with --db)\n";
        return 1;
    }

    QFile input(in);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        err << "cannot read " << in << ": " << input.errorString() << "\n";
        return 1;
    }

    Connection c;
    c.setConnectionString(Connection::connectionStringFor(db));
    if (!c.open()) {
        err << "cannot open " << db << ": " << c.lastError() << "\n";
        return 1;
    }
    ReferenceLines lines(c);
    ResultFile::Writer writer(out, &g_stopSignal);
    if (!writer.open()) {
        err << writer.error() << "\n";
        return 1;
    }

    // Rows are read, assessed and written a block at a time; an interrupted
    // run leaves no result behind.
    catchStopSignals();
    TerminalProgress shown;
    const qint64 total = input.isSequential() ? 0 : input.size();
    auto said = [total](qint64 rows, qint64 bytes) {
        return QStringLiteral("已处理 %1 行%2")
            .arg(TerminalProgress::count(rows), TerminalProgress::percent(bytes, total));
    };
    const Anthro::Progress progress = [&](qint64 rows, qint64 bytes) {
        shown.show(said(rows, bytes));
        return true;
    };
    const Anthro::Sink sink = [&writer](const char *data, qsizetype size) {
        return writer.write(data, size);
    };
    // Ends the process by the signal itself, as a shell expects of it.
    auto stopped = [&](const QString &message) {
        writer.cancel();
        err << message << "\n";
        err.flush();
        std::signal(g_stopSignal, SIG_DFL);
        std::raise(g_stopSignal);
        return 1;
    };
    StoppableInput stream(input.handle());
    Anthro::Summary summary;
    QString error;
    Anthro::Status status = Anthro::process(&stream, lines, sink, &summary, &error, progress, &g_stopSignal);
    if (g_stopSignal) // whatever the run came to: a write or read it cut short fails
        status = Anthro::Status::Stopped;
    if (status == Anthro::Status::Done)
        shown.finish(said(summary.rows, total));
    else
        shown.breakLine();
    switch (status) {
    case Anthro::Status::Done:
        break;
    case Anthro::Status::Unusable:
        writer.cancel();
        err << in << ": " << error << "\n";
        return 1;
    case Anthro::Status::Ambiguous: // which of two columns is meant is the caller's to say
        writer.cancel();
        err << in << ": " << error << "\n";
        return 2;
    case Anthro::Status::SinkFailed:
        writer.cancel();
        err << writer.error() << "\n";
        return 1;
    case Anthro::Status::Stopped:
        return stopped(QStringLiteral("stopped: nothing was written"));
    }
    if (!writer.commit()) {
        if (g_stopSignal)
            return stopped(writer.partlyOut() ? QStringLiteral("已停止：标准输出只收到了结果的前一部分")
                                              : QStringLiteral("stopped: nothing was written"));
        err << writer.error() << "\n";
        return 1;
    }
    if (summary.bad > 0)
        err << summary.bad << " of " << summary.rows
            << " rows could not be assessed (see the reason column)\n";
    return 0;
}
