#include "db/schema.h"

#include "core/appdir.h"
#include "db/referencedata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>

#include <atomic>

namespace {
// The reference tables of version 1 and those version 2 adds.
const QStringList &firstReferenceTables()
{
    static const QStringList t{QStringLiteral("BoyBMI"), QStringLiteral("BoyLen"), QStringLiteral("BoyWei"),
                               QStringLiteral("GirBMI"), QStringLiteral("GirLen"), QStringLiteral("GirWei")};
    return t;
}

const QStringList &secondReferenceTables()
{
    static const QStringList t{QStringLiteral("BoyWfl"), QStringLiteral("GirWfl"), QStringLiteral("BoyWfh"),
                               QStringLiteral("GirWfh"), QStringLiteral("BoyHc"),  QStringLiteral("GirHc")};
    return t;
}

// The words that differ between the engines.
QString textType(bool postgres, int length)
{
    return postgres ? QStringLiteral("citext") : QStringLiteral("varchar(%1) collate nocase").arg(length);
}

QString realType(bool postgres)
{
    return postgres ? QStringLiteral("double precision") : QStringLiteral("double");
}

QString referenceTable(const QString &table, bool postgres)
{
    return QStringLiteral("create table %1 (%2 integer primary key, sd3neg %3, sd2neg %3, "
                          "sd0 %3, sd2 %3, sd3 %3, sd %3, L %3, M %3, S %3)")
        .arg(table, Schema::referenceKey(table), realType(postgres));
}

// The tables of version 1, as the first release made them.
QStringList firstTables(bool postgres)
{
    // Text compares without regard to letter case, as the program's statements
    // expect; the words that differ between the engines are filled in here.
    const QString id = postgres ? QStringLiteral("ID serial primary key")
                                : QStringLiteral("ID integer primary key autoincrement");
    const auto text = [postgres](int length) { return textType(postgres, length); };
    // Dates are kept as their text, "yyyy-MM-dd hh:mm:ss", on both engines:
    // it sorts and compares as the dates do, and the PostgreSQL driver's
    // conversion of a timestamp (and back to the text the program works
    // with) cost 15-20 µs a value, a fifth of a second per 10,000 babies.
    const QString stamp = postgres ? QStringLiteral("varchar(19)") : QStringLiteral("datetime");
    const QString real = realType(postgres);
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
    for (const QString &t : firstReferenceTables())
        s << referenceTable(t, postgres);
    return s;
}

// One step from version N-1 to N: its statements, then the rows of the
// bundled reference data it loads (by measure) into the tables it creates.
struct Step
{
    QStringList statements;
    QStringList measures;
    QStringList tables;
};

Step upgradeStep(int toVersion, bool postgres)
{
    Step step;
    if (toVersion == 2) {
        // Visits as they were keep their meaning: no head circumference, and
        // the position that goes with the age.
        step.statements << QStringLiteral("alter table CpFx add column HeadCirc %1").arg(realType(postgres))
                        << QStringLiteral("alter table CpFx add column Position %1 "
                                          "check (Position in ('卧位','立位'))")
                               .arg(textType(postgres, 4));
        for (const QString &t : secondReferenceTables())
            step.statements << referenceTable(t, postgres);
        step.tables = secondReferenceTables();
        step.measures = QStringList{QStringLiteral("wfl"), QStringLiteral("wfh"), QStringLiteral("hc")};
    }
    return step;
}

QStringList stampStatements(bool postgres, int version)
{
    if (postgres)
        return {QStringLiteral("create table SchemaVersion (Version integer not null)"),
                QStringLiteral("insert into SchemaVersion (Version) values (%1)").arg(version)};
    return {QStringLiteral("pragma user_version = %1").arg(version)};
}

std::atomic<int> g_failingUpgradeStatement{0};
} // namespace

const QStringList &Schema::referenceTables()
{
    static const QStringList t = firstReferenceTables() + secondReferenceTables();
    return t;
}

