// The batch tool from an input file to an output file, as the program runs
// it: visits of boys and girls at every age, both age forms, read a block at
// a time, assessed and written through the temporary file that is renamed
// into place. BM_AnthroFile runs that path in this process on 1,000,000 rows
// (rows_per_s on one core); BM_Anthro20MRows runs the built ziriru-anthro on
// 20,000,000 rows (about 1.3 GB in, 3 GB out, in /tmp, removed afterwards)
// and reports its peak resident memory. The latter takes a few minutes and
// runs only when named: --benchmark_filter=20M.
#include "assessment/referencelines.h"
#include "db/connection.h"
#include "setup/setupdb.h"
#include "tools/anthro/anthrobatch.h"
#include "tools/anthro/resultfile.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes a data set of rows visits to path, 100,000 rows at a time.
bool writeDataSet(const QString &path, qint64 rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> day(0, 1856);
    std::normal_distribution<double> z(0, 1.2);
    const QDate visit(2026, 6, 1);
    const std::string visitText = visit.toString(Qt::ISODate).toStdString();
    std::string block = "id,name,sex,birthday,visit_date,age_days,length_cm,weight_kg\n";
    char line[160];
    for (qint64 i = 0; i < rows; ++i) {
        const int d = day(rng);
        const double length = 50 + d * 0.031 + z(rng) * 3;
        const double weight = 3.3 + d * 0.0083 + z(rng) * 1.2;
        const char *who = i % 2 ? "王小明,男" : "李小红,2";
        int n;
        if (i % 3) {
            n = std::snprintf(line, sizeof line, "%lld,%s,,,%d,%.1f,%.2f\n", static_cast<long long>(i), who,
                              d, length, weight);
        } else {
            const QDate born = visit.addDays(-d);
            n = std::snprintf(line, sizeof line, "%lld,%s,%04d-%02d-%02d,%s,,%.1f,%.2f\n",
                              static_cast<long long>(i), who, born.year(), born.month(), born.day(),
                              visitText.c_str(), length, weight);
        }
        block.append(line, size_t(n));
        if (block.size() > (size_t(4) << 20) || i + 1 == rows) {
            if (f.write(block.data(), qint64(block.size())) != qint64(block.size()))
                return false;
            block.clear();
        }
    }
    return true;
}

// A new database: only its reference lines are read.
bool makeDatabase(const QString &path, benchmark::State &state)
{
    QString error;
    if (!SetupDb::create(path, QString(), &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    return true;
}

void BM_AnthroFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    const QString in = dir.filePath(QStringLiteral("visits.csv"));
    const QString out = dir.filePath(QStringLiteral("result.csv"));
    const qint64 rows = state.range(0);
    if (!makeDatabase(db, state))
        return;
    if (!writeDataSet(in, rows)) {
        state.SkipWithError("cannot write the data set");
        return;
    }
    Connection c;
    c.setConnectionString(Connection::connectionStringFor(db));
    if (!c.open()) {
        state.SkipWithError(qPrintable(c.lastError()));
        return;
    }
    ReferenceLines lines(c);
    Anthro::Summary summary;
    QString error;
    for (auto _ : state) {
        // As ziriru-anthro IN OUT does it.
        QFile input(in);
        ResultFile::Writer writer(out);
        if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !writer.open()) {
            state.SkipWithError("cannot open the files");
            break;
        }
        const Anthro::Sink sink = [&writer](const char *data, qsizetype size) {
            return writer.write(data, size);
        };
        if (Anthro::process(&input, lines, sink, &summary, &error) != Anthro::Status::Done ||
            !writer.commit()) {
            state.SkipWithError(qPrintable(error + writer.error()));
            break;
        }
    }
    state.counters["rows"] = summary.rows;
    state.counters["bad"] = summary.bad;
    state.counters["rows_per_s"] =
        benchmark::Counter(double(summary.rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MiB_in"] = double(QFileInfo(in).size()) / (1024 * 1024);
    state.counters["MiB_out"] = double(QFileInfo(out).size()) / (1024 * 1024);
}
BENCHMARK(BM_AnthroFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The built tool as a child process; its own peak resident set (from wait4)
// and its rows per second of wall time.
void BM_Anthro20MRows(benchmark::State &state)
{
    if (benchmark::GetBenchmarkFilter().find("20M") == std::string::npos) {
        state.SkipWithError("runs only when named: --benchmark_filter=20M");
        return;
    }
    const qint64 rows = 20000000;
    QTemporaryDir dir(QStringLiteral("/tmp/bench-anthro-XXXXXX"));
    const QString db = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    const QString in = dir.filePath(QStringLiteral("visits.csv"));
    const QString out = dir.filePath(QStringLiteral("result.csv"));
    if (!makeDatabase(db, state))
        return;
    if (!writeDataSet(in, rows)) {
        state.SkipWithError("cannot write the data set");
        return;
    }
    const QByteArray exe = QByteArrayLiteral(ZR_ANTHRO_EXE);
    const QByteArray args[] = {QFile::encodeName(db), QFile::encodeName(in), QFile::encodeName(out)};
    long peakKiB = 0;
    double seconds = 0;
    for (auto _ : state) {
        QFile::remove(out);
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Nothing of the child on this program's output (JSON must stay clean).
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(exe.constData(), exe.constData(), "--db", args[0].constData(), args[1].constData(),
                    args[2].constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage = {};
        if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("ziriru-anthro failed");
            break;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_MiB"] = double(peakKiB) / 1024;
    state.counters["rows_per_s"] = seconds > 0 ? double(rows) / seconds : 0;
    state.counters["GiB_in"] = double(QFileInfo(in).size()) / (1 << 30);
    state.counters["GiB_out"] = double(QFileInfo(out).size()) / (1 << 30);
}
BENCHMARK(BM_Anthro20MRows)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
