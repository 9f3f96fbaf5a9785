// ziriru-setup on a PostgreSQL server: the tables in an empty database, never
// over existing ones, and a clinic's SQLite file carried over whole or not at all.
#include "core/password.h"
#include "db/database.h"
#include "db/operatorstore.h"
#include "db/referencedata.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "setup/setupdb.h"
#include "support/testdb.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtTest>

class TestServerSetup : public QObject
{
    Q_OBJECT
private slots:
    void createsWorkingDatabase();
    void refusesDatabaseWithTables();
    void importsSqliteFile();
    void importsRowsByTheHundred();
    void failedImportLeavesNothing_data();
    void failedImportLeavesNothing();
    void refusesPasswordInConnection_data();
    void refusesPasswordInConnection();
    void version1IsUpgradedByItsOwner();
};

namespace {
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run setup(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ZR_SETUP_EXE), args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// An empty database of its own on the test cluster, dropped at the end.
class ServerDb
{
public:
    ServerDb() : m_name(QStringLiteral("zr_setup_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_ok = TestDb::onServer(QStringLiteral("create database %1").arg(m_name), &m_error);
    }
    ~ServerDb()
    {
        QString e;
        TestDb::onServer(QStringLiteral("drop database if exists %1 with (force)").arg(m_name), &e);
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    QString conninfo() const { return TestDb::serverConninfo(m_name); }
    QStringList args() const
    {
        return {QStringLiteral("--engine"), QStringLiteral("postgresql"), QStringLiteral("--connection"),
                conninfo()};
    }
    QVariant scalar(const QString &sql) const
    {
        Connection c;
        c.setPostgres(conninfo());
        QSqlDatabase db = c.database();
        db.setConnectOptions(conninfo());
        if (!db.open())
            return QVariant();
        QSqlQuery q(db);
        const QVariant v = q.exec(sql) && q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};

bool sqliteExec(const QString &path, const QString &sql, const QVariantList &values = {})
{
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A clinic's file: Admin, one more operator, three babies (one code in lower
// case), five visits.
bool makeClinicFile(const QString &path)
{
    QString err;
    if (!SetupDb::create(path, QStringLiteral("adm1n"), &err))
        return false;
    bool ok = sqliteExec(path,
                         "insert into TUser (FUserCode,FUserName,FUserPassWd,FUserRight,FZddl,FJzmm,FInDate) "
                         "values ('N01','护士',?,'普通用户',0,1,'2026-11-02 08:00:00')",
                         {Password::toStored(QStringLiteral("xy12")).value()});
    const char *babies[][4] = {{"A01", "张小明", "2026-01-02 08:30:00", "男"},
                               {"a02", "李小红", "2026-02-03 00:00:00", "女"},
                               {"A03", "王小华", "2025-12-24 23:59:59", "男"}};
    for (const auto &b : babies)
        ok = ok &&
             sqliteExec(
                 path, "insert into BBInfor (BBCode,BBBigName,BBBirDay,Gender,FirPage) values (?,?,?,?,'否')",
                 {QString::fromUtf8(b[0]), QString::fromUtf8(b[1]), QString::fromUtf8(b[2]),
                  QString::fromUtf8(b[3])});
    const char *visits[][5] = {{"A01", "2026-01-02 09:00:00", "50.5", "3.3", "0"},
                               {"A01", "2026-02-02 09:00:00", "54.2", "4.4", "31"},
                               {"a02", "2026-02-03 10:00:00", "49.0", "3.1", "0"},
                               {"a02", "2026-04-03 10:00:00", "57.1", "5.2", "59"},
                               {"A03", "2026-01-24 10:00:00", "55.0", "4.8", "31"}};
    for (const auto &v : visits) {
        const double len = QByteArray(v[2]).toDouble(), wei = QByteArray(v[3]).toDouble();
        ok = ok && sqliteExec(
                       path, "insert into CpFx (BBCode,VistDate,Length,Weight,BMI,Bday) values (?,?,?,?,?,?)",
                       {QString::fromUtf8(v[0]), QString::fromUtf8(v[1]), len, wei,
                        wei / (len * len / 10000.0), QByteArray(v[4]).toInt()});
    }
    return ok;
}
} // namespace

void TestServerSetup::createsWorkingDatabase()
{
    ServerDb server;
    QVERIFY2(server.ok(), qPrintable(server.error()));
    const Run r = setup(server.args() << QStringLiteral("--admin-password") << QStringLiteral("Secret"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString stored = server.scalar("select FUserPassWd from TUser where FUserCode='admin'").toString();
    QVERIFY(Password::verify(stored, QStringLiteral("secret")));
    QCOMPARE(server.scalar("select FUserRight from TUser where FUserCode='ADMIN'").toString(),
             QStringLiteral("系统管理员"));
    QCOMPARE(server.scalar("select Version from SchemaVersion").toInt(), 2);
    for (const char *t : {"BoyLen", "BoyWei", "BoyBMI", "GirLen", "GirWei", "GirBMI", "BoyHc", "GirHc"})
        QVERIFY(server.scalar(QStringLiteral("select max(day) from %1").arg(QLatin1String(t))).toInt() >=
                1827);
    for (const char *t : {"BoyWfl", "GirWfl", "BoyWfh", "GirWfh"})
        QVERIFY(server.scalar(QStringLiteral("select max(mm) from %1").arg(QLatin1String(t))).toInt() >=
                1100);

    // The program opens it as it opens its own file.
    QTemporaryDir folder;
    Connection c;
    c.setPostgres(server.conninfo());
    QVERIFY2(c.open(), qPrintable(c.lastError()));
    OperatorStore operators(c);
    OperatorRow row;
    bool found = false;
    QString error;
    QVERIFY2(operators.find(QStringLiteral("admin"), &row, &found, &error), qPrintable(error));
    QVERIFY(found);
}

void TestServerSetup::refusesDatabaseWithTables()
{
    ServerDb server;
    QVERIFY2(server.ok(), qPrintable(server.error()));
    QCOMPARE(setup(server.args() << QStringLiteral("--admin-password") << QStringLiteral("a")).code, 0);
    QVERIFY(server.scalar("update TUser set FUserName='改过' where FUserCode='Admin' returning 1").isValid());
    const Run again = setup(server.args() << QStringLiteral("--admin-password") << QStringLiteral("b"));
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(QStringLiteral("已有本程序的数据表")), qPrintable(again.err));
    QCOMPARE(server.scalar("select FUserName from TUser").toString(), QStringLiteral("改过"));
    QCOMPARE(server.scalar("select count(*) from TUser").toInt(), 1);
}

void TestServerSetup::importsRowsByTheHundred()
{
    // Rows go over several to a statement: more than one statement's worth
    // and a remainder, every value in its place.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QVERIFY(makeClinicFile(file));
    QVERIFY(sqliteExec(file, "insert into CpFx (BBCode,VistDate,Length,Weight,BMI,Memo,Bday) "
                             "with recursive n(i) as (select 100 union all select i+1 from n where i<619) "
                             "select 'A03', '2026-03-01 10:00:00', 60+i/100.0, 6+i/1000.0, null, "
                             "case when i%7=0 then '备注'||i end, i from n"));
    ServerDb server;
    QVERIFY2(server.ok(), qPrintable(server.error()));
    const Run r = setup(server.args() << QStringLiteral("--import-sqlite") << file);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("2 operators, 3 babies, 525 visits")), qPrintable(r.out));
    QCOMPARE(server.scalar("select count(*) from CpFx").toInt(), 525);
    QCOMPARE(server.scalar("select sum(Bday) from CpFx where Bday>=100").toInt(), (100 + 619) * 520 / 2);
    // Doubles compared as the source computed them, to the last bit.
    QCOMPARE(server
                 .scalar("select count(*) from CpFx where Bday>=100 and "
                         "Length=60+Bday/cast(100 as double precision) and "
                         "Weight=6+Bday/cast(1000 as double precision) and BMI is null and "
                         "(Memo='备注'||Bday or (Bday%7<>0 and Memo is null))")
                 .toInt(),
             520);
}

void TestServerSetup::importsSqliteFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QVERIFY(makeClinicFile(file));
    const QByteArray before = TestDb::fileContents(file);
    ServerDb server;
    QVERIFY2(server.ok(), qPrintable(server.error()));

    const Run r = setup(server.args() << QStringLiteral("--import-sqlite") << file);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("2 operators, 3 babies, 5 visits")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("password")), qPrintable(r.out)); // the file's Admin came over
    QCOMPARE(TestDb::fileContents(file), before);                             // only read

