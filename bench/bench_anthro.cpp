// The batch tool on 200,000 rows: a CSV in memory with visits of boys and
// girls at every age, both age forms, read, assessed and written (the file
// reading and writing of the program itself left out).
#include "assessment/referencelines.h"
#include "db/connection.h"
#include "tools/anthro/anthrobatch.h"
#include "tools/setupdb.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include <random>

namespace {

QByteArray dataSet(int rows)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> day(0, 1856);
    std::normal_distribution<double> z(0, 1.2);
    QByteArray csv("id,name,sex,birthday,visit_date,age_days,length_cm,weight_kg\n");
    csv.reserve(rows * 64);
    const QDate visit(2026, 6, 1);
    for (int i = 0; i < rows; ++i) {
        const int d = day(rng);
        const double length = 50 + d * 0.031 + z(rng) * 3;
        const double weight = 3.3 + d * 0.0083 + z(rng) * 1.2;
        csv += QByteArray::number(i) + (i % 2 ? ",王小明,男," : ",李小红,2,");
        if (i % 3)
            csv += ",," + QByteArray::number(d);
        else
            csv += visit.addDays(-d).toString(Qt::ISODate).toLatin1() + ',' +
                   visit.toString(Qt::ISODate).toLatin1() + ',';
        csv += ',' + QByteArray::number(length, 'f', 1) + ',' + QByteArray::number(weight, 'f', 2) + '\n';
    }
    return csv;
}

void BM_Anthro200kRows(benchmark::State &state)
{
    // A new database: only its reference lines are read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QString error;
    if (!SetupDb::create(path, QString(), &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    Connection c;
    c.setConnectionString(Connection::connectionStringFor(path));
    if (!c.open()) {
        state.SkipWithError(qPrintable(c.lastError()));
        return;
    }
    ReferenceLines lines(c);
    const QByteArray in = dataSet(200000);
    QByteArray out;
    Anthro::Summary summary;
    for (auto _ : state) {
        if (!Anthro::process(in, lines, &out, &summary, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = summary.rows;
    state.counters["bad"] = summary.bad;
    state.counters["MiB_in"] = double(in.size()) / (1024 * 1024);
    state.counters["MiB_out"] = double(out.size()) / (1024 * 1024);
}
BENCHMARK(BM_Anthro200kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
