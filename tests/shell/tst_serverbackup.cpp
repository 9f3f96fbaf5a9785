// The backup of a server database: a pg_dump file that pg_restore lists and
// that restores into a fresh database with the same babies and visits, made
// while the program's connection stays open; an earlier backup replaced only
// after the check, and kept (with no temporary file beside it) when the dump
// or its check fails or the path is bad, which is said with the tools' own
// text, and kept without a word when the operator cancels, which ends the
// program that runs.
//
// The cases with stand-in programs need no server and run on both engines;
// those that dump a real database run in the PostgreSQL variant.
#include "db/connection.h"
#include "db/sqlstatement.h"
#include "shell/backuplogic.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {
// The general message that begins a failure report; the tools' own text follows it after a line
// break.
const QString kFailed = QStringLiteral("备份作业出错，请检查您的路径及文件名是否输入正确！");
// Plain text that is no archive, so a replaced file shows at once when the contents are compared.
const QByteArray kEarlier("earlier backup");

// A failed check returns from this helper alone: the test is marked as failed, but the caller goes
// on. The checks also need a function that returns void.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// A stand-in program: a shell script that knows the file pg_dump is told to
// write ($file) and the real programs ($real_dump, $real_restore).
QString standIn(const QString &folder, const QString &name, const QString &body)
{
    // The real paths are written into the script as text, so the script can pass the work on to
    // them.
    const BackupLogic::ServerTools real = BackupLogic::ServerTools::find();
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // The loop remembers the previous argument: after --file, the next one becomes $file, so
    // "--file /tmp/x" gives /tmp/x, and without that option $file stays empty. The three values
    // are put in by one arg() call, so a percent sign with a digit inside a path or body is not
    // replaced a second time.
    f.write(QStringLiteral("#!/bin/sh\n"
                           "real_dump='%1'\n"
                           "real_restore='%2'\n"
                           "file=\n"
                           "prev=\n"
                           "for a in \"$@\"; do [ \"$prev\" = --file ] && file=$a; prev=$a; done\n"
                           "%3\n")
                .arg(real.pgDump, real.pgRestore, body)
                .toUtf8());
    // Closed before anyone runs it: the text has to be on disk, and Linux refuses to execute a
    // file that is open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The libpq connection string of a database on the test cluster.
QString onCluster(const QString &dbname)
{
    // The values are not quoted, so the host and the database name must contain no blanks.
    return QStringLiteral("host=%1 dbname=%2 user=postgres")
        .arg(qEnvironmentVariable("ZR_TEST_PGHOST"), dbname);
}

// Runs one statement on the cluster's maintenance database.
bool onServer(const QString &sql)
{
    // A new name for each call, since addDatabase() with a name in use would replace that
    // connection.
    const QString name = QStringLiteral("maint-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The connection object and its query live in this inner block. They must be gone before
        // removeDatabase() below, which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(onCluster(QStringLiteral("postgres")));
        if (db.open()) {
            QSqlQuery q(db);
            // Runs outside a transaction, which PostgreSQL requires for creating and dropping a
            // database.
            ok = q.exec(sql);
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// An empty database on the cluster, dropped again when this goes.
struct FreshDatabase
{
    // The Id128 form is 32 hex digits without dashes or braces, so the name needs no quotes in
    // SQL. With its prefix it has 43 characters, below PostgreSQL's limit of 63.
    QString name = QStringLiteral("zr_restore_") + QUuid::createUuid().toString(QUuid::Id128);
    // Uses name, so it must stay declared after it: members are initialised in the order of their
    // declaration.
    bool made = onServer(QStringLiteral("create database %1").arg(name));
    ~FreshDatabase()
    {
        // The force option ends sessions still connected to the database, which would otherwise
        // make the drop fail.
        if (made)
            onServer(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    }
};

// Every row of the babies, visits and operators, as text.
QStringList rows(Connection &c)
{
    // Two results are equal when the tables hold the same values in the same sorted order. Null
    // and empty text both become an empty field, so this comparison does not tell them apart.
    QStringList out;
    for (const QString &sql : {QStringLiteral("select * from BBInfor order by BBCode"),
                               QStringLiteral("select * from CpFx order by BBCode, Bday"),
                               QStringLiteral("select * from TUser order by FUserCode")}) {
        // On an error the whole result is the error text alone, so a comparison with good rows
        // fails and shows the reason.
        SqlStatement st(c, sql);
        if (!st.exec())
            return {st.error()};
        // The statement heads its rows, which keeps the tables apart even when one of them is
        // empty.
        out << sql;
        while (st.next()) {
            QStringList fields;
            for (int i = 0; i < st.query().record().count(); ++i)
                fields << st.value(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

// pg_restore runs with the arguments; its exit code (-1 when it did not run).
int pgRestore(const QStringList &arguments, QString *said = nullptr)
{
    QProcess p;
    p.start(BackupLogic::ServerTools::find().pgRestore, arguments);
    // A minute at most. A program that cannot start, is still running then, or crashes gives -1,
    // which no caller takes for success.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    // Filled only after a normal end; with -1 the caller's text stays as it was.
    if (said)
        *said = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
}
} // namespace

class TestServerBackup : public QObject
{
    Q_OBJECT
private slots:
    void toolsOfTheNewestVersion();
    void failedDumpKeepsEarlierBackup_data();
    void failedDumpKeepsEarlierBackup();
    void dumpRestoresIntoAFreshDatabase();
    void badPathIsReported_data();
    void badPathIsReported();
    void earlierBackupReplacedOnlyAfterTheCheck();
    void fullDiskIsSaidAsSuch();
    void cancelKeepsEarlierBackup_data();
    void cancelKeepsEarlierBackup();
};

// Builds folders laid out as version/bin and changes them step by step, asking find() again after
// each step.
void TestServerBackup::toolsOfTheNewestVersion()
{
    // Versions compare as numbers: 16 is newer than 9.6. Both programs come
    // from one version: one without pg_restore is passed over.
    QTemporaryDir root;
    for (const char *v : {"9.6", "13", "16"}) {
        const QString bin = root.filePath(QStringLiteral("%1/bin").arg(QLatin1String(v)));
        QVERIFY(QDir().mkpath(bin));
        for (const char *tool : {"pg_dump", "pg_restore"}) {
            // Leaves version 16 with pg_dump alone, so the search has to fall back to 13 for both
            // programs.
            if (QByteArray(v) == "16" && QByteArray(tool) == "pg_restore")
                continue;
            // A script that does nothing is enough, because this case compares paths and runs none
            // of the tools itself.
            writeFile(bin + QLatin1Char('/') + QLatin1String(tool), "#!/bin/sh\n");
            QFile::setPermissions(bin + QLatin1Char('/') + QLatin1String(tool),
                                  QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("17/bin")))); // no programs in it
    // 17 is empty and 16 is half there, which leaves 13 as the newest complete pair. Compared as
    // text, 9.6 would come out above it.
    const BackupLogic::ServerTools older = BackupLogic::ServerTools::find(root.path());
    QCOMPARE(older.pgDump, root.filePath(QStringLiteral("13/bin/pg_dump")));
    QCOMPARE(older.pgRestore, root.filePath(QStringLiteral("13/bin/pg_restore")));
    // QFile::copy keeps the permissions, so the copy can be executed and version 16 becomes
    // complete.
    QVERIFY(QFile::copy(root.filePath(QStringLiteral("13/bin/pg_restore")),
                        root.filePath(QStringLiteral("16/bin/pg_restore"))));
    const BackupLogic::ServerTools t = BackupLogic::ServerTools::find(root.path());
    QCOMPARE(t.pgDump, root.filePath(QStringLiteral("16/bin/pg_dump")));
    QCOMPARE(t.pgRestore, root.filePath(QStringLiteral("16/bin/pg_restore")));

    // Without that layout, the programs on PATH; without those, none.
    QTemporaryDir path;
    const QByteArray savedPath = qgetenv("PATH");
    // The folder is still empty here, so the first search finds nothing on PATH either.
    qputenv("PATH", QFile::encodeName(path.path()));
    const BackupLogic::ServerTools none =
        BackupLogic::ServerTools::find(path.filePath(QStringLiteral("absent")));
    writeFile(path.filePath(QStringLiteral("pg_dump")), "#!/bin/sh\n");
    QFile::setPermissions(path.filePath(QStringLiteral("pg_dump")), QFile::ReadOwner | QFile::ExeOwner);
    const BackupLogic::ServerTools onPath =
        BackupLogic::ServerTools::find(path.filePath(QStringLiteral("absent")));
    // Put back before the checks: a failed check returns at once, and the later cases would then
    // run with the changed PATH.
    qputenv("PATH", savedPath);
    QVERIFY(none.pgDump.isEmpty());
    QVERIFY(none.pgRestore.isEmpty());
    QCOMPARE(onPath.pgDump, path.filePath(QStringLiteral("pg_dump")));
    // On PATH each program is looked up by itself: pg_dump is found while pg_restore stays empty.
    // In a version folder such a half pair is passed over.
    QVERIFY(onPath.pgRestore.isEmpty());
}

// Each row breaks the backup at a different point. The column alone tells whether the text
// replaces the general path message or follows it.
void TestServerBackup::failedDumpKeepsEarlierBackup_data()
{
    QTest::addColumn<QString>("dump");    // the stand-in pg_dump's script; "" for none
    QTest::addColumn<QString>("restore"); // the stand-in pg_restore's; "" for the real one
    QTest::addColumn<QString>("extra");   // added to the connection string
    QTest::addColumn<bool>("server");     // needs the PostgreSQL server
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("alone"); // said on its own, not after the path message

    const QString realDump = QStringLiteral("exec \"$real_dump\" \"$@\"");
    QTest::newRow("no pg_dump") << QString() << QString() << QString() << false
                                << QStringLiteral("找不到 pg_dump 程序") << true;
    // The word none is a marker for an empty path, since an empty text already means the real
    // program.
    QTest::newRow("no pg_restore") << realDump << QStringLiteral("none") << QString() << false
                                   << QStringLiteral("找不到 pg_restore 程序") << true;
    QTest::newRow("a password in the connection string")
        << QStringLiteral("echo ran > \"$file\"; exit 0") << QString() << QStringLiteral(" password=secret")
        << false << QStringLiteral("请删去 password=…") << true;
    // Leaves half a file behind and fails, so the row also checks that the partial file is removed
    // and that Chinese text in the tool's output comes through.
    QTest::newRow("pg_dump fails")
        << QStringLiteral("printf 'PGDMP half' > \"$file\"\n"
                          "echo 'pg_dump: error: connection to server failed: 测试' >&2\nexit 1")
        << QString() << QString() << false
        << QStringLiteral("pg_dump 导出服务器数据库时失败（退出码 1）。pg_dump 的出错信息：\n"
                          "pg_dump: error: connection to server failed: 测试")
        << false;
    // This failure gets advice on what to install, added after the tool's own text.
    QTest::newRow("pg_dump older than the server")
        << QStringLiteral("echo 'pg_dump: error: aborting because of server version mismatch' >&2; exit 1")
        << QString() << QString() << false
        << QStringLiteral("server version mismatch\n请先安装 Debian 的 postgresql-client 软件包") << false;
    // With exec the shell becomes the sleep itself, so ending the started process ends the sleep
    // too and leaves no child behind.
    QTest::newRow("pg_dump never ends")
        << QStringLiteral("printf 'PGDMP' > \"$file\"; exec sleep 60") << QString() << QString() << false
        << QStringLiteral("秒内没有完成") << false;
    QTest::newRow("no archive") << QStringLiteral("printf 'not a dump' > \"$file\"") << QString() << QString()
                                << false << QStringLiteral("pg_restore 检查备份文件时失败") << false;
    // Takes a real dump and keeps its first half, for example 50000 of 100000 bytes. The list
    // stands at the front and can still be read; the damage shows when the data is read through to
    // its end.
    QTest::newRow("cut short after its list")
        << QStringLiteral("\"$real_dump\" \"$@\" || exit 1\n"
                          "head -c $(($(wc -c < \"$file\") / 2)) \"$file\" > \"$file.half\"\n"
                          "cat \"$file.half\" > \"$file\"; rm \"$file.half\"")
        << QString() << QString() << true << QStringLiteral("end of file") << false;
    // The second --dbname overrides the first, so the result is a valid archive of the wrong
    // database. It fails for the tables it lacks, not for its format.
    QTest::newRow("another database")
        << QStringLiteral("exec \"$real_dump\" \"$@\" --dbname '%1'")
               .arg(onCluster(QStringLiteral("postgres")))
        << QString() << QString() << true
        << QStringLiteral("备份文件中没有本程序的数据表 BBInfor, TUser, CpFx") << false;
}

void TestServerBackup::failedDumpKeepsEarlierBackup()
{
    QFETCH(QString, dump);
    QFETCH(QString, restore);
    QFETCH(QString, extra);
    QFETCH(bool, server);
    QFETCH(QString, says);
    QFETCH(bool, alone);
    // Short for the program that never ends, the usual time for the others.
    const int timeoutMs = dump.contains(QLatin1String("sleep")) ? 500 : BackupLogic::kServerTimeoutMs;
    if (server && !TestDb::postgres())
        QSKIP("dumps a real database: runs in the PostgreSQL variant");
    const BackupLogic::ServerTools real = BackupLogic::ServerTools::find();
    QVERIFY2(!real.pgDump.isEmpty() && !real.pgRestore.isEmpty(),
             "pg_dump and pg_restore (postgresql-client)");

    QTemporaryDir tools;
    BackupLogic::ServerTools t;
    // An empty script leaves the path empty, which is how a program that was not found is given to
    // the logic.
    if (!dump.isEmpty())
        t.pgDump = standIn(tools.path(), QStringLiteral("pg_dump"), dump);
    // Three cases: empty text takes the real program, none takes no program, and other text
    // becomes a script.
    t.pgRestore = restore.isEmpty() ? real.pgRestore
                  : restore == QLatin1String("none")
                      ? QString()
                      : standIn(tools.path(), QStringLiteral("pg_restore"), restore);
    QTemporaryDir out;
    // Chinese characters and a blank in the name check that the path reaches the tools in one
    // piece.
    const QString dest = out.filePath(QStringLiteral("备份 b.dump"));
    writeFile(dest, kEarlier);

    QElapsedTimer clock;
    clock.start();
    if (TestDb::postgres()) {
        // The operator's view: one warning, the tools' text after the path
        // message, and the connection working on.
        TestDb db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        if (!extra.isEmpty())
            db.connection().setPostgres(db.conninfo() + extra);
        BackupLogic logic(db.connection());
        logic.setServerTools(t);
        logic.setServerTimeout(timeoutMs);
        FakeMessages msgs;
        QVERIFY(!msgs.run([&](Outcome &said) { return logic.backup(said, dest); }));
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
        const QString text = msgs.last();
        QVERIFY2(text.contains(says), qPrintable(text));
        // Both sides must agree: a text said alone must not begin with the path message, and each
        // other text must.
        QCOMPARE(text.startsWith(kFailed + QLatin1Char('\n')), !alone);
        QVERIFY(db.connection().isOpen());
        // The operator's connection still answers a query after the failure, not merely reports
        // itself open.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from TUser")).toInt(), 1);
    } else {
        // The rows that come here do not need a server, so the host need not exist.
        const BackupLogic::CopyResult r =
            BackupLogic::dumpServer(QStringLiteral("host=/nonexistent dbname=x") + extra, dest, t, timeoutMs);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(says), qPrintable(r.error));
        QCOMPARE(r.ownMessage, alone);
        // None of these failures may be taken for a full disk.
        QVERIFY(!r.diskFull);
    }
    QVERIFY2(clock.elapsed() < 20000, "the time-out ended the program");
    QCOMPARE(TestDb::fileContents(dest), kEarlier);
    // Hidden files are listed too, so a temporary file left beside the backup would show.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("备份 b.dump")});
}

// Makes one dump and restores it twice: into an empty database, and over the original after
// changes. Both must give the rows noted at the start.
void TestServerBackup::dumpRestoresIntoAFreshDatabase()
{
    if (!TestDb::postgres())
        QSKIP("dumps a server's database: runs in the PostgreSQL variant");
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // Values that a careless export would damage: nulls, Chinese text, a leap day, and doubled
    // quotes that store 李 '小'花.
    QVERIFY(db.exec(
        QStringLiteral("insert into BBInfor(BBCode,BBSmallName,BBBigName,BBBirDay,Gender,Feed,FirPage) "
                       "values('A01','乐乐','王乐','2023-05-06 00:00:00','男','母乳','1'),"
                       "('A02',null,'李 ''小''花','2024-02-29 00:00:00','女',null,'0')")));
    QVERIFY(db.exec(QStringLiteral("insert into CpFx(BBCode,VistDate,Length,Weight,BMI,Memo,Bday) values"
                                   "('A01','2023-06-06 09:30:00',55.3,4.71,15.4,'第一次',31),"
                                   "('A01','2023-08-06 00:00:00',61.05,6.125,16.43,null,92),"
                                   "('A02','2024-03-01 00:00:00',49.9,3.3,13.25,'',1)")));
    QVERIFY(db.exec(QStringLiteral("insert into TUser(FUserCode,FUserName,FUserPassWd,FUserRight) "
                                   "values('A01','张医生','$argon2id$x','一般操作员')")));
    const QStringList before = rows(db.connection());
    // Three heading lines, two babies, three visits and the added operator make 9; the operator
    // already in the new database makes 10. A failed query would give a single line.
    QVERIFY(before.size() > 9);

    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("诊所 备份.dump"));
    FakeMessages msgs;
    // The connection is never closed for a server backup.
    const quint64 opens = db.connection().generation();
    bool openDuringBox = false;
    // Notes the state at the moment of the box, which the checks after the call could not see.
    msgs.afterBox = [&] { openDuringBox = db.connection().isOpen(); };
    QVERIFY(msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); }));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("数据备份完成！")});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Information);
    QVERIFY(openDuringBox);
    QCOMPARE(db.connection().generation(), opens);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("诊所 备份.dump")});
    QCOMPARE(pgRestore({QStringLiteral("--list"), dest}), 0);

    // Into a new empty database, as docs/windows.md says: the program opens it
    // (schema version and all) and finds what was saved.
    FreshDatabase fresh;
    QVERIFY(fresh.made);
    QString said;
    // Without --exit-on-error pg_restore goes on after a failed statement. With --no-owner the
    // objects belong to the user who restores.
    QCOMPARE(pgRestore({QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("-d"),
                        onCluster(fresh.name), dest},
                       &said),
             0);
    {
        // The inner block closes this connection before the database is dropped.
        Connection restored;
        restored.setPostgres(onCluster(fresh.name));
        QVERIFY2(restored.open(), qPrintable(restored.lastError()));
        QCOMPARE(rows(restored), before);
        // The ID sequences came along: a new baby takes a new ID.
        SqlStatement add(restored,
                         QStringLiteral("insert into BBInfor(BBCode,BBBigName) values('A03','新宝宝')"));
        // The rows were compared before this insert, so the extra baby does not disturb the
        // comparison.
        QVERIFY2(add.exec(), qPrintable(add.error()));
    }

    // Over the database itself after changes, as docs/windows.md says: what was
    // saved at the backup comes back.
    QVERIFY(db.exec(QStringLiteral("delete from CpFx where BBCode='A02'")));
    QVERIFY(db.exec(QStringLiteral("update BBInfor set BBBigName='改名' where BBCode='A01'")));
    // Closed first, so that this session holds nothing the dropping of the tables would have to
    // wait for.
    db.connection().close();
    // Here the tables exist already: --clean drops them before they are made again, and
    // --if-exists keeps an absent object from being an error.
    QCOMPARE(
        pgRestore({QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                   QStringLiteral("--exit-on-error"), QStringLiteral("-d"), db.conninfo(), dest},
                  &said),
        0);
    QVERIFY2(db.connection().open(), qPrintable(db.connection().lastError()));
    QCOMPARE(rows(db.connection()), before);
}