    // Hashes as they were: both operators log in with their passwords.
    Connection c;
    c.setPostgres(server.conninfo());
    QVERIFY2(c.open(), qPrintable(c.lastError()));
    OperatorStore operators(c);
    for (const auto &[code, password] : {std::pair{"admin", "ADM1N"}, std::pair{"n01", "xy12"}}) {
        OperatorRow row;
        bool found = false;
        QString error;
        QVERIFY2(operators.find(QLatin1String(code), &row, &found, &error), qPrintable(error));
        QVERIFY2(found, code);
        QVERIFY2(Password::verify(row.password, QLatin1String(password)), code);
    }
    QCOMPARE(server.scalar("select FInDate from TUser where FUserCode='N01'").toString(),
             QStringLiteral("2026-11-02 08:00:00"));
    // Babies and visits with their dates and numbers; codes still without letter case.
    SqlStatement baby(c, QStringLiteral("select BBBigName, BBBirDay from BBInfor where BBCode=:c"));
    baby.bind(QStringLiteral("c"), QStringLiteral("A02"));
    QVERIFY2(baby.exec() && baby.next(), qPrintable(baby.error()));
    QCOMPARE(baby.text(QStringLiteral("BBBigName")), QStringLiteral("李小红"));
    QCOMPARE(baby.text(QStringLiteral("BBBirDay")), QStringLiteral("2026-02-03 00:00:00"));
    SqlStatement visits(c, QStringLiteral("select VistDate, Length, Weight, Bday from CpFx where BBCode=:c "
                                          "order by Bday"));
    visits.bind(QStringLiteral("c"), QStringLiteral("a01"));
    QVERIFY2(visits.exec(), qPrintable(visits.error()));
    QVERIFY(visits.next());
    QCOMPARE(visits.text(QStringLiteral("VistDate")), QStringLiteral("2026-01-02 09:00:00"));
    QCOMPARE(visits.value(QStringLiteral("Length")).toDouble(), 50.5);
    QVERIFY(visits.next());
    QCOMPARE(visits.value(QStringLiteral("Weight")).toDouble(), 4.4);
    QCOMPARE(visits.value(QStringLiteral("Bday")).toInt(), 31);
    QVERIFY(!visits.next());
    QCOMPARE(server.scalar("select count(*) from CpFx").toInt(), 5);
    // A new baby gets an ID after the carried ones.
    QVERIFY(server.scalar("insert into BBInfor (BBCode) values ('A04') returning ID").toInt() > 0);
}

