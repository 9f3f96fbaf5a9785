// Carrying an older installation's database over: the older tables as
// mdb-export writes them (tests/fixtures/legacy) through the carry-over, the
// whole "ziriru-setup --import-legacy" with a stand-in mdb-export, and the
// real older file when it is beside the project.
#include "core/password.h"
#include "setup/legacyimport.h"
#include "support/legacyfixtures.h"
#include "support/testdb.h"
#include "tools/onterminal.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestLegacyImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parseCsv();
    void carriesOverTheOlderTables_data();
    void carriesOverTheOlderTables();
    void oldPasswordsStillLogIn();
    void addsAdminWhenNoneCameOver();
    void refusesTablesItCannotCarry_data();
    void refusesTablesItCannotCarry();
    void importsThroughMdbExport_data();
    void importsThroughMdbExport();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void progressOnATerminal();
    void carriesOverOlderInstallation();
    void refusesExistingTarget();
    void unusableOlderFile_data();
    void unusableOlderFile();

private:
    QTemporaryDir m_dir;
    QString m_imported; // the fixtures carried over, once for the whole run
};

namespace {
// Operators without passwords, so that a case costs no hashing.
const QByteArray kPlainUsers = "ID,FUserCode,FUserName,FUserPassWd,FMemo,FUserRight,FZddl,FJzmm,FInDate\n"
                               "1,\"Admin\",\"管理员\",,,\"系统管理员\",0,0,\n";
} // namespace

void TestLegacyImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_imported = m_dir.filePath(QStringLiteral("ZIRiru.mdb"));
    LegacyImport::Result r;
    QString err;
    QVERIFY2(LegacyImport::importTables(
                 LegacyImport::parseCsv(exported("TUser")), LegacyImport::parseCsv(exported("BBInfor")),
                 LegacyImport::parseCsv(exported("CpFx")), m_imported, QStringLiteral("unused"), &r, &err),
             qPrintable(err));
    QCOMPARE(r.operators, 4);
    QCOMPARE(r.babies, 4);
    QCOMPARE(r.visits, 6);
    QCOMPARE(r.visitsMerged, 1);
    QVERIFY(!r.adminCreated); // "ADMIN" is the built-in operator
}

void TestLegacyImport::parseCsv()
{
    const LegacyImport::Table t = LegacyImport::parseCsv("ID,Name,Note,N\r\n"
                                                         "1,\"O'Brien, \"\"安\"\"\",,2.5\r\n"
                                                         "2,\"\",\"two\nlines\",\r\n");
    QCOMPARE(t.columns, (QStringList{"ID", "Name", "Note", "N"}));
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0][1].toString(), QStringLiteral("O'Brien, \"安\""));
    QVERIFY(t.rows[0][2].isNull());  // unquoted empty: NULL
    QVERIFY(!t.rows[1][1].isNull()); // quoted empty: empty text
    QCOMPARE(t.rows[1][1].toString(), QString());
    QCOMPARE(t.rows[1][2].toString(), QStringLiteral("two\nlines"));
    QVERIFY(t.rows[1][3].isNull());
}

