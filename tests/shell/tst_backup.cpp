// The database backup: the path rules, a copy that is one consistent snapshot
// even while another program saves, that replaces an earlier one only when
// complete, the database itself refused as destination, a full disk named as
// such, the connection open again afterwards, its progress in bytes and a
// cancel at any point that keeps the earlier backup.
#include "db/sqlstatement.h"
#include "shell/backuplogic.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The general warning text, compared whole, so a change of wording in the backup has to be made
// here too. The tests on a refused destination, a damaged source and a file-size limit expect it;
// the one on a small file system expects a text about the full disk.
const QString kFailed = QStringLiteral("备份作业出错，请检查您的路径及文件名是否输入正确！");

// A file that cannot be opened gives the same empty array as an empty file, so two unreadable
// files would compare equal. A test that compares before and after needs a file known to hold
// something.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks through the test's own database object, so after a backup the count also shows that queries
// still run there.
int babies(TestDb &db)
{
    return db.scalar("select count(*) from BBInfor").toInt();
}

// Every row of every table of a database file, as text: a backup holds what
// the database holds, whatever its pages look like.
QStringList dump(const QString &path)
{
    // A file that does not open gives one line with its path, so dumps of two different paths
    // differ even when neither opens.
    QStringList out;
    // A fresh connection name for each call, since Qt replaces an existing connection when
    // addDatabase is given its name again.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the life of the connection object and its queries before
        // removeDatabase below, which warns of a connection still in use if a copy of it is left.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (!db.open())
            return {"cannot open " + path};
        QSqlQuery tables(db);
        // Sorted by name, so the order in which the tables were created or copied does not matter
        // to the comparison.
        tables.exec("select name from sqlite_master where type='table' order by name");
        while (tables.next()) {
            const QString t = tables.value(0).toString();
            out << t;
            QSqlQuery rows(db);
            // The rowid gives both files the same row order. It is not itself among the fields of
            // "select *" unless the table declares it as a column, so rows are compared by their
            // values and their order.
            rows.exec("select * from " + t + " order by rowid");
            while (rows.next()) {
                QStringList fields;
                // A null turns into an empty string here, so the dump does not tell a null from an
                // empty text.
                for (int i = 0; i < rows.record().count(); ++i)
                    fields << rows.value(i).toString();
                out << fields.join('|');
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QString integrity(const QString &path)
{
    return TestDb::fileScalar(path, "pragma integrity_check").toString();
}

// Adds n visits with some text to them: a database of several megabytes.
void grow(TestDb &db, int n)
{
    // Goes in steps of 1000 rows, so n is rounded up to a full thousand: 30000 gives 30 inserts
    // with days 0 to 29999, and 0 gives none. Day 1234 goes to baby A234 (1234 % 500), so a day
    // appears once and no pair of code and day comes twice.
    for (int i = 0; i < n; i += 1000)
        db.exec(QStringLiteral("with recursive n(i) as (select %1 union all select i+1 from n where i<%2) "
                               "insert into CpFx(BBCode,Bday,Length,Weight,BMI,Memo) "
                               "select 'A'||(i%500),i,50,5,20,hex(randomblob(20)) from n")
                    .arg(i)
                    .arg(i + 999));
}
} // namespace

// Qt Test runs the private slots in order, and a test with a _data slot once for each of its rows.
// There is no init or cleanup here: the tests make their own database and folders as locals, so
// none depends on what another left behind.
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
    void backupWhileAnotherProgramSaves();
    void fullDiskIsSaidAsSuch();
    void progressCountsTheBytesInOrder();
    void cancelKeepsEarlierBackup_data();
    void cancelKeepsEarlierBackup();
};

namespace {
using Reports = QList<QPair<qint64, qint64>>;

// A backup of the test's database to path, its progress reports kept; the
// report numbered stopAt (from 0) says stop.
bool backupReporting(TestDb &db, FakeMessages &msgs, const QString &path, Reports *reports, int stopAt = -1)
{
    // Returns what the backup returned, with its messages going to msgs. A stopAt of -1 matches no
    // report, so the backup runs to its end.
    return msgs.run([&](Outcome &said) {
        return BackupLogic(db.connection()).backup(said, path, [&](qint64 done, qint64 total) {
            *reports << qMakePair(done, total);
            // The report has just been added, so size() - 1 is its own number: the first gives 0,
            // and stopAt 0 stops there. True lets the backup go on, false asks it to stop.
            return reports->size() - 1 != stopAt;
        });
    });
}
} // namespace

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
    // The listing is compared again after the refusal, to show that a blank path leaves no file
    // behind in the database's folder.
    const QStringList before = QDir(db.folder()).entryList(QDir::Files);
    FakeMessages msgs;
    QVERIFY(!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, path); }));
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
    // The blanks have to stand around the full path. Passing "  copy.mdb  " to filePath would put
    // the leading ones after the folder, inside the path, where cutting the ends does not reach
    // them.
    const QString typedPath =
        typed.startsWith(' ') ? "  " + out.filePath(typed.trimmed()) + "  " : out.filePath(typed);
    FakeMessages msgs;
    // The backup returns what to say with the connection open again: the
    // window shows the success box over a program that works on.
    bool openDuringBox = false;
    // The flag starts as false, so the check below also fails if no box comes at all.
    msgs.afterBox = [&] { openDuringBox = db.connection().isOpen(); };
    QVERIFY(msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, typedPath); }));
    QCOMPARE(msgs.texts(), QStringList{"数据备份完成！"});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Information);
    QVERIFY(openDuringBox);

    // The whole listing is compared, so an extension added to "backup", blanks kept in the name or
    // a second file would each fail.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(integrity(out.filePath(written)), QStringLiteral("ok"));
    QCOMPARE(dump(out.filePath(written)), dump(db.dbPath()));
    // The program works on: the connection is open and queries run.
    QVERIFY(db.connection().isOpen());
    SqlStatement tmp(db.connection(), "select FUserCode from TUser");
    QVERIFY(tmp.exec());
    QVERIFY(tmp.next());
    QCOMPARE(tmp.text("FUserCode"), QStringLiteral("Admin"));
}