// Three ways for a path to be unusable: its folder is absent, it names a folder, or a plain file
// stands where a folder should be.
void TestServerBackup::badPathIsReported_data()
{
    QTest::addColumn<QString>("path"); // relative to a fresh folder; "." for the folder itself
    QTest::newRow("a folder that does not exist") << "no/such/folder/b.dump";
    QTest::newRow("the folder itself") << ".";
    QTest::newRow("a file as the folder") << "file/b.dump";
}

void TestServerBackup::badPathIsReported()
{
    if (!TestDb::postgres())
        QSKIP("the server's backup: runs in the PostgreSQL variant");
    QFETCH(QString, path);
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QTemporaryDir out;
    // Serves the row that uses a file as a folder, and is the one entry that may be in the folder
    // afterwards.
    writeFile(out.filePath(QStringLiteral("file")), kEarlier);
    const QString dest = path == QLatin1String(".") ? out.path() : out.filePath(path);
    FakeMessages msgs;
    QVERIFY(!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); }));
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
    QVERIFY2(msgs.last().startsWith(kFailed + QLatin1Char('\n')), qPrintable(msgs.last()));
    // Nothing written anywhere, beside the folder either.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("file")});
    QCOMPARE(TestDb::fileContents(out.filePath(QStringLiteral("file"))), kEarlier);
    // When the destination is the folder itself, a temporary name made by adding to the path would
    // land beside the folder, not in it. So the parent is searched for the folder's name followed
    // by a dot.
    const QString parent = QFileInfo(out.path()).absolutePath();
    QCOMPARE(QDir(parent).entryList({QFileInfo(out.path()).fileName() + QStringLiteral(".*")}),
             QStringList());
    QVERIFY(db.connection().isOpen());
}

