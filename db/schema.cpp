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

QStringList Schema::statements()
{
    // Text compares without regard to letter case, as the program's statements
    // expect: every text column is NOCASE.
    QStringList s{
        QStringLiteral("create table BBInfor ("
                       "ID integer primary key autoincrement,"
                       "BBCode varchar(10) collate nocase not null,"
                       "BBSmallName varchar(20) collate nocase,"
                       "BBBigName varchar(20) collate nocase,"
                       "BBBirDay datetime,"
                       "Gender varchar(4) collate nocase,"
                       "Feed varchar(4) collate nocase,"
                       "FirPage varchar(4) collate nocase)"),
        QStringLiteral("create unique index BBInfor_BBCode on BBInfor(BBCode)"),
        QStringLiteral("create table TUser ("
                       "ID integer primary key autoincrement,"
                       "FUserCode varchar(10) collate nocase,"
                       "FUserName varchar(10) collate nocase,"
                       "FUserPassWd varchar(128) collate nocase,"
                       "FMemo varchar(50) collate nocase,"
                       "FUserRight varchar(20) collate nocase,"
                       "FZddl integer,"
                       "FJzmm integer,"
                       "FInDate varchar(19))"),
        QStringLiteral("create unique index TUser_FUserCode on TUser(FUserCode)"),
        QStringLiteral("create table CpFx ("
                       "BBCode varchar(10) collate nocase,"
                       "VistDate datetime,"
                       "Length double,"
                       "Weight double,"
                       "BMI double,"
                       "Memo varchar(50) collate nocase,"
                       "Bday integer)"),
        QStringLiteral("create unique index CpFx_BBCode_Bday on CpFx(BBCode, Bday)"),
    };
    for (const QString &t : referenceTables())
        s << QStringLiteral("create table %1 (day integer primary key, sd3neg double, sd2neg double, "
                            "sd0 double, sd2 double, sd3 double, sd double, L double, M double, S double)")
                 .arg(t);
    s << QStringLiteral("pragma user_version = %1").arg(kVersion);
    return s;
}

bool Schema::create(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    for (const QString &stmt : statements()) {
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

Schema::VersionCheck Schema::checkVersion(QSqlDatabase db, const QString &path, QString *message)
{
    const QString file = QDir::toNativeSeparators(path);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma user_version")) || !q.next()) {
        *message = q.lastError().text();
        return VersionCheck::Failed;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version == kVersion)
        return VersionCheck::Current;
    if (version <= 0) {
        *message = QStringLiteral("数据库文件 %1 没有结构版本（版本 0），不是由 ziriru-setup 建立的数据库；"
                                  "本程序需要版本 %2。")
                       .arg(file)
                       .arg(kVersion);
        return VersionCheck::Unknown;
    }
    if (version > kVersion) {
        *message = QStringLiteral("数据库文件 %1 的结构版本是 %2，比本程序能使用的版本 %3 新。")
                       .arg(file)
                       .arg(version)
                       .arg(kVersion);
        return VersionCheck::Unknown;
    }
    // An older version: every step up to this one, all or nothing.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *message = q.lastError().text();
        return VersionCheck::Failed;
    }
    for (const auto &step : upgradeSteps()) {
        if (step.first <= version)
            continue;
        for (const QString &stmt : step.second) {
            if (!q.exec(stmt)) {
                *message = QStringLiteral("数据库文件 %1 无法从版本 %2 升级到 %3：%4")
                               .arg(file)
                               .arg(version)
                               .arg(kVersion)
                               .arg(q.lastError().text());
                q.exec(QStringLiteral("ROLLBACK"));
                return VersionCheck::Failed;
            }
        }
    }
    if (!q.exec(QStringLiteral("pragma user_version = %1").arg(kVersion)) ||
        !q.exec(QStringLiteral("COMMIT"))) {
        *message = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return VersionCheck::Failed;
    }
    return VersionCheck::Upgraded;
}
