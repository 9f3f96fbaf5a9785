// The day form of the reference query on a database holding 100,000 visits:
// the lookup behind every keystroke of the assessment window.
#include "assessment/referencequery.h"
#include "core/appdir.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/sqlstatement.h"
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
        SqlStatement q(data->connection,
                       QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI)"
                                      "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI)"));
        for (int b = 0; b < babies; ++b) {
            for (int v = 0; v < visitsPerBaby; ++v) {
                const int day = v * 36;
                q.bind(QStringLiteral("BDay"), day);
                q.bind(QStringLiteral("BBCode"), QStringLiteral("A%1").arg(b + 1, 4, 10, QLatin1Char('0')));
                q.bind(QStringLiteral("VistDate"), QDate(2020, 1, 1).addDays(day));
                q.bind(QStringLiteral("Length"), 50.0 + day * 0.03);
                q.bind(QStringLiteral("Weight"), 3.3 + day * 0.008);
                q.bind(QStringLiteral("BMI"), 15.5);
                if (!q.exec())
                    qFatal("insert: %s", qPrintable(q.error()));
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
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> baby(1, f.babies), day(0, 1826);
    const QString boys = ReferenceQuery::variant(ReferenceQuery::Variant::Day, ReferenceQuery::Sex::Boys,
                                                 ReferenceQuery::Form::Day);
    double sink = 0;
    for (auto _ : state) {
        SqlStatement tmp(f.data->connection, boys);
        tmp.bind(QStringLiteral("BBCode"), QStringLiteral("A%1").arg(baby(rng), 4, 10, QLatin1Char('0')));
        tmp.bind(QStringLiteral("day"), day(rng));
        if (!tmp.exec() || !tmp.next())
            state.SkipWithError("query failed");
        sink += tmp.value(QStringLiteral("sd0len")).toDouble();
    }
    benchmark::DoNotOptimize(sink);
    state.counters["visits"] = f.babies * f.visitsPerBaby;
}
BENCHMARK(BM_DayFormReferenceQuery)->Unit(benchmark::kMicrosecond);

} // namespace