void TestBackup::secondBackupReplacesFirst()
{
    TestDb db;
    QVERIFY(db.ok());
    QTemporaryDir out;
    const QString path = out.filePath("b.mdb");
    FakeMessages msgs;
    QVERIFY(msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, path); }));
    // Makes the database differ from the first backup. Without this row, a second backup that left
    // the old file in place would pass the comparisons below.
    QVERIFY(db.exec("insert into BBInfor(BBCode,BBBigName) values('0001','王乐')"));
    QCOMPARE(babies(db), 1);
    QVERIFY(msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, path); }));
    QCOMPARE(msgs.texts(), (QStringList{"数据备份完成！", "数据备份完成！"}));
    QCOMPARE(dump(path), dump(db.dbPath()));
    QCOMPARE(TestDb::fileScalar(path, "select count(*) from BBInfor").toInt(), 1);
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
    // The refusal is judged by the bytes of the database file, since copying a file onto itself
    // may destroy it before the error shows.
    const QByteArray before = contents(db.dbPath());
    // Guards the comparison further down: contents() gives an empty array for an unreadable file,
    // and two of those would be equal.
    QVERIFY(!before.isEmpty());
    const QString dir = db.folder();
    // The folder has to exist for "sub/.." to resolve, and it also holds the two links.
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
        // The path differs from the database's, and following the link leads back to it.
        path = dir + "/sub/link.mdb";
        QVERIFY(QFile::link(db.dbPath(), path));
    } else {
        // A hard link has no target to follow: its path is as real as the database's own, so
        // comparing resolved paths does not find it. What the two names share is the file itself,
        // its device and inode.
        path = dir + "/sub/hard.mdb";
        // QFile::link makes symbolic links on Unix, so the hard link is made with the system call,
        // which takes the names in the file system's encoding.
        QCOMPARE(::link(QFile::encodeName(db.dbPath()).constData(), QFile::encodeName(path).constData()), 0);
    }
    FakeMessages msgs;
    QVERIFY(!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, path); }));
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
    // Calls the copying step alone, without a database connection or boxes, with a source that
    // does not exist.
    const BackupLogic::CopyResult r = BackupLogic::copyFile(out.filePath("missing.mdb"), dest);
    QVERIFY(!r.ok());
    // A missing source must not be taken for a full disk, which would be told to the user in other
    // words.
    QVERIFY(!r.diskFull);
    QVERIFY(!QFile::exists(out.filePath("missing.mdb"))); // never created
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
    QVERIFY(!msgs.run([&](Outcome &said) {
        return BackupLogic(db.connection()).backup(said, out.filePath("no/such/folder/b.mdb"));
    }));
    // The destination here is an existing folder, which a finished copy cannot take the place of.
    QVERIFY(!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, out.path()); }));
    QCOMPARE(msgs.texts(), (QStringList{kFailed, kFailed}));
    QVERIFY(db.connection().isOpen());
    // The count of 0 is the untouched start: no baby was added in this test, and the query still
    // has to run for the comparison to mean anything beside the check above.
    QCOMPARE(babies(db), 0);
}