void TestServerBackup::earlierBackupReplacedOnlyAfterTheCheck()
{
    if (!TestDb::postgres())
        QSKIP("dumps a server's database: runs in the PostgreSQL variant");
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("b.dump"));
    writeFile(dest, kEarlier);
    // pg_restore notes what the destination holds each time it is run.
    QTemporaryDir tools;
    const QString seen = tools.filePath(QStringLiteral("seen"));
    BackupLogic::ServerTools t = BackupLogic::ServerTools::find();
    // Each run first appends the destination's present contents to the notes and then hands over
    // to the real program, so the check itself goes on as usual.
    t.pgRestore = standIn(
        tools.path(), QStringLiteral("pg_restore"),
        QStringLiteral("cat '%1' >> '%2'; echo >> '%2'\nexec \"$real_restore\" \"$@\"").arg(dest, seen));
    BackupLogic logic(db.connection());
    logic.setServerTools(t);
    FakeMessages msgs;
    QVERIFY(msgs.run([&](Outcome &said) { return logic.backup(said, dest); }));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("数据备份完成！")});
    QCOMPARE(TestDb::fileContents(seen), kEarlier + "\n" + kEarlier + "\n"); // the list, then the whole read
    // The start of an archive in pg_dump's custom format: by now the earlier text has been
    // replaced.
    QVERIFY(TestDb::fileContents(dest).startsWith("PGDMP"));
    QCOMPARE(pgRestore({QStringLiteral("--list"), dest}), 0);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("b.dump")});
}