QString Schema::referenceKey(const QString &table)
{
    return table.endsWith(QLatin1String("Wfl"), Qt::CaseInsensitive) ||
                   table.endsWith(QLatin1String("Wfh"), Qt::CaseInsensitive)
               ? QStringLiteral("mm")
               : QStringLiteral("day");
}

QString Schema::beginWriting(bool postgres)
{
    return postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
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

QStringList Schema::statements(bool postgres, int version)
{
    // A new database is made as an upgraded one is, so the two never differ.
    QStringList s = firstTables(postgres);
    for (int v = 2; v <= version; ++v)
        s << upgradeStep(v, postgres).statements;
    return s << stampStatements(postgres, version);
}

void Schema::failUpgradeStatement(int n)
{
    g_failingUpgradeStatement = n;
}

QString Schema::backupPath(const QString &file, int fromVersion)
{
    return file + QStringLiteral(".v%1-backup").arg(fromVersion);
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

namespace {
// The file of an open SQLite database.
QString mainFile(QSqlQuery &q)
{
    QString file;
    if (q.exec(QStringLiteral("pragma database_list")))
        while (q.next())
            if (q.value(1).toString() == QLatin1String("main"))
                file = q.value(2).toString();
    q.finish();
    return file;
}

// Copies file to backup through a temporary file beside it, flushed to the
// disk before it takes its name. An existing backup is kept as it is.
// Why a copy of size bytes could not be written at path: a full disk is
// named as such (the file's own error may say no more than "Unknown error").
QString writeFailure(const QString &path, qint64 size, const QString &fileError)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < size)
        return QStringLiteral("磁盘空间不足（需要 %1 字节，剩余 %2 字节）")
            .arg(size)
            .arg(disk.bytesAvailable());
    return fileError;
}

bool copyBeside(const QString &file, const QString &backup, QString *error)
{
    if (QFileInfo::exists(backup))
        return true;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QSaveFile out(backup);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            *error = writeFailure(backup, in.size(), out.errorString());
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        out.cancelWriting();
        return false;
    }
    // QSaveFile flushes the file to the disk before it renames it.
    if (QFileInfo::exists(backup)) {
        out.cancelWriting();
        return true;
    }
    if (!out.commit()) {
        *error = writeFailure(backup, in.size(), out.errorString());
        return false;
    }
    AppDir::makePrivate(backup, false);
    return true;
}

// The privileges BoyLen has (the program's role reads it) for the tables an
// upgrade of a server database creates: the owner runs the upgrade, the
// program's role reads them.
bool grantLikeBoyLen(QSqlQuery &q, const QStringList &tables, QString *error)
{
    if (!q.exec(QStringLiteral("select grantee, string_agg(privilege_type, ',') from "
                               "information_schema.table_privileges where table_schema = current_schema() "
                               "and table_name = 'boylen' and grantee <> current_user group by grantee"))) {
        *error = q.lastError().text();
        return false;
    }
    QStringList grants;
    while (q.next()) {
        const QString grantee = q.value(0).toString();
        grants << QStringLiteral("grant %1 on %2 to %3")
                      .arg(q.value(1).toString(), tables.join(QLatin1Char(',')),
                           grantee == QLatin1String("PUBLIC")
                               ? grantee
                               : QLatin1Char('"') +
                                     QString(grantee).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                     QLatin1Char('"'));
    }
    q.finish();
    for (const QString &g : grants)
        if (!q.exec(g)) {
            *error = q.lastError().text();
            return false;
        }
    return true;
}
} // namespace