void TestBackup::fullDiskKeepsEarlierBackup_data()
{
    // The file-size limit stands in for a full disk: writes past it fail.
    QTest::addColumn<int>("extraVisits"); // grows the database past one copy chunk
    // The words are turned into a number of bytes in the test, once the size of an unhindered copy
    // is known.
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
        // The block closes the file, so the text is written out before the child process starts.
        QFile f(dest);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier backup");
    }
    // The limit and the signal setting hold for a whole process, so this runs in a child and
    // leaves the other tests alone. QVERIFY returns without a value and does not fit a function
    // that returns text, so a problem comes back as words and an empty string means success.
    const QString outcome = runInChild([&]() -> QString {
        TestDb db;
        if (!db.ok())
            return QStringLiteral("no database: ") + db.error();
        grow(db, extraVisits);
        // The size of the copy, which SQLite writes compacted.
        QTemporaryDir scratch;
        // Measured on a real copy made before the limit: the database file may be larger, and a
        // limit taken from it could lie past the copy's end, where nothing would fail.
        if (!BackupLogic::copyFile(db.dbPath(), scratch.filePath("c.mdb")).ok())
            return QStringLiteral("no copy without a limit");
        const qint64 size = QFileInfo(scratch.filePath("c.mdb")).size();
        if (extraVisits > 0 && size <= (2 << 20))
            return QStringLiteral("database too small for two chunks: %1").arg(size);
        // For a copy of 3145728 bytes the limits are 1572864 for "half", 3141632 for "nearly all"
        // and 3145727 for "all but one".
        const qint64 cap = limit == "half" ? size / 2 : limit == "nearly all" ? size - 4096 : size - 1;
        std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of the process
        // Lowers the soft limit alone, since a process may raise that again up to its hard limit.
        if (!setSoftLimit(RLIMIT_FSIZE, (unsigned long long)cap))
            return QStringLiteral("cannot set the file-size limit");
        FakeMessages msgs;
        const bool reported =
            msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); });
        // Lifted before the checks, so that nothing written from here on runs into it.
        setSoftLimit(RLIMIT_FSIZE, RLIM_INFINITY);
        if (reported)
            return QStringLiteral("a failed backup was reported as done");
        // A write past the file-size limit fails with EFBIG and not with ENOSPC, the error of a
        // full disk, so the general text is expected here.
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
    QVERIFY(msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); }));
    const QByteArray good = contents(dest);

    // Closed before the file is overwritten, so the connection does not go on with pages it read
    // earlier. The backup below is thus called with a connection that is already closed.
    db.connection().close();
    {
        QFile f(db.dbPath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(f.size() / 2));
        // Starts in the middle and leaves the header alone, so the file still looks like a
        // database. At any offset, 8192 bytes cover at least one whole page of 4096.
        f.write(QByteArray(8192, '\x5a'));
    }
    msgs.clear();
    QVERIFY(!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); }));
    // Looks at the first box alone; further ones may follow over a damaged database.
    QCOMPARE(msgs.texts().first(), kFailed);
    QCOMPARE(contents(dest), good);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"});
}

