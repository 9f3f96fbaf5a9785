// A refused login, for an operator code that exists and for one that does
// not: both should take one Argon2id check, so their times match and a
// refusal does not tell which codes exist.
#include "core/appdir.h"
#include "db/database.h"
#include "shell/loginlogic.h"
#include "tools/setupdb.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Database> data;
    Fixture()
    {
        QString err;
        if (!SetupDb::create(dir.filePath(QStringLiteral("ZIRiru.mdb")), QStringLiteral("abc123"), &err))
            qFatal("setup: %s", qPrintable(err));
        AppDir::setOverride(dir.path());
        data = std::make_unique<Database>();
        if (!data->open())
            qFatal("open: %s", qPrintable(data->lastError()));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void refuse(benchmark::State &state, const QString &code)
{
    fixture();
    Session session;
    LoginLogic logic(fixture().data->connection, session, [] { return true; });
    for (auto _ : state) {
        logic.fields.code = code;
        logic.fields.password = QStringLiteral("wrong1");
        Outcome refused, afterBoxes;
        logic.loginClicked(refused);
        logic.boxesClosed(afterBoxes);
    }
}

void BM_RefusedKnownCode(benchmark::State &state)
{
    refuse(state, QStringLiteral("Admin"));
}
void BM_RefusedUnknownCode(benchmark::State &state)
{
    refuse(state, QStringLiteral("Nobody"));
}
BENCHMARK(BM_RefusedKnownCode)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RefusedUnknownCode)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