void TestServerBackup::fullDiskIsSaidAsSuch()
{
    if (!TestDb::postgres())
        QSKIP("dumps a server's database: runs in the PostgreSQL variant");
    // A small file system of its own that the dump (the reference tables
    // alone are larger) cannot fit on.
    QTemporaryDir mountPoint;
    // A result other than 0 covers both a refused mount and a mount program that cannot be
    // started; either way the case is skipped.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint.path()}) != 0)
        QSKIP("mounting a small file system needs root");
    // Declared after the temporary folder and so destroyed before it: the file system is unmounted
    // before the folder is removed, also after a failed check.
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint.path()};
    const QString dest = mountPoint.path() + QStringLiteral("/b.dump");
    // The earlier backup is a few bytes long and fits; the dump that follows is what fills the
    // space.
    writeFile(dest, kEarlier);
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    FakeMessages msgs;
    QVERIFY(!msgs.run([&](Outcome &said) { return BackupLogic(db.connection()).backup(said, dest); }));
    QCOMPARE(msgs.shown.size(), 1);
    // The cause is named in plain words, and the text from pg_dump still follows it.
    QVERIFY2(msgs.last().contains(QStringLiteral("磁盘已满")), qPrintable(msgs.last()));
    QVERIFY2(msgs.last().contains(QStringLiteral("pg_dump 的出错信息")), qPrintable(msgs.last()));
    QCOMPARE(TestDb::fileContents(dest), kEarlier);
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("b.dump")});
    QVERIFY(db.connection().isOpen());
}

