#include "db/schema.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

const QStringList &Schema::referenceTables()
{
    static const QStringList t{QStringLiteral("BoyBMI"), QStringLiteral("BoyLen"), QStringLiteral("BoyWei"),
                               QStringLiteral("GirBMI"), QStringLiteral("GirLen"), QStringLiteral("GirWei")};
    return t;
}

bool Schema::isPostgres(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

const QStringList &Schema::dataTables()
{
    static const QStringList t{QStringLiteral("BBInfor"), QStringLiteral("TUser"), QStringLiteral("CpFx")};
    return t;
}

QStringList Schema::statements(bool postgres)
{
    // Text compares without regard to letter case, as the program's statements
    // expect; the words that differ between the engines are filled in here.
    const QString id = postgres ? QStringLiteral("ID serial primary key")
                                : QStringLiteral("ID integer primary key autoincrement");
    const auto text = [postgres](int length) {
        return postgres ? QStringLiteral("citext") : QStringLiteral("varchar(%1) collate nocase").arg(length);
    };
    // Dates are kept as their text, "yyyy-MM-dd hh:mm:ss", on both engines:
    // it sorts and compares as the dates do, and the PostgreSQL driver's
    // conversion of a timestamp (and back to the text the program works
    // with) cost 15-20 µs a value, a fifth of a second per 10,000 babies.
    const QString stamp = postgres ? QStringLiteral("varchar(19)") : QStringLiteral("datetime");
    const QString real = postgres ? QStringLiteral("double precision") : QStringLiteral("double");
    QStringList s;
    if (postgres)
        s << QStringLiteral("create extension if not exists citext");
    s << QStringLiteral("create table BBInfor (%1,BBCode %2 not null,BBSmallName %3,BBBigName %3,BBBirDay %4,"
                        "Gender %5,Feed %5,FirPage %5)")
             .arg(id, text(10), text(20), stamp, text(4))
      << QStringLiteral("create unique index BBInfor_BBCode on BBInfor(BBCode)")
      << QStringLiteral("create table TUser (%1,FUserCode %2,FUserName %2,FUserPassWd %3,FMemo %4,"
                        "FUserRight %5,FZddl integer,FJzmm integer,FInDate varchar(19))")
             .arg(id, text(10), text(128), text(50), text(20))
      << QStringLiteral("create unique index TUser_FUserCode on TUser(FUserCode)")
      << QStringLiteral(
             "create table CpFx (BBCode %1,VistDate %2,Length %3,Weight %3,BMI %3,Memo %4,Bday integer)")
             .arg(text(10), stamp, real, text(50))
      << QStringLiteral("create unique index CpFx_BBCode_Bday on CpFx(BBCode, Bday)");
    for (const QString &t : referenceTables())
        s << QStringLiteral("create table %1 (day integer primary key, sd3neg %2, sd2neg %2, "
                            "sd0 %2, sd2 %2, sd3 %2, sd %2, L %2, M %2, S %2)")
                 .arg(t, real);
    if (postgres)
        s << QStringLiteral("create table SchemaVersion (Version integer not null)")
          << QStringLiteral("insert into SchemaVersion (Version) values (%1)").arg(kVersion);
    else
        s << QStringLiteral("pragma user_version = %1").arg(kVersion);
    return s;
}

bool Schema::create(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    for (const QString &stmt : statements(isPostgres(db))) {
        if (!q.exec(stmt)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

namespace {
// The steps that bring a file of version N-1 to version N, by N. Version 1 is
// the first; a later version adds its statements here.
const QList<QPair<int, QStringList>> &upgradeSteps()
{
    static const QList<QPair<int, QStringList>> steps;
    return steps;
}
} // namespace

bool Schema::hasTables(QSqlDatabase db, bool *has, QString *error)
{
    QSqlQuery q(db);
    const QString sql =
        isPostgres(db) ? QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = "
                                        "current_schema() and lower(tablename) in ('bbinfor','tuser','cpfx',"
                                        "'schemaversion')")
                       : QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                                        "lower(name) in ('bbinfor','tuser','cpfx')");
    if (!q.exec(sql) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    *has = q.value(0).toInt() > 0;
    return true;
}

namespace {
// The version of an open database: PRAGMA user_version on SQLite, the row of
// SchemaVersion on PostgreSQL (0 when there is no such table). lock: on
// PostgreSQL, inside a transaction, hold the row until it ends, so that two
// workstations starting at once do not both upgrade.
bool readVersion(QSqlQuery &q, bool postgres, bool lock, int *version)
{
    if (!postgres) {
        if (!q.exec(QStringLiteral("pragma user_version")) || !q.next())
            return false;
        *version = q.value(0).toInt();
        q.finish();
        return true;
    }
    if (!q.exec(QStringLiteral("select to_regclass('schemaversion') is not null")) || !q.next())
        return false;
    const bool exists = q.value(0).toBool();
    q.finish();
    if (!exists) {
        *version = 0;
        return true;
    }
    if (!q.exec(lock ? QStringLiteral("select Version from SchemaVersion for update")
                     : QStringLiteral("select Version from SchemaVersion")))
        return false;
    *version = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return true;
}
} // namespace

Schema::VersionCheck Schema::checkVersion(QSqlDatabase db, const QString &where, QString *message)
{
    const bool postgres = isPostgres(db);
    const QString file = where;
    const QString what = postgres ? QStringLiteral("数据库") : QStringLiteral("数据库文件");
    QSqlQuery q(db);
    int version = 0;
    if (!readVersion(q, postgres, false, &version)) {
        *message = q.lastError().text();
        return VersionCheck::Failed;
    }
    if (version == kVersion)
        return VersionCheck::Current;
    if (version <= 0) {
        *message = QStringLiteral("%1 %2 没有结构版本（版本 0），不是由 ziriru-setup 建立的数据库；"
                                  "本程序需要版本 %3。")
                       .arg(what, file)
                       .arg(kVersion);
        return VersionCheck::Unknown;
    }
    if (version > kVersion) {
        *message = QStringLiteral("%1 %2 的结构版本是 %3，比本程序能使用的版本 %4 新。")
                       .arg(what, file)
                       .arg(version)
                       .arg(kVersion);
        return VersionCheck::Unknown;
    }
    // An older version: every step up to this one, all or nothing.
    if (!q.exec(postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))) {
        *message = q.lastError().text();
        return VersionCheck::Failed;
    }
    // Read again under the lock: another workstation may have upgraded meanwhile.
    if (!readVersion(q, postgres, true, &version)) {
        *message = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return VersionCheck::Failed;
    }
    for (const auto &step : upgradeSteps()) {
        if (step.first <= version)
            continue;
        for (const QString &stmt : step.second) {
            if (!q.exec(stmt)) {
                *message = QStringLiteral("%1 %2 无法从版本 %3 升级到 %4：%5")
                               .arg(what, file)
                               .arg(version)
                               .arg(kVersion)
                               .arg(q.lastError().text());
                q.exec(QStringLiteral("ROLLBACK"));
                return VersionCheck::Failed;
            }
        }
    }
    const QString stamp = postgres ? QStringLiteral("update SchemaVersion set Version = %1").arg(kVersion)
                                   : QStringLiteral("pragma user_version = %1").arg(kVersion);
    if (!q.exec(stamp) || !q.exec(QStringLiteral("COMMIT"))) {
        *message = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return VersionCheck::Failed;
    }
    return VersionCheck::Upgraded;
}
