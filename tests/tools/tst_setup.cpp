// The setup tool: a complete new database, never an overwrite, no readable password.
#include "core/password.h"
#include "db/referencedata.h"
#include "db/schema.h"
#include "setup/setupdb.h"
#include "support/childprocess.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

// Exercises database creation and upgrade, partly by calling SetupDb::create in-process and partly
// by running the built setup executable as a child process. Each test works in its own temporary
// directory and then judges the result from outside: SQL scalars read from the finished file, exit
// codes, captured output and raw file bytes. The command-line tests run the tool through QProcess,
// and the upgrade test first builds an old-format file with makeVersion1File. No state is shared
// between tests, so they can run in any order.
class TestSetup : public QObject
{
    Q_OBJECT
private slots:
    void createsWorkingDatabase();
    void refusesExistingFile();
    void commandLine_data();
    void commandLine();
    void failedHashLeavesNoDatabase();
    void upgradesFileOnCommandLine();
};

namespace {
QVariant scalar(const QString &path, const QString &sql)
{
    return TestDb::fileScalar(path, sql);
}
} // namespace

void TestSetup::createsWorkingDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QString err;
    QVERIFY2(SetupDb::create(path, QStringLiteral("Secret"), &err), qPrintable(err));
    QCOMPARE(scalar(path, "select FUserRight from TUser where FUserCode='admin'").toString(),
             QStringLiteral("系统管理员"));
    const QString stored = scalar(path, "select FUserPassWd from TUser").toString();
    QVERIFY(Password::isHash(stored));
    // Leaves out the first letter and ignores case, so the password is found in the stored text
    // whether its capitals were kept, folded or changed.
    QVERIFY(!stored.contains(QStringLiteral("ecret"), Qt::CaseInsensitive));
    // Password matching ignores letter case: the database was made with "Secret", and "sECRET"
    // must still verify.
    QVERIFY(Password::verify(stored, QStringLiteral("sECRET")));
    QVERIFY(!Password::verify(stored, QStringLiteral("other")));
    QCOMPARE(scalar(path, "pragma user_version").toInt(), 2);
    for (const char *t : {"BoyLen", "BoyWei", "BoyBMI", "GirLen", "GirWei", "GirBMI", "BoyHc", "GirHc"})
        QVERIFY(scalar(path, QStringLiteral("select max(day) from %1").arg(QLatin1String(t))).toInt() >=
                1827);
    // Joining both bounds into one string lets a single scalar check the whole range; a table
    // starting at 451 would give "451-1100" and fail.
    for (const char *t : {"BoyWfl", "GirWfl"})
        QCOMPARE(
            scalar(path, QStringLiteral("select min(mm) || '-' || max(mm) from %1").arg(QLatin1String(t)))
                .toString(),
            QStringLiteral("450-1100"));
    for (const char *t : {"BoyWfh", "GirWfh"})
        QCOMPARE(
            scalar(path, QStringLiteral("select min(mm) || '-' || max(mm) from %1").arg(QLatin1String(t)))
                .toString(),
            QStringLiteral("650-1200"));
    // On an empty table each count gives 0, so the sum is a valid value as long as both columns
    // exist; a missing column makes the query itself fail.
    QVERIFY(scalar(path, "select count(HeadCirc) + count(Position) from CpFx").isValid());
    QCOMPARE(scalar(path, "select count(*) from BBInfor").toInt(), 0);
    QCOMPARE(scalar(path, "select count(*) from CpFx").toInt(), 0);
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
}

void TestSetup::refusesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The content is deliberately not a database, so the byte comparison below shows that the
    // refusal left the file untouched.
    f.write("keep me");
    f.close();
    QString err;
    QVERIFY(!SetupDb::create(path, QString(), &err));
    QVERIFY(!err.isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

void TestSetup::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("printsPassword");
    QTest::newRow("given") << QStringList{"--admin-password", "abc123"} << false;
    QTest::newRow("generated") << QStringList{} << true;
}

void TestSetup::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, printsPassword);
    QTemporaryDir dir;
    // The folder name holds Chinese characters and a space, so the path must survive argument
    // passing and file opening intact. The folder is made first because QTemporaryDir creates only
    // its own root.
    const QString path = dir.filePath(QStringLiteral("新 诊所/ZIRiru.mdb"));
    QDir().mkpath(QFileInfo(path).path());
    QProcess p;
    p.start(QStringLiteral(ZR_SETUP_EXE), QStringList{path} + args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString stored = scalar(path, "select FUserPassWd from TUser").toString();
    if (printsPassword) {
        // Takes the six characters after the first "password: ", so "password: Ab12Cd\n" yields
        // "Ab12Cd". Without that label the section is empty and the size check fails before
        // anything is verified.
        const QString pw = out.section(QStringLiteral("password: "), 1).left(6);
        QCOMPARE(pw.size(), 6);
        QVERIFY(Password::verify(stored, pw));
    } else {
        QVERIFY(!out.contains(QStringLiteral("abc123")));
        QVERIFY(Password::verify(stored, QStringLiteral("ABC123")));
    }
    // A second run refuses to overwrite.
    QProcess again;
    again.start(QStringLiteral(ZR_SETUP_EXE), {path});
    QVERIFY(again.waitForFinished(60000));
    QVERIFY(again.exitCode() != 0);
}