// What each row of the fixtures becomes in the new database (a null
// expectation is NULL).
void TestLegacyImport::carriesOverTheOlderTables_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    const QVariant null;
    QTest::newRow("operators") << "select count(*) from TUser" << QVariant(4);
    QTest::newRow("old Admin in other letter case, kept as written")
        << "select FUserCode||' '||FUserRight from TUser where FUserCode='Admin'"
        << QVariant("ADMIN 系统管理员");
    QTest::newRow("texts and flags as they were")
        << "select FUserName||' '||FMemo||' '||FUserRight||' '||FZddl||' '||FJzmm from TUser "
           "where FUserCode='A01'"
        << QVariant("陈医生 儿保门诊 一般用户 1 0");
    QTest::newRow("no password stays none") << "select FUserPassWd from TUser where FUserCode='A03'" << null;
    QTest::newRow("missing flags and start date stay missing")
        << "select coalesce(FZddl,FJzmm,FInDate) from TUser where FUserCode='A03'" << null;
    QTest::newRow("start date in the stored form")
        << "select FInDate from TUser where FUserCode='Admin'" << QVariant("2021-03-08 10:15:00");
    QTest::newRow("start date typed with slashes")
        << "select FInDate from TUser where FUserCode='A01'" << QVariant("2021-03-09 16:40:27");
    QTest::newRow("start date that is no date") << "select FInDate from TUser where FUserCode='A04'" << null;

    QTest::newRow("babies") << "select count(*) from BBInfor" << QVariant(4);
    QTest::newRow("name with a comma and quotes")
        << "select BBBigName from BBInfor where BBCode='A02'" << QVariant("林, \"小满\"");
    QTest::newRow("no pet name") << "select BBSmallName from BBInfor where BBCode='A02'" << null;
    QTest::newRow("letters beyond ASCII")
        << "select BBBigName from BBInfor where BBCode='A03'" << QVariant("Zoë Müller");
    QTest::newRow("born on 29 February")
        << "select BBBirDay from BBInfor where BBCode='A03'" << QVariant("2020-02-29 00:00:00");
    QTest::newRow("no birthday") << "select BBBirDay from BBInfor where BBCode='A05'" << null;
    QTest::newRow("sex, feeding, front page")
        << "select Gender||Feed||FirPage from BBInfor where BBCode='A01'" << QVariant("男是否");
    QTest::newRow("the front-page baby")
        << "select BBCode from BBInfor where FirPage='是'" << QVariant("A02");
    QTest::newRow("no feeding") << "select Feed from BBInfor where BBCode='A03'" << null;

    QTest::newRow("visits, one per baby and age") << "select count(*) from CpFx" << QVariant(5);
    QTest::newRow("the same age twice: the later row")
        << "select Length||' '||Weight||' '||BMI from CpFx where BBCode='A01' and Bday=31"
        << QVariant("54.3 4.45 15.092");
    QTest::newRow("memo with a comma, quotes and a line break")
        << "select Memo from CpFx where BBCode='A01' and Bday=31" << QVariant("复查, 说\"吃奶少\"\n下月再来");
    QTest::newRow("visit time of day")
        << "select VistDate from CpFx where BBCode='A02' and Bday=0" << QVariant("2023-01-31 08:45:10");
    QTest::newRow("numbers with all their digits")
        << "select Length||' '||Weight from CpFx where BBCode='A02' and Bday=183" << QVariant("66.8 7.9");
    QTest::newRow("a weight without a length: 0")
        << "select typeof(Length)||' '||Length from CpFx where BBCode='A03'" << QVariant("real 0.0");
    QTest::newRow("no BMI") << "select BMI from CpFx where BBCode='A03'" << null;
    QTest::newRow("ages as numbers") << "select sum(Bday) from CpFx where typeof(Bday)='integer'"
                                     << QVariant(580);

    // The growth reference tables are the program's own WHO lines.
    QTest::newRow("reference lines") << "select sd0 from BoyLen where day=0" << QVariant(49.8842);
}

void TestLegacyImport::carriesOverTheOlderTables()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    const QVariant v = TestDb::fileScalar(m_imported, sql);
    if (expected.isNull()) {
        QVERIFY2(v.isNull(), qPrintable(v.toString()));
    } else {
        QVERIFY(!v.isNull());
        QCOMPARE(v.toString(), expected.toString());
    }
}

// No password is left readable; each old one logs in as before, without
// regard to letter case.
void TestLegacyImport::oldPasswordsStillLogIn()
{
    const QString admin =
        TestDb::fileScalar(m_imported, "select FUserPassWd from TUser where FUserCode='Admin'").toString();
    const QString a01 =
        TestDb::fileScalar(m_imported, "select FUserPassWd from TUser where FUserCode='A01'").toString();
    QVERIFY2(Password::isHash(admin), qPrintable(admin));
    QVERIFY2(Password::isHash(a01), qPrintable(a01));
    QVERIFY(Password::verify(admin, QStringLiteral("mima7")));
    QVERIFY(Password::verify(a01, QStringLiteral("ZX9910")));
}

void TestLegacyImport::addsAdminWhenNoneCameOver()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    const QByteArray users = "ID,FUserCode,FUserName,FUserPassWd,FMemo,FUserRight,FZddl,FJzmm,FInDate\n"
                             "1,\"A01\",\"陈医生\",,,\"一般用户\",0,0,\n"
                             "2,\"Admin2\",\"代班\",,,\"系统管理员\",0,0,\n";
    LegacyImport::Result r;
    QString err;
    QVERIFY2(
        LegacyImport::importTables(LegacyImport::parseCsv(users), LegacyImport::parseCsv(exported("BBInfor")),
                                   LegacyImport::parseCsv(exported("CpFx")), target, QString(), &r, &err),
        qPrintable(err));
    QVERIFY(r.adminCreated);
    QCOMPARE(r.operators, 2);
    QCOMPARE(TestDb::fileScalar(target, "select count(*) from TUser").toInt(), 3);
    QCOMPARE(TestDb::fileScalar(target, "select FUserRight from TUser where FUserCode='Admin'").toString(),
             QStringLiteral("系统管理员"));
}

