// The database backup: the path rules, a copy that replaces an earlier one
// only when complete, the database itself refused as destination, and the
// connection open again afterwards.
#include "app/query.h"
#include "shell/backuplogic.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
const QString kFailed = QStringLiteral("备份作业出错，请检查您的路径及文件名是否输入正确！");

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int babies(TestDb &db)
{
    return db.scalar("select count(*) from BBInfor").toInt();
}
} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void blankPathIsRefused_data();
    void blankPathIsRefused();
    void copiesToThePathAsTyped_data();
    void copiesToThePathAsTyped();
    void secondBackupReplacesFirst();
    void databaseItselfIsRefused_data();
    void databaseItselfIsRefused();
    void failedCopyKeepsEarlierFile();
    void unwritableDestinationIsReported();
    void fullDiskKeepsEarlierBackup_data();
    void fullDiskKeepsEarlierBackup();
    void damagedDatabaseIsNoBackup();
};

void TestBackup::blankPathIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("tab and blanks") << " \t ";
}

void TestBackup::blankPathIsRefused()
{
    QFETCH(QString, path);
    TestDb db;
    QVERIFY(db.ok());
    const QStringList before = QDir(db.folder()).entryList(QDir::Files);
    FakeMessages msgs;
    QVERIFY(!BackupLogic(db.connection()).backup(path));
    QCOMPARE(msgs.texts(), QStringList{"请选择备份路径！"});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
    QCOMPARE(QDir(db.folder()).entryList(QDir::Files), before);
    QVERIFY(db.connection().isOpen());
}

void TestBackup::copiesToThePathAsTyped_data()
{
    QTest::addColumn<QString>("typed"); // relative to a fresh folder
    QTest::addColumn<QString>("written");
    QTest::newRow("with extension") << "copy.mdb"
                                    << "copy.mdb";
    QTest::newRow("blanks around") << "  copy.mdb  "
                                   << "copy.mdb";
    QTest::newRow("no extension") << "backup"
                                  << "backup";
    QTest::newRow("chinese and spaces") << "数据 备份.mdb"
                                        << "数据 备份.mdb";
}

void TestBackup::copiesToThePathAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    TestDb db;
    QVERIFY(db.ok());
    QTemporaryDir out;
    const QString typedPath =
        typed.startsWith(' ') ? "  " + out.filePath(typed.trimmed()) + "  " : out.filePath(typed);
    FakeMessages msgs;
    // The success box shows while the connection is still closed.
    bool openDuringBox = true;
    msgs.afterBox = [&] { openDuringBox = db.connection().isOpen(); };
    QVERIFY(BackupLogic(db.connection()).backup(typedPath));
    QCOMPARE(msgs.texts(), QStringList{"数据备份完成！"});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Information);
    QVERIFY(!openDuringBox);

    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(contents(out.filePath(written)), contents(db.dbPath()));
    // The program works on: the connection is open and queries run.
    QVERIFY(db.connection().isOpen());
    Query tmp(db.connection());
    tmp.setSql("select FUserCode from TUser");
    QVERIFY(tmp.open());
    QCOMPARE(tmp.asString("FUserCode"), QStringLiteral("Admin"));
}

void TestBackup::secondBackupReplacesFirst()
{
    TestDb db;
    QVERIFY(db.ok());
    QTemporaryDir out;
    const QString path = out.filePath("b.mdb");
    FakeMessages msgs;
    QVERIFY(BackupLogic(db.connection()).backup(path));
    QVERIFY(db.exec("insert into BBInfor(BBCode,BBBigName) values('0001','王乐')"));
    QCOMPARE(babies(db), 1);
    QVERIFY(BackupLogic(db.connection()).backup(path));
    QCOMPARE(msgs.texts(), (QStringList{"数据备份完成！", "数据备份完成！"}));
    QCOMPARE(contents(path), contents(db.dbPath()));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"}); // no leftovers
}

void TestBackup::databaseItselfIsRefused_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("same path") << "same";
    QTest::newRow("with dot") << "dot";
    QTest::newRow("through parent") << "parent";
    QTest::newRow("blanks around") << "blanks";
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("hard link") << "hardlink";
}

void TestBackup::databaseItselfIsRefused()
{
    QFETCH(QString, spelling);
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec("insert into BBInfor(BBCode,BBBigName) values('0001','王乐')"));
    const QByteArray before = contents(db.dbPath());
    QVERIFY(!before.isEmpty());
    const QString dir = db.folder();
    QDir().mkpath(dir + "/sub");
    QString path;
    if (spelling == "same")
        path = db.dbPath();
    else if (spelling == "dot")
        path = dir + "/./ZIRiru.mdb";
    else if (spelling == "parent")
        path = dir + "/sub/../ZIRiru.mdb";
    else if (spelling == "blanks")
        path = "  " + db.dbPath() + " ";
    else if (spelling == "symlink") {
        path = dir + "/sub/link.mdb";
        QVERIFY(QFile::link(db.dbPath(), path));
    } else {
        path = dir + "/sub/hard.mdb";
        QCOMPARE(::link(QFile::encodeName(db.dbPath()).constData(), QFile::encodeName(path).constData()), 0);
    }
    FakeMessages msgs;
    QVERIFY(!BackupLogic(db.connection()).backup(path));
    QCOMPARE(msgs.texts(), QStringList{kFailed});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
    QCOMPARE(contents(db.dbPath()), before);
    QVERIFY(db.connection().isOpen());
    QCOMPARE(babies(db), 1);
}