void TestSetup::failedHashLeavesNoDatabase()
{
    // 100 MB of address space runs the tool but not Argon2id's 64 MiB.
    if (kAddressSanitizer)
        QSKIP("address-space limits do not apply under AddressSanitizer");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    // Covers a given and a generated password, since both have to be hashed before a database can
    // be kept.
    for (const QStringList &args : {QStringList{"--admin-password", "abc123"}, QStringList{}}) {
        QProcess p;
        // The modifier runs in the child between fork and exec, so the limit binds the tool and
        // not this test process. Of the 100,000,000 bytes, 64 MiB would take 67,108,864, leaving
        // under 33 million for the program and its libraries.
        p.setChildProcessModifier([] { setSoftLimit(RLIMIT_AS, 100000000ull); });
        p.start(QStringLiteral(ZR_SETUP_EXE), QStringList{path} + args);
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(p.exitCode() != 0, out.constData());
        // A failed run must not announce a password for a database that does not exist.
        QVERIFY(!out.contains("password"));
        QVERIFY(!p.readAllStandardError().isEmpty());
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // fail the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

namespace {
struct Run
{
    // Stays -1 when the tool does not start or finish in time, which matches none of the exit
    // codes the tests expect.
    int code = -1;
    QString out, err;
};

Run setupTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ZR_SETUP_EXE), args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A file of version 1 as the previous release made it (no operator needed here).
bool makeVersion1File(const QString &path)
{
    bool ok = false;
    {
        // The inner block destroys the query and the database handle before removeDatabase runs;
        // Qt warns that the connection is still in use if either is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // Once one statement fails, the short-circuit skips the rest and the false result reaches
        // the caller.
        for (const QString &s : Schema::statements(false, 1))
            ok = ok && q.exec(s);
        QString err;
        // Loads just three kinds of reference data, then adds one visit without a head
        // circumference, which the upgrade test looks for afterwards.
        ok = ok &&
             ReferenceData::load(db, ReferenceData::bundledCsv(), &err,
                                 {QStringLiteral("len"), QStringLiteral("wei"), QStringLiteral("bmi")}) &&
             q.exec(QStringLiteral("insert into CpFx (BBCode,VistDate,Length,Weight,BMI,Bday) "
                                   "values ('A01','2024-01-01 00:00:00',50,3.3,13.2,0)"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    return ok;
}
} // namespace

// ziriru-setup PATH --upgrade: the program's upgrade with its copy, once;
// nothing made from a missing file; no mixing with the creating options.
void TestSetup::upgradesFileOnCommandLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("诊所 1/ZIRiru.mdb"));
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(makeVersion1File(path));
    // Taken before the upgrade so that the backup can be compared with the original byte for byte.
    const QByteArray before = TestDb::fileContents(path);

    Run r = setupTool({path, QStringLiteral("--upgrade")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("from version 1 to 2")) &&
                 r.out.contains(path + QStringLiteral(".v1-backup")),
             qPrintable(r.out));
    QCOMPARE(scalar(path, "pragma user_version").toInt(), 2);
    // The old visit must survive, with null in the column the upgrade added.
    QCOMPARE(scalar(path, "select count(*) from CpFx where HeadCirc is null").toInt(), 1);
    // One row for each step from 650 to 1200, both ends included: 1200 - 650 + 1 = 551.
    QVERIFY(scalar(path, "select count(*) from GirWfh").toInt() == 551);
    QVERIFY(TestDb::fileContents(path + QStringLiteral(".v1-backup")) == before);

    const QByteArray upgraded = TestDb::fileContents(path);
    // With the first backup gone, a backup found after the second run could only have come from
    // that run.
    QFile::remove(path + QStringLiteral(".v1-backup"));
    r = setupTool({path, QStringLiteral("--upgrade")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("at version 2 already")), qPrintable(r.out));
    QVERIFY(TestDb::fileContents(path) == upgraded);
    QVERIFY(!QFile::exists(path + QStringLiteral(".v1-backup")));

    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    r = setupTool({missing, QStringLiteral("--upgrade")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("找不到数据库文件")), qPrintable(r.err));
    QVERIFY(!QFile::exists(missing));
    // Conflicting options exit with 2, unlike the 1 returned for a missing database.
    QCOMPARE(setupTool(
                 {path, QStringLiteral("--upgrade"), QStringLiteral("--admin-password"), QStringLiteral("a")})
                 .code,
             2);
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
