#include "bench/benchdatabase.h"
#include "bench/benchserver.h"
#include "core/inifile.h"

#include "core/appdir.h"
#include "core/clock.h"
#include "db/connection.h"
#include "db/sqlstatement.h"
#include "tools/setupdb.h"

const QDate BenchDatabase::kToday(2024, 6, 15);

QString BenchDatabase::code(int i)
{
    return QStringLiteral("A%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

QDate BenchDatabase::birthday(int i)
{
    return kToday.addDays(-(i % 1800));
}

BenchDatabase &BenchDatabase::get()
{
    static BenchDatabase db;
    return db;
}

BenchDatabase::BenchDatabase()
{
    QString err;
    if (!SetupDb::create(dir.filePath(QStringLiteral("ZIRiru.mdb")), QString(), &err))
        qFatal("setup: %s", qPrintable(err));
    AppDir::setOverride(dir.path());
    Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
    data = std::make_unique<Database>();
    if (!data->open())
        qFatal("open: %s", qPrintable(data->lastError()));
    lines = std::make_unique<ReferenceLines>(data->connection);
    Transaction t(data->connection);
    SqlStatement baby(
        data->connection,
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage)"
                       "values(:c,:n,:s,:b,:g,'是',:f)"));
    SqlStatement visit(data->connection,
                       QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI)"
                                      "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI)"));
    for (int b = 0; b < kBabies; ++b) {
        baby.bind(QStringLiteral("c"), code(b));
        baby.bind(QStringLiteral("n"), QStringLiteral("宝宝%1").arg(b));
        baby.bind(QStringLiteral("s"), QStringLiteral("小%1").arg(b));
        baby.bind(QStringLiteral("b"), birthday(b));
        baby.bind(QStringLiteral("g"), b % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        baby.bind(QStringLiteral("f"), b == kBabies / 2 ? QStringLiteral("是") : QStringLiteral("否"));
        if (!baby.exec())
            qFatal("baby: %s", qPrintable(baby.error()));
        for (int v = 0; v < kVisitsPerBaby; ++v) {
            // The last visit of each baby is today.
            const int day = (b % 1800) - v * 30;
            visit.bind(QStringLiteral("BDay"), day);
            visit.bind(QStringLiteral("BBCode"), code(b));
            visit.bind(QStringLiteral("VistDate"), birthday(b).addDays(day));
            visit.bind(QStringLiteral("Length"), 50.0 + day * 0.03);
            visit.bind(QStringLiteral("Weight"), 3.3 + day * 0.008);
            visit.bind(QStringLiteral("BMI"), 15.5);
            if (!visit.exec())
                qFatal("visit: %s", qPrintable(visit.error()));
        }
    }
    if (!t.commit())
        qFatal("commit");
    // ZR_BENCH_ENGINE=postgresql: the same data on a server of the run's own,
    // carried over by ziriru-setup's import, and the program pointed at it
    // through ZIRiru.ini as a workstation is.
    if (BenchServer::wanted()) {
        lines.reset();
        data.reset();
        const QString conninfo =
            BenchServer::get().import(dir.filePath(QStringLiteral("ZIRiru.mdb")), QStringLiteral("zr_bench"));
        IniFile ini(dir.filePath(QStringLiteral("ZIRiru.ini")));
        if (!ini.writeStrings(QStringLiteral("Database"),
                              {{QStringLiteral("Engine"), QStringLiteral("PostgreSQL")},
                               {QStringLiteral("Connection"), conninfo}}))
            qFatal("ZIRiru.ini not written");
        data = std::make_unique<Database>();
        if (!data->open())
            qFatal("open on the server: %s", qPrintable(data->lastError()));
        lines = std::make_unique<ReferenceLines>(data->connection);
    }
}