void TestServerSetup::failedImportLeavesNothing_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing file") << "missing" << QStringLiteral("找不到数据库文件");
    QTest::newRow("not a database") << "garbage" << QStringLiteral("不是本程序的数据库");
    QTest::newRow("another version") << "version" << QStringLiteral("结构版本是 7");
    QTest::newRow("visit date not a date") << "date" << QStringLiteral("不是日期");
    QTest::newRow("two babies, one code") << "duplicate" << QStringLiteral("BBInfor");
}

void TestServerSetup::failedImportLeavesNothing()
{
    QFETCH(QString, problem);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    if (problem == QLatin1String("garbage")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else if (problem != QLatin1String("missing")) {
        QVERIFY(makeClinicFile(file));
        if (problem == QLatin1String("version"))
            QVERIFY(sqliteExec(file, "pragma user_version = 7"));
        else if (problem == QLatin1String("date"))
            QVERIFY(sqliteExec(file, "update CpFx set VistDate='昨天' where Bday=59"));
        else // the file's own index would refuse it: make a file without it
            QVERIFY(sqliteExec(file, "drop index BBInfor_BBCode") &&
                    sqliteExec(file, "insert into BBInfor (BBCode) values ('a01')"));
    }
    ServerDb server;
    QVERIFY2(server.ok(), qPrintable(server.error()));
    const Run r = setup(server.args() << QStringLiteral("--import-sqlite") << file);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // All in one transaction: not even the tables are left.
    QCOMPARE(server.scalar("select count(*) from pg_tables where schemaname='public'").toInt(), 0);
}

void TestServerSetup::refusesPasswordInConnection_data()
{
    // The connection string with the password where the row puts it, and
    // without it; SOCKET: the cluster's socket folder, ESOCKET percent-encoded.
    QTest::addColumn<QString>("withPassword");
    QTest::addColumn<QString>("without");
    QTest::newRow("keyword") << "host=SOCKET dbname=DB user=postgres password=secret"
                             << "host=SOCKET dbname=DB user=postgres";
    QTest::newRow("URI user:password@") << "postgresql://postgres:secret@ESOCKET/DB"
                                        << "postgresql://postgres@ESOCKET/DB";
    QTest::newRow("URI query") << "postgres:///DB?host=SOCKET&user=postgres&password=secret"
                               << "postgres:///DB?host=SOCKET&user=postgres";
}

void TestServerSetup::refusesPasswordInConnection()
{
    QFETCH(QString, withPassword);
    QFETCH(QString, without);
    ServerDb server;
    QVERIFY2(server.ok(), qPrintable(server.error()));
    const QString socket = qEnvironmentVariable("ZR_TEST_PGHOST");
    for (QString *s : {&withPassword, &without})
        s->replace(QLatin1String("ESOCKET"), QString::fromLatin1(QUrl::toPercentEncoding(socket)))
            .replace(QLatin1String("SOCKET"), socket)
            .replace(QLatin1String("DB"), server.name());
    const QStringList args{QStringLiteral("--engine"), QStringLiteral("postgresql"),
                           QStringLiteral("--connection")};
    const Run r = setup(args + QStringList{withPassword});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral(".pgpass")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("secret")) && !r.out.contains(QStringLiteral("secret")),
             qPrintable(r.err));
    QCOMPARE(server.scalar("select count(*) from pg_tables where schemaname='public'").toInt(), 0);
    // Without the password the same string sets the database up.
    const Run made =
        setup(args + QStringList{without, QStringLiteral("--admin-password"), QStringLiteral("a")});
    QVERIFY2(made.code == 0, qPrintable(made.err));
    QVERIFY(server.scalar("select count(*) from TUser").toInt() == 1);
}