void TestBackup::backupWhileAnotherProgramSaves()
{
    // Another program saves visits all through the backups, each save a
    // transaction touching rows and index entries all over the file. Every
    // backup said complete must be whole: SQLite's full check passes and the
    // unique index agrees with its table.
    if (QStandardPaths::findExecutable("python3").isEmpty())
        QSKIP("python3 is needed for the second program");
    TestDb db;
    QVERIFY(db.ok());
    // A full number of thousands, so grow() adds exactly this many. The second program puts back
    // the same pairs of code and day that it deletes within one transaction, so the count is
    // 120000 at each commit and any other count in a backup means a torn copy.
    const int rows = 120000;
    grow(db, rows);
    QVERIFY(QFileInfo(db.dbPath()).size() > (8 << 20));
    // With isolation_level=None Python adds no transactions of its own, and the script's begin and
    // commit frame each save of 20 days. It waits up to 10 seconds for a lock, and ends by itself
    // after 60 seconds if nobody stops it. "A%d" of day % 500 gives the same codes as grow().
    const char *const writer = R"py(
import random, sqlite3, sys, time
con = sqlite3.connect(sys.argv[1], timeout=10, isolation_level=None)
saves = 0
deadline = time.time() + 60
while time.time() < deadline:
    con.execute("begin immediate")
    for _ in range(20):
        day = random.randrange(int(sys.argv[2]))
        con.execute("delete from CpFx where BBCode=? and Bday=?", ("A%d" % (day % 500), day))
        con.execute("insert into CpFx(BBCode,Bday,Length,Weight,BMI,Memo) values(?,?,60,6,16,hex(randomblob(20)))",
                    ("A%d" % (day % 500), day))
    con.execute("commit")
    saves += 1
    if saves == 1:
        print("saving", flush=True)
    time.sleep(random.uniform(0.001, 0.01))
)py";
    QProcess second;
    second.start("python3", {"-c", QString::fromUtf8(writer), db.dbPath(), QString::number(rows)});
    // Waits for the word "saving", printed after the first commit, so the backups start while
    // saves are really going on. The script flushes it, as Python would otherwise hold it back in
    // a pipe's buffer.
    QVERIFY(second.waitForReadyRead(20000));
    QTemporaryDir out;
    FakeMessages msgs;
    QStringList torn;
    int done = 0;
    const int backups = 8;
    for (int i = 0; i < backups; ++i) {
        const QString path = out.filePath(QStringLiteral("b%1.mdb").arg(i));
        // A backup that reports failure is not examined as a copy; it is missing from done and
        // fails the comparison at the end.
        if (!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, path); }))
            continue;
        ++done;
        const QString check = integrity(path);
        const int stored = TestDb::fileScalar(path, "select count(*) from CpFx").toInt();
        // "indexed by" makes SQLite use this index or fail, so the rows are counted from the index
        // and not from the table. Two different counts would show index pages and table pages from
        // different moments.
        const int indexed = TestDb::fileScalar(path, "select count(*) from CpFx indexed by CpFx_BBCode_Bday "
                                                     "where BBCode is not null")
                                .toInt();
        if (check != "ok" || stored != rows || indexed != rows)
            torn << QStringLiteral("b%1: %2, %3 rows, %4 indexed").arg(i).arg(check).arg(stored).arg(indexed);
    }
    // Stopped before the checks, because a failing one leaves the test at once.
    second.kill();
    second.waitForFinished();
    QVERIFY2(torn.isEmpty(), qPrintable(torn.join("; ")));
    // The saves did not stop the backups.
    QCOMPARE(done, backups);
    QCOMPARE(msgs.count(FakeMessages::Information), backups);
}

void TestBackup::fullDiskIsSaidAsSuch()
{
    // A small file system of its own that the copy cannot fit on.
    QTemporaryDir mountPoint;
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", mountPoint.path()}) != 0)
        QSKIP("mounting a small file system needs root");
    // The destructor unmounts on every way out, a failed check included. It is declared after
    // mountPoint and so destroyed before it: the file system is gone when the temporary folder is
    // removed.
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint.path()};
    const QString dest = mountPoint.path() + "/b.mdb";
    {
        // An open file would keep the file system busy, so this one is closed at the end of the
        // block.
        QFile f(dest);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier backup");
    }
    TestDb db;
    QVERIFY(db.ok());
    grow(db, 20000);
    // More than 2097152 bytes against a file system of 1 MB: the margin allows for a copy that
    // comes out smaller than the database.
    QVERIFY(QFileInfo(db.dbPath()).size() > (2 << 20));
    FakeMessages msgs;
    QVERIFY(!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); }));
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY2(msgs.last().contains("磁盘已满"), qPrintable(msgs.last()));
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
    QCOMPARE(contents(dest), QByteArray("earlier backup"));
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"});
    QVERIFY(db.connection().isOpen());
}