void TestServerBackup::cancelKeepsEarlierBackup_data()
{
    // The stand-ins' scripts ("" for the real program); MARK is a file they
    // create at the point where the cancel comes.
    QTest::addColumn<QString>("dump");
    QTest::addColumn<QString>("restore");
    QTest::addColumn<bool>("server"); // needs the PostgreSQL server

    // The script would make the mark if it ran. The cancel comes at the first question, so the
    // mark must stay absent.
    QTest::newRow("before pg_dump starts")
        << QStringLiteral("touch 'MARK'; printf PGDMP > \"$file\"") << QString() << false;
    // Marks first and then sleeps, so the cancel meets a program that is certainly running.
    QTest::newRow("while pg_dump runs")
        << QStringLiteral("printf PGDMP > \"$file\"; touch 'MARK'; exec sleep 60") << QString() << false;
    // pg_restore is run twice. Only the run that reads the whole dump writes to /dev/null, so the
    // listing goes straight to the real program and the sleep falls in the second run.
    QTest::newRow("while pg_restore reads the dump")
        << QString()
        << QStringLiteral("[ \"$file\" = /dev/null ] && touch 'MARK' && exec sleep 60\n"
                          "exec \"$real_restore\" \"$@\"")
        << true;
    // The real check has succeeded before the mark is made, so this cancel comes when only the
    // replacement of the earlier file is left.
    QTest::newRow("after the check")
        << QString()
        << QStringLiteral(
               "\"$real_restore\" \"$@\" || exit 1\n[ \"$file\" = /dev/null ] && touch 'MARK'\nexit 0")
        << true;
}