// A table the new database cannot take fails the whole carry-over: nothing
// is written, not even a partial file.
void TestLegacyImport::refusesTablesItCannotCarry_data()
{
    QTest::addColumn<QByteArray>("users");
    QTest::addColumn<QByteArray>("babies");
    QTest::addColumn<QString>("says");
    const QByteArray babyHeader = "ID,BBCode,BBSmallName,BBBigName,BBBirDay,Gender,Feed,FirPage\n";
    QTest::newRow("two babies with one code (letter case aside)")
        << kPlainUsers
        << babyHeader + "1,\"A01\",,\"陈一鸣\",\"2022-06-30 00:00:00\",\"男\",,\"否\"\n"
                        "2,\"a01\",,\"林小满\",\"2023-01-31 00:00:00\",\"女\",,\"否\"\n"
        << "UNIQUE constraint failed: BBInfor.BBCode";
    QTest::newRow("a baby without a code")
        << kPlainUsers << babyHeader + "1,,,\"陈一鸣\",\"2022-06-30 00:00:00\",\"男\",,\"否\"\n"
        << "NOT NULL constraint failed: BBInfor.BBCode";
    QTest::newRow("two operators with one code")
        << kPlainUsers +
               "2,\"A01\",\"陈医生\",,,\"一般用户\",0,0,\n3,\"a01\",\"林护士\",,,\"一般用户\",0,0,\n"
        << exported("BBInfor") << "UNIQUE constraint failed: TUser.FUserCode";
}

void TestLegacyImport::refusesTablesItCannotCarry()
{
    QFETCH(QByteArray, users);
    QFETCH(QByteArray, babies);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    LegacyImport::Result r;
    QString err;
    QVERIFY(!LegacyImport::importTables(LegacyImport::parseCsv(users), LegacyImport::parseCsv(babies),
                                        LegacyImport::parseCsv(exported("CpFx")), target, QString(), &r,
                                        &err));
    QVERIFY2(err.contains(says), qPrintable(err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// ziriru-setup --import-legacy on a file with an Access header, with a
// stand-in for mdb-export that answers from the fixtures (and checks it is
// asked as the real one is): reading, carrying over and what is printed.
void TestLegacyImport::importsThroughMdbExport_data()
{
    QTest::addColumn<QString>("table");          // whose export is replaced
    QTest::addColumn<QByteArray>("replacement"); // by this
    QTest::addColumn<bool>("fails");             // the export fails, writing it on its standard error
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // on standard output when it worked, else on standard error

    QTest::newRow("the older tables") << QString() << QByteArray() << false << 0
                                      << "4 operators, 4 babies, 5 visits (1 duplicate visits merged)\n"
                                         "Passwords were carried over as hashes.\n";
    QTest::newRow("no Admin among the operators: one made, its password said once")
        << "TUser" << QByteArray(kPlainUsers).replace("Admin", "A09") << false << 0
        << "1 operators, 4 babies, 5 visits (1 duplicate visits merged)\n"
           "Passwords were carried over as hashes.\n"
           "Operator Admin, password: ";
    QTest::newRow("an empty export") << "CpFx" << QByteArray() << false << 1 << "CpFx: no columns";
    QTest::newRow("mdb-export fails")
        << "BBInfor" << QByteArray("Error: Table BBInfor does not exist in this database.\n") << true << 1
        << "的表 BBInfor 时失败（退出码 1）。mdb-export 的出错信息：\n"
           "Error: Table BBInfor does not exist in this database.";
}

void TestLegacyImport::importsThroughMdbExport()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, replacement);
    QFETCH(bool, fails);
    QFETCH(int, exitCode);
    QFETCH(QString, says);

    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeStandInMdbExport(bin));
    if (!table.isEmpty())
        QVERIFY(writeFile(bin + QLatin1Char('/') + table +
                              (fails ? QStringLiteral(".fails") : QStringLiteral(".csv")),
                          replacement));

    const QString old = dir.filePath(QStringLiteral("旧 诊所.mdb"));
    QVERIFY(writeFile(old, jetHeader()));
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZR_SETUP_EXE), {target, QStringLiteral("--import-legacy"), old});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(err));
    QVERIFY2((exitCode == 0 ? out : err).contains(says), qPrintable(out + err));
    if (exitCode == 0) {
        QVERIFY2(out.startsWith(QStringLiteral("Created %1 from %2: ").arg(target, old)), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("password:")) == (table == QLatin1String("TUser")),
                 qPrintable(out));
        QCOMPARE(TestDb::fileScalar(target, "select count(*) from CpFx").toInt(), 5);
        QCOMPARE(err, QString()); // no progress into a pipe
    } else {
        QVERIFY(!QFile::exists(target));
    }
    QCOMPARE(TestDb::fileContents(old), jetHeader()); // only read
}