void TestBackup::failedCopyKeepsEarlierFile()
{
    QTemporaryDir out;
    const QString dest = out.filePath("b.mdb");
    QFile f(dest);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("earlier backup");
    f.close();
    QString err;
    QVERIFY(!BackupLogic::copyFile(out.filePath("missing.mdb"), dest, &err));
    QVERIFY(!err.isEmpty());
    QCOMPARE(contents(dest), QByteArray("earlier backup"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"});
}

void TestBackup::unwritableDestinationIsReported()
{
    TestDb db;
    QVERIFY(db.ok());
    QTemporaryDir out;
    FakeMessages msgs;
    // A folder that does not exist, and a folder named as the file.
    QVERIFY(!BackupLogic(db.connection()).backup(out.filePath("no/such/folder/b.mdb")));
    QVERIFY(!BackupLogic(db.connection()).backup(out.path()));
    QCOMPARE(msgs.texts(), (QStringList{kFailed, kFailed}));
    QVERIFY(db.connection().isOpen());
    QCOMPARE(babies(db), 0);
}

void TestBackup::fullDiskKeepsEarlierBackup_data()
{
    // The file-size limit stands in for a full disk: writes past it fail.
    QTest::addColumn<int>("extraVisits"); // grows the database past one copy chunk
    QTest::addColumn<QString>("limit");
    QTest::newRow("small database, fails midway") << 0 << "half";
    QTest::newRow("large database, fails midway") << 30000 << "half";
    QTest::newRow("large database, fails in the last chunk") << 30000 << "nearly all";
    QTest::newRow("only the last bytes missing") << 0 << "all but one";
}

void TestBackup::fullDiskKeepsEarlierBackup()
{
    QFETCH(int, extraVisits);
    QFETCH(QString, limit);
    QVERIFY(!TestDb::templatePath().isEmpty()); // made here, before any limit
    QTemporaryDir out;
    const QString dest = out.filePath("b.mdb");
    {
        QFile f(dest);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier backup");
    }
    const QString outcome = runInChild([&]() -> QString {
        TestDb db;
        if (!db.ok())
            return QStringLiteral("no database: ") + db.error();
        for (int i = 0; i < extraVisits; i += 1000) {
            db.exec(
                QStringLiteral("with recursive n(i) as (select %1 union all select i+1 from n where i<%2) "
                               "insert into CpFx(BBCode,Bday,Length,Weight,BMI,Memo) "
                               "select 'A01',i,50,5,20,hex(randomblob(20)) from n")
                    .arg(i)
                    .arg(i + 999));
        }
        const qint64 size = QFileInfo(db.dbPath()).size();
        if (extraVisits > 0 && size <= (2 << 20))
            return QStringLiteral("database too small for two chunks: %1").arg(size);
        const qint64 cap = limit == "half" ? size / 2 : limit == "nearly all" ? size - 4096 : size - 1;
        std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of the process
        if (!setSoftLimit(RLIMIT_FSIZE, (unsigned long long)cap))
            return QStringLiteral("cannot set the file-size limit");
        FakeMessages msgs;
        const bool reported = BackupLogic(db.connection()).backup(dest);
        setSoftLimit(RLIMIT_FSIZE, RLIM_INFINITY);
        if (reported)
            return QStringLiteral("a failed backup was reported as done");
        if (msgs.texts() != QStringList{kFailed})
            return QStringLiteral("boxes: ") + msgs.texts().join(QLatin1Char('|'));
        if (!db.connection().isOpen() || babies(db) != 0)
            return QStringLiteral("the connection does not work afterwards");
        return QString();
    });
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
    QCOMPARE(contents(dest), QByteArray("earlier backup"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"});
}

void TestBackup::damagedDatabaseIsNoBackup()
{
    // A copy is checked as a database before it replaces anything.
    TestDb db;
    QVERIFY(db.ok());
    QTemporaryDir out;
    const QString dest = out.filePath("b.mdb");
    FakeMessages msgs;
    QVERIFY(BackupLogic(db.connection()).backup(dest));
    const QByteArray good = contents(dest);

    db.connection().close();
    {
        QFile f(db.dbPath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(f.size() / 2));
        f.write(QByteArray(8192, '\x5a'));
    }
    msgs.clear();
    QVERIFY(!BackupLogic(db.connection()).backup(dest));
    QCOMPARE(msgs.texts().first(), kFailed);
    QCOMPARE(contents(dest), good);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"});
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
