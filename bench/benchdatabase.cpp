#include "bench/benchdatabase.h"

#include "core/appdir.h"
#include "core/clock.h"
#include "db/connection.h"
#include "db/query.h"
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
    Query baby(data->connection);
    baby.setSql(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage)"
                       "values(:c,:n,:s,:b,:g,'是',:f)"));
    Query visit(data->connection);
    visit.setSql(QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI)"
                                "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI)"));
    for (int b = 0; b < kBabies; ++b) {
        baby.setParam(QStringLiteral("c"), code(b));
        baby.setParam(QStringLiteral("n"), QStringLiteral("宝宝%1").arg(b));
        baby.setParam(QStringLiteral("s"), QStringLiteral("小%1").arg(b));
        baby.setParam(QStringLiteral("b"), birthday(b));
        baby.setParam(QStringLiteral("g"), b % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        baby.setParam(QStringLiteral("f"), b == kBabies / 2 ? QStringLiteral("是") : QStringLiteral("否"));
        if (!baby.exec())
            qFatal("baby: %s", qPrintable(baby.lastError()));
        for (int v = 0; v < kVisitsPerBaby; ++v) {
            // The last visit of each baby is today.
            const int day = (b % 1800) - v * 30;
            visit.setParam(QStringLiteral("BDay"), day);
            visit.setParam(QStringLiteral("BBCode"), code(b));
            visit.setParam(QStringLiteral("VistDate"), birthday(b).addDays(day));
            visit.setParam(QStringLiteral("Length"), 50.0 + day * 0.03);
            visit.setParam(QStringLiteral("Weight"), 3.3 + day * 0.008);
            visit.setParam(QStringLiteral("BMI"), 15.5);
            if (!visit.exec())
                qFatal("visit: %s", qPrintable(visit.lastError()));
        }
    }
    if (!t.commit())
        qFatal("commit");
}
