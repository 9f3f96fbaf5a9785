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

#include <csignal>

namespace {
volatile std::sig_atomic_t g_stopSignal = 0;

void stop(int signal)
{
    g_stopSignal = signal;
}

// Ctrl-C, a closed terminal or a kill end the run at the next block, once
// the temporary result is removed.
void catchStopSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = stop;
    sigemptyset(&sa.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}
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
    ResultFile::Writer writer(out);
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
        if (g_stopSignal)
            return false;
        shown.show(said(rows, bytes));
        return true;
    };
    const Anthro::Sink sink = [&writer](const char *data, qsizetype size) {
        return writer.write(data, size);
    };
    Anthro::Summary summary;
    QString error;
    const Anthro::Status status = Anthro::process(&input, lines, sink, &summary, &error, progress);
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
    case Anthro::Status::SinkFailed:
        writer.cancel();
        err << writer.error() << "\n";
        return 1;
    case Anthro::Status::Stopped:
        writer.cancel();
        err << "stopped: nothing was written\n";
        err.flush();
        std::signal(g_stopSignal, SIG_DFL);
        std::raise(g_stopSignal);
        return 1;
    }
    if (!writer.commit()) {
        err << writer.error() << "\n";
        return 1;
    }
    if (summary.bad > 0)
        err << summary.bad << " of " << summary.rows
            << " rows could not be assessed (see the reason column)\n";
    return 0;
}
