// The setup tool: a complete new database, never an overwrite, no readable password.
#include "core/password.h"
#include "support/childprocess.h"
#include "support/testdb.h"
#include "tools/setupdb.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

class TestSetup : public QObject
{
    Q_OBJECT
private slots:
    void createsWorkingDatabase();
    void refusesExistingFile();
    void commandLine_data();
    void commandLine();
    void failedHashLeavesNoDatabase();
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
    QVERIFY(!stored.contains(QStringLiteral("ecret"), Qt::CaseInsensitive));
    QVERIFY(Password::verify(stored, QStringLiteral("sECRET")));
    QVERIFY(!Password::verify(stored, QStringLiteral("other")));
    QCOMPARE(scalar(path, "pragma user_version").toInt(), 1);
    for (const char *t : {"BoyLen", "BoyWei", "BoyBMI", "GirLen", "GirWei", "GirBMI"})
        QVERIFY(scalar(path, QStringLiteral("select max(day) from %1").arg(QLatin1String(t))).toInt() >=
                1827);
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
    const QString path = dir.filePath(QStringLiteral("新 诊所/ZIRiru.mdb"));
    QDir().mkpath(QFileInfo(path).path());
    QProcess p;
    p.start(QStringLiteral(ZR_SETUP_EXE), QStringList{path} + args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString stored = scalar(path, "select FUserPassWd from TUser").toString();
    if (printsPassword) {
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
    for (const QStringList &args : {QStringList{"--admin-password", "abc123"}, QStringList{}}) {
        QProcess p;
        p.setChildProcessModifier([] { setSoftLimit(RLIMIT_AS, 100000000ull); });
        p.start(QStringLiteral(ZR_SETUP_EXE), QStringList{path} + args);
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(p.exitCode() != 0, out.constData());
        QVERIFY(!out.contains("password"));
        QVERIFY(!p.readAllStandardError().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