Schema::VersionCheck Schema::checkVersion(QSqlDatabase db, const QString &where, QString *message,
                                          bool upgradeServer)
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
    // The program's role on a server does not own the tables: their owner
    // upgrades them, once, for every workstation.
    if (postgres && !upgradeServer) {
        *message =
            QStringLiteral("%1 %2 的结构版本是 %3，本程序需要版本 %4。服务器上的数据库只能由它的所有者升级："
                           "请以该数据库的所有者（建立数据表的角色）运行\n"
                           "    ziriru-setup --engine postgresql --connection \"…\" --upgrade\n"
                           "升级完成后再启动本程序。")
                .arg(what, file)
                .arg(version)
                .arg(kVersion);
        return VersionCheck::NotUpgraded;
    }
    // What went wrong before anything was written names both versions too.
    const auto notBegun = [&](const QString &why) {
        *message =
            QStringLiteral("%1 %2 需要从版本 %3 升级到 %4，但无法开始升级：%5\n数据库没有改动，仍是版本 %3。")
                .arg(what, file)
                .arg(version)
                .arg(kVersion)
                .arg(why);
        return VersionCheck::NotUpgraded;
    };
    // An older version: every step up to this one, all or nothing.
    if (!q.exec(beginWriting(postgres)))
        return notBegun(q.lastError().text());
    // Read again under the lock: another workstation may have upgraded meanwhile.
    if (!readVersion(q, postgres, true, &version)) {
        const QString why = q.lastError().text();
        q.exec(QStringLiteral("ROLLBACK"));
        return notBegun(why);
    }
    if (version == kVersion) {
        q.exec(QStringLiteral("ROLLBACK"));
        return VersionCheck::Current;
    }
    // The file as it is, beside it, before anything changes. The write lock
    // held since BEGIN IMMEDIATE keeps every other program's writes out, so
    // the copy is one consistent state of the file.
    if (!postgres) {
        const QString source = mainFile(q);
        const QString backup = backupPath(source, version);
        QString why;
        if (source.isEmpty() || !copyBeside(source, backup, &why)) {
            *message = QStringLiteral("%1 %2 需要从版本 %3 升级到 %4，但升级前无法把它复制为 %5：%6\n"
                                      "数据库没有升级，仍是版本 %3。")
                           .arg(what, file)
                           .arg(version)
                           .arg(kVersion)
                           .arg(QDir::toNativeSeparators(backup), why);
            q.exec(QStringLiteral("ROLLBACK"));
            return VersionCheck::NotUpgraded;
        }
    }
    const auto failStep = [&](const QString &why) {
        *message = QStringLiteral("%1 %2 无法从版本 %3 升级到 %4：%5")
                       .arg(what, file)
                       .arg(version)
                       .arg(kVersion)
                       .arg(why) +
                   QStringLiteral("\n数据库没有改动，仍是版本 %1。").arg(version);
        q.exec(QStringLiteral("ROLLBACK"));
        return VersionCheck::NotUpgraded;
    };
    // A test's failure in the middle: the n-th statement is one the engine refuses.
    int done = 0;
    const auto run = [&](const QString &stmt) {
        return q.exec(++done == g_failingUpgradeStatement ? QStringLiteral("select * from ZrUpgradeFailsHere")
                                                          : stmt);
    };
    QStringList created;
    for (int v = version + 1; v <= kVersion; ++v) {
        const Step step = upgradeStep(v, postgres);
        for (const QString &stmt : step.statements)
            if (!run(stmt))
                return failStep(q.lastError().text());
        if (!step.measures.isEmpty()) {
            QString why;
            if (done + 1 == g_failingUpgradeStatement)
                return failStep(run(QString()) ? QString() : q.lastError().text());
            ++done;
            if (!ReferenceData::insertRows(db, ReferenceData::bundledCsv(), &why, step.measures))
                return failStep(why);
        }
        created << step.tables;
    }
    QString why;
    if (postgres && !created.isEmpty() && !grantLikeBoyLen(q, created, &why))
        return failStep(why);
    const QString stamp = postgres ? QStringLiteral("update SchemaVersion set Version = %1").arg(kVersion)
                                   : QStringLiteral("pragma user_version = %1").arg(kVersion);
    if (!run(stamp))
        return failStep(q.lastError().text());
    if (!q.exec(QStringLiteral("COMMIT")))
        return failStep(q.lastError().text()); // rolled back: the journal puts every page back
    return VersionCheck::Upgraded;
}