// The carry-over tells how far it has come, and a cancel at any point keeps
// nothing: no new database, no partial file beside it.
void TestLegacyImport::cancelLeavesNoFile_data()
{
    QTest::addColumn<int>("cancelAt"); // the call of progress that says stop; 0: none
    // Called after each of the 4 operators, then once all 14 rows are in.
    QTest::newRow("at the first operator") << 1;
    QTest::newRow("after the last visit, before the commit") << 5;
    QTest::newRow("not cancelled") << 0;
}

void TestLegacyImport::cancelLeavesNoFile()
{
    QFETCH(int, cancelAt);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QList<QPair<qint64, qint64>> calls;
    const LegacyImport::Progress progress = [&](qint64 done, qint64 total) {
        calls.append({done, total});
        return int(calls.size()) != cancelAt;
    };
    LegacyImport::Result r;
    QString err;
    const bool ok = LegacyImport::importTables(
        LegacyImport::parseCsv(exported("TUser")), LegacyImport::parseCsv(exported("BBInfor")),
        LegacyImport::parseCsv(exported("CpFx")), target, QStringLiteral("unused"), &r, &err, progress);
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls.at(i).second, qint64(14));
        QVERIFY(calls.at(i).first > (i ? calls.at(i - 1).first : 0));
    }
    if (cancelAt) {
        QVERIFY(!ok);
        QCOMPARE(calls.size(), cancelAt);
        QVERIFY2(err.contains(QStringLiteral("转入已取消")), qPrintable(err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else {
        QVERIFY2(ok, qPrintable(err));
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls.last().first, qint64(14));
        QCOMPARE(TestDb::fileScalar(target, "select count(*) from CpFx").toInt(), 5);
    }
}

// ziriru-setup --import-legacy shows that progress on a terminal (and
// nothing of it into a pipe, see importsThroughMdbExport).
void TestLegacyImport::progressOnATerminal()
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeStandInMdbExport(bin));
    const QString old = dir.filePath(QStringLiteral("old.mdb"));
    QVERIFY(writeFile(old, jetHeader()));
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const TerminalRun run =
        runOnTerminal(QStringLiteral(ZR_SETUP_EXE), {target, QStringLiteral("--import-legacy"), old});
    qputenv("PATH", path);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.said.startsWith(QStringLiteral("\r已转入 1/14 行（7%）").toUtf8()), run.said.constData());
    QVERIFY2(run.said.endsWith(QStringLiteral("\r已转入 14/14 行（100%）\x1b[K\r\n").toUtf8()),
             run.said.constData());
    QCOMPARE(TestDb::fileScalar(target, "select count(*) from CpFx").toInt(), 5);
}

namespace {
struct Db
{
    QString name = QStringLiteral("legacy-check");
    QSqlDatabase db;
    explicit Db(const QString &path)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Db()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
};
} // namespace