void TestBackup::progressCountsTheBytesInOrder()
{
    TestDb db;
    QVERIFY(db.ok());
    grow(db, 30000); // a few megabytes: copied in several chunks
    QTemporaryDir out;
    const QString path = out.filePath("b.mdb");
    FakeMessages msgs;
    Reports reports;
    QVERIFY(backupReporting(db, msgs, path, &reports));
    QCOMPARE(msgs.texts(), QStringList{"数据备份完成！"});
    // Taken from the finished file, so the loop shows that the total was already right in the
    // first report.
    const qint64 size = QFileInfo(path).size();
    QVERIFY(size > (2 << 20));
    qint64 before = 0;
    int chunks = 0;
    int atTheEnd = 0;
    for (const auto &[done, total] : reports) {
        QCOMPARE(total, size);
        // Equal values are allowed, since reports go on after the last byte is copied.
        QVERIFY2(done >= before, qPrintable(QStringLiteral("%1 after %2").arg(done).arg(before)));
        before = done;
        // With a size of 3000000 and reports at 1000000, 2000000 and three times 3000000, chunks
        // becomes 2 and atTheEnd 3, the least that passes below.
        chunks += done < size ? 1 : 0;
        atTheEnd += done == size ? 1 : 0;
    }
    QVERIFY2(chunks >= 2, qPrintable(QString::number(chunks)));
    // The copy's last chunk, the check (which asks too), the word before the rename.
    QVERIFY2(atTheEnd >= 3, qPrintable(QString::number(atTheEnd)));
    QCOMPARE(reports.last(), qMakePair(size, size));
    QCOMPARE(dump(path), dump(db.dbPath()));
}

void TestBackup::cancelKeepsEarlierBackup_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("at the first chunk") << "first";
    QTest::newRow("midway through the copy") << "midway";
    QTest::newRow("while the copy is checked") << "checking";
    QTest::newRow("just before the rename") << "last";
}

void TestBackup::cancelKeepsEarlierBackup()
{
    QFETCH(QString, when);
    TestDb db;
    QVERIFY(db.ok());
    grow(db, 30000);
    QTemporaryDir out;
    const QString dest = out.filePath("b.mdb");
    FakeMessages msgs;
    QVERIFY(msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); }));
    const QByteArray earlier = contents(dest);
    // Sets the database apart from the earlier backup, so a cancelled backup that replaced the
    // file after all would show in its bytes.
    QVERIFY(db.exec("insert into BBInfor(BBCode,BBBigName) values('0001','王乐')"));

    // Where each stop falls, from a backup of the same database elsewhere.
    QTemporaryDir scratch;
    Reports all;
    // A full run gives the numbers of the reports. The cancelled run copies the same unchanged
    // database, so report k falls at the same point in both.
    QVERIFY(backupReporting(db, msgs, scratch.filePath("c.mdb"), &all));
    const qint64 size = all.last().second;
    // Report 0, the first chunk, unless a case below moves it. With reports at 1, 2, 3, 3 and 3
    // million of 3 million, "midway" gives 1, the first at or past half, "checking" goes from 2 on
    // to 3, and "last" gives 4.
    int stopAt = 0;
    if (when == "midway")
        while (all.at(stopAt).first < size / 2)
            ++stopAt;
    else if (when == "checking") {
        while (all.at(stopAt).first < size)
            ++stopAt;
        ++stopAt; // past the copy's last chunk: the first ask of the check
    } else if (when == "last")
        stopAt = int(all.size()) - 1;
    // Makes sure the cases stay apart: a stop meant for an earlier point must not fall on the
    // final report, and "midway" must still be inside the copy.
    QVERIFY(stopAt < all.size() - 1 || when == "last");
    QVERIFY(when != "midway" || all.at(stopAt).first < size);

    // Drops the success boxes of the two complete backups, so any box seen below belongs to the
    // cancelled one.
    msgs.clear();
    Reports reports;
    QVERIFY(!backupReporting(db, msgs, dest, &reports, stopAt));
    // Also shows that the stop was reached: a backup that ended sooner would have left fewer
    // reports.
    QCOMPARE(reports.size(), stopAt + 1); // none after the stop
    // A cancel returns false like a failure but says nothing, so the return value alone does not
    // tell a caller that a box is due.
    QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join('|')));
    QCOMPARE(contents(dest), earlier);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.mdb"});
    QVERIFY(db.connection().isOpen());
    QCOMPARE(babies(db), 1);
}

// Runs on a QCoreApplication, so no display is needed; nothing here makes a widget.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
