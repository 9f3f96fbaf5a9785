// The day form of the reference query on a database holding 100,000 visits:
// the lookup behind every keystroke of the assessment window.
#include "assessment/referencequery.h"
#include "core/appdir.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "tools/setupdb.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <random>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Database> data;
    int babies = 2000;
    int visitsPerBaby = 50;

    Fixture()
    {
        QString err;
        if (!SetupDb::create(dir.filePath(QStringLiteral("ZIRiru.mdb")), QString(), &err))
            qFatal("setup: %s", qPrintable(err));
        AppDir::setOverride(dir.path());
        data = std::make_unique<Database>();
        if (!data->open())
            qFatal("open: %s", qPrintable(data->lastError()));
        Transaction t(data->connection);
        Query q(data->connection);
        q.setSql(QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI)"
                                "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI)"));
        for (int b = 0; b < babies; ++b) {
            for (int v = 0; v < visitsPerBaby; ++v) {
                const int day = v * 36;
                q.setParam(QStringLiteral("BDay"), day);
                q.setParam(QStringLiteral("BBCode"),
                           QStringLiteral("A%1").arg(b + 1, 4, 10, QLatin1Char('0')));
                q.setParam(QStringLiteral("VistDate"), QDate(2020, 1, 1).addDays(day));
                q.setParam(QStringLiteral("Length"), 50.0 + day * 0.03);
                q.setParam(QStringLiteral("Weight"), 3.3 + day * 0.008);
                q.setParam(QStringLiteral("BMI"), 15.5);
                if (!q.exec())
                    qFatal("insert: %s", qPrintable(q.lastError()));
            }
        }
        t.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_DayFormReferenceQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    Query tmp(f.data->connection);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> baby(1, f.babies), day(0, 1826);
    const QString boys = ReferenceQuery::variant(ReferenceQuery::Variant::Day, ReferenceQuery::Sex::Boys,
                                                 ReferenceQuery::Form::Day);
    double sink = 0;
    for (auto _ : state) {
        tmp.setSql(boys);
        tmp.setParam(QStringLiteral("BBCode"), QStringLiteral("A%1").arg(baby(rng), 4, 10, QLatin1Char('0')));
        tmp.setParam(QStringLiteral("day"), day(rng));
        if (!tmp.open())
            state.SkipWithError("query failed");
        sink += tmp.asDouble(QStringLiteral("sd0len"));
    }
    benchmark::DoNotOptimize(sink);
    state.counters["visits"] = f.babies * f.visitsPerBaby;
}
BENCHMARK(BM_DayFormReferenceQuery)->Unit(benchmark::kMicrosecond);

} // namespace