void TestServerBackup::cancelKeepsEarlierBackup()
{
    QFETCH(QString, dump);
    QFETCH(QString, restore);
    QFETCH(bool, server);
    if (server && !TestDb::postgres())
        QSKIP("dumps a real database: runs in the PostgreSQL variant");
    const BackupLogic::ServerTools real = BackupLogic::ServerTools::find();
    QVERIFY2(!real.pgDump.isEmpty() && !real.pgRestore.isEmpty(),
             "pg_dump and pg_restore (postgresql-client)");
    QTemporaryDir tools;
    // Kept in the tools' folder, so that it does not appear in the listing of the backup folder.
    const QString mark = tools.filePath(QStringLiteral("mark"));
    BackupLogic::ServerTools t = real;
    // replace() changes the text in place but touches only MARK, so the later search for touch and
    // sleep still works on it.
    if (!dump.isEmpty())
        t.pgDump =
            standIn(tools.path(), QStringLiteral("pg_dump"), dump.replace(QLatin1String("MARK"), mark));
    if (!restore.isEmpty())
        t.pgRestore =
            standIn(tools.path(), QStringLiteral("pg_restore"), restore.replace(QLatin1String("MARK"), mark));
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("备份 b.dump"));
    writeFile(dest, kEarlier);

    // The first case stops at the first ask, the others once the mark is made.
    const bool atOnce = dump.contains(QLatin1String("touch")) && !dump.contains(QLatin1String("sleep"));
    int asked = 0;
    bool known = false;
    const Progress progress([&](qint64 done, qint64 total) {
        ++asked;
        known = known || done != 0 || total != 0; // how far pg_dump has come is unknown
        // False asks for the cancel. From the second row on, that happens once the script has made
        // its mark.
        return !(atOnce || QFile::exists(mark));
    });
    QElapsedTimer clock;
    clock.start();
    if (TestDb::postgres()) {
        TestDb db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        BackupLogic logic(db.connection());
        logic.setServerTools(t);
        FakeMessages msgs;
        QVERIFY(!msgs.run([&](Outcome &said) { return logic.backup(said, dest, progress); }));
        // A cancel is the operator's own wish, so the call returns false without any box.
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(db.connection().isOpen());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from TUser")).toInt(), 1);
    } else {
        const BackupLogic::CopyResult r = BackupLogic::dumpServer(
            QStringLiteral("host=/nonexistent dbname=x"), dest, t, BackupLogic::kServerTimeoutMs, progress);
        // Three separate signs: cancelled is set, ok() is false, and the error text is empty,
        // which sets a cancel apart from a failure.
        QVERIFY(r.cancelled);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    }
    QVERIFY2(clock.elapsed() < 20000, "the running program was not ended");
    // Without a question there could be no cancel, and the checks on the kept file would prove
    // nothing.
    QVERIFY(asked > 0);
    QVERIFY(!known);
    if (atOnce)
        QVERIFY2(!QFile::exists(mark), "pg_dump ran after the cancel");
    else
        QVERIFY(QFile::exists(mark));
    QCOMPARE(TestDb::fileContents(dest), kEarlier);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("备份 b.dump")});
}

// The cases need processes and databases but no window, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
