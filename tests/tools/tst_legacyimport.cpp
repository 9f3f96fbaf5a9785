// Carrying an older installation's database over.
#include "core/password.h"
#include "tools/legacyimport.h"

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
    void parseCsv();
    void carriesOverOlderInstallation();
    void refusesExistingTarget();
    void unusableOlderFile_data();
    void unusableOlderFile();
};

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
    const QString target = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    LegacyImport::Result r;
    QString err;
    QVERIFY(!LegacyImport::run(QStringLiteral(ZR_SHARED_DIR "/data/legacy/ZIRiru.mdb"), target, QString(), &r,
                               &err));
    QVERIFY(!err.isEmpty());
    QCOMPARE(QFileInfo(target).size(), qint64(1));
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