// A server database of version 1 as the previous release made it: the
// program (its own role, which does not own the tables) refuses it and says
// how to upgrade; ziriru-setup --upgrade, run as the owner, upgrades it once
// and lets the program's role read the new tables; then the program opens it.
void TestServerSetup::version1IsUpgradedByItsOwner()
{
    ServerDb server;
    QVERIFY2(server.ok(), qPrintable(server.error()));
    const QString role = QStringLiteral("zr_app_") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    QVERIFY2(TestDb::onServer(QStringLiteral("create role %1 login").arg(role), &error), qPrintable(error));
    const auto dropRole = qScopeGuard([&] {
        // The role goes once nothing grants it anything: with the database.
        QString e;
        TestDb::onServer(QStringLiteral("drop database if exists %1 with (force)").arg(server.name()), &e);
        TestDb::onServer(QStringLiteral("drop role if exists %1").arg(role), &e);
    });
    {
        Connection owner;
        owner.setPostgres(server.conninfo());
        QSqlDatabase db = owner.database();
        db.setConnectOptions(server.conninfo());
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QStringList statements = Schema::statements(true, 1);
        statements << QStringLiteral("insert into BBInfor (BBCode,BBBigName) values ('A01','张小明')")
                   << QStringLiteral("insert into CpFx (BBCode,VistDate,Length,Weight,BMI,Bday) "
                                     "values ('A01','2026-01-02 09:00:00',50.5,3.3,12.94,0)")
                   << QStringLiteral("grant usage on schema public to %1").arg(role)
                   << QStringLiteral(
                          "grant select, insert, update, delete on all tables in schema public to %1")
                          .arg(role)
                   << QStringLiteral("grant usage, select on all sequences in schema public to %1").arg(role);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
        QVERIFY(ReferenceData::load(db, ReferenceData::bundledCsv(), &error,
                                    {QStringLiteral("len"), QStringLiteral("wei"), QStringLiteral("bmi")}));
        q.finish();
        db.close();
    }
    const QString asProgram = server.conninfo() + QStringLiteral(" user=") + role;

    Connection program;
    program.setPostgres(asProgram);
    QVERIFY(!program.open());
    QVERIFY(program.versionProblem());
    QVERIFY2(
        program.lastError().contains(QStringLiteral("结构版本是 1")) &&
            program.lastError().contains(QStringLiteral("ziriru-setup --engine postgresql --connection")) &&
            program.lastError().contains(QStringLiteral("--upgrade")) &&
            program.lastError().contains(QStringLiteral("所有者")),
        qPrintable(program.lastError()));
    QCOMPARE(server.scalar("select Version from SchemaVersion").toInt(), 1);

    Run r = setup(server.args() << QStringLiteral("--upgrade"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("from version 1 to 2")), qPrintable(r.out));
    QCOMPARE(server.scalar("select Version from SchemaVersion").toInt(), 2);
    QCOMPARE(server
                 .scalar("select count(*) from CpFx where Length = 50.5 and HeadCirc is null and "
                         "Position is null")
                 .toInt(),
             1);
    QCOMPARE(server.scalar("select count(*) from BoyWfl").toInt(), 651);
    r = setup(server.args() << QStringLiteral("--upgrade"));
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("at version 2 already")),
             qPrintable(r.out + r.err));

    // The program's role reads the new tables and writes the new columns.
    QVERIFY2(program.open(), qPrintable(program.lastError()));
    SqlStatement hc(program, QStringLiteral("select sd0 from BoyHc where day = 0"));
    QVERIFY2(hc.exec() && hc.next(), qPrintable(hc.error()));
    QCOMPARE(qRound(hc.value(QStringLiteral("sd0")).toDouble() * 10), 345);
    SqlStatement save(program,
                      QStringLiteral("update CpFx set HeadCirc = 34.5, Position = '卧位' where Bday = 0"));
    QVERIFY2(save.exec(), qPrintable(save.error()));
}

QTEST_GUILESS_MAIN(TestServerSetup)
#include "tst_serversetup.moc"