void TestLegacyImport::carriesOverOlderInstallation()
{
    const QString legacy = QStringLiteral(ZR_SHARED_DIR "/data/legacy/ZIRiru.mdb");
    if (!QFile::exists(legacy))
        QSKIP("no older installation's database beside the project");
    if (QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty())
        QSKIP("mdbtools not installed");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QProcess p;
    p.start(QStringLiteral(ZR_SETUP_EXE), {target, QStringLiteral("--import-legacy"), legacy});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(out.contains(QStringLiteral("3 operators, 4 babies, 10 visits")));
    QVERIFY(!out.contains(QStringLiteral("password:"))); // the old Admin came over; nothing generated

    Db db(target);
    // No readable password is left; each old one still logs in, without regard to case.
    QSqlQuery q(db.db);
    QVERIFY(q.exec(
        QStringLiteral("select FUserCode,FUserPassWd,FZddl,FJzmm,FInDate from TUser order by FUserCode")));
    struct Expect
    {
        const char *code;
        const char *password;
        QVariant zddl, jzmm;
        const char *inDate;
    };
    const Expect expect[] = {{"A01", "123456", 1, 1, "2024-05-07 08:01:02"},
                             {"A02", nullptr, QVariant(), QVariant(), nullptr},
                             {"Admin", "ADMIN", 0, 1, "2024-05-06 09:12:30"}};
    for (const Expect &e : expect) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QLatin1String(e.code));
        const QString stored = q.value(1).toString();
        if (e.password) {
            QVERIFY(Password::isHash(stored));
            QVERIFY(Password::verify(stored, QLatin1String(e.password)));
        } else {
            QVERIFY(q.value(1).isNull());
        }
        QCOMPARE(q.value(2).isNull(), e.zddl.isNull());
        QCOMPARE(q.value(3).isNull(), e.jzmm.isNull());
        if (!e.zddl.isNull())
            QCOMPARE(q.value(2).toInt(), e.zddl.toInt());
        QCOMPARE(q.value(4).toString(), e.inDate ? QLatin1String(e.inDate) : QString());
    }

    QCOMPARE(db.scalar("select BBBigName from BBInfor where BBCode='A04'").toString(),
             QStringLiteral("O'Brien 安"));
    QCOMPARE(db.scalar("select BBBirDay from BBInfor where BBCode='A04'").toString(),
             QStringLiteral("2024-02-29 00:00:00"));
    QVERIFY(db.scalar("select BBSmallName from BBInfor where BBCode='A04'").isNull());
    QCOMPARE(db.scalar("select BBCode from BBInfor where FirPage='是'").toString(), QStringLiteral("A02"));
    QCOMPARE(db.scalar("select count(*) from CpFx").toInt(), 10);
    QVERIFY(db.scalar("select BMI from CpFx where BBCode='A04'").isNull());
    QCOMPARE(db.scalar("select Length from CpFx where BBCode='A04'").toDouble(), 0.0);
    QCOMPARE(db.scalar("select VistDate from CpFx where BBCode='A05' and Bday=730").toString(),
             QStringLiteral("2024-12-30 00:00:00"));
    // The reference tables are the program's own WHO lines, not the old rounded ones.
    QCOMPARE(qRound(db.scalar("select sd0 from BoyLen where day=0").toDouble() * 10000), 498842);
}

void TestLegacyImport::refusesExistingTarget()
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.mdb"));
    QVERIFY(writeFile(old, jetHeader()));
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QVERIFY(writeFile(target, "x"));
    LegacyImport::Result r;
    QString err;
    QVERIFY(!LegacyImport::run(old, target, QString(), &r, &err));
    QVERIFY2(err.contains(QStringLiteral("文件已存在，不会覆盖")), qPrintable(err));
    QCOMPARE(TestDb::fileContents(target), QByteArray("x"));
}

// A file that is no older database, or an mdb-export that is missing or
// fails, is told in words naming the file; nothing is created.
void TestLegacyImport::unusableOlderFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("withoutMdbExport"); // a PATH where it cannot be found
    QTest::addColumn<QString>("says");

    const QByteArray jet = QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(8192, '\0');
    const QString notAccess = QStringLiteral("不是 Access 数据库");
    QTest::newRow("a text file") << QByteArray("姓名,身长\n张三,50\n") << false << notAccess;
    QTest::newRow("an empty file") << QByteArray() << false << notAccess;
    QTest::newRow("this program's own database")
        << QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\0') << false
        << QStringLiteral("已是本程序的数据库");
    QTest::newRow("an Access header with nothing behind it")
        << jet << false << QStringLiteral("mdb-export 读取旧数据库");
    QTest::newRow("no mdb-export") << jet << true << QStringLiteral("找不到 mdb-export 程序");
}

void TestLegacyImport::unusableOlderFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, withoutMdbExport);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("旧 诊所.mdb"));
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(contents), qint64(contents.size()));
    }
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));

    // What mdb-export itself says about the file, when it gets to read it.
    QString mdbExportSaid;
    if (says.startsWith(QLatin1String("mdb-export"))) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
        if (tool.isEmpty())
            QSKIP("mdbtools not installed");
        QProcess p;
        p.start(tool, {old, QStringLiteral("TUser")});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        mdbExportSaid = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        QVERIFY(!mdbExportSaid.isEmpty());
    }

    const QByteArray path = qgetenv("PATH");
    if (withoutMdbExport)
        qputenv("PATH", QFile::encodeName(dir.path()));
    LegacyImport::Result r;
    QString err;
    const bool ok = LegacyImport::run(old, target, QString(), &r, &err);
    qputenv("PATH", path);
    QVERIFY(!ok);
    QVERIFY2(err.contains(says), qPrintable(err));
    QVERIFY2(err.contains(old), qPrintable(err));
    if (withoutMdbExport)
        QVERIFY2(err.contains(QLatin1String("mdbtools")), qPrintable(err));
    QVERIFY2(err.contains(mdbExportSaid), qPrintable(err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(old).fileName()});
}

QTEST_GUILESS_MAIN(TestLegacyImport)
#include "tst_legacyimport.moc"
