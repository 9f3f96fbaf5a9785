// A database of version 1, as the previous release made it, brought up to
// the current version: the data as it was, the new tables filled from the
// bundled reference data, all or nothing, once. On SQLite through the
// program's own open (with the copy of the file kept beside it); on
// PostgreSQL as ziriru-setup --upgrade does it for the tables' owner.
#include "core/appdir.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/referencedata.h"
#include "db/schema.h"
#include "support/childprocess.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void upgradesVersion1Database();
    void failureInTheMiddleChangesNothing_data();
    void failureInTheMiddleChangesNothing();
    void secondOpenDoesNothing();
    void earlierBackupIsKept();
    void noUpgradeWithoutTheCopy();
    void upgradeProblemsNameTheirCause_data();
    void upgradeProblemsNameTheirCause();
};

namespace {
const QStringList kNewMeasures{QStringLiteral("wfl"), QStringLiteral("wfh"), QStringLiteral("hc")};

// A version-1 database with two babies, an operator and three visits: a file
// in a folder of its own, or a database of its own on the test cluster.
class OldDatabase
{
public:
    explicit OldDatabase(const QString &fileName = QStringLiteral("ZIRiru.mdb"))
        : m_name(QStringLiteral("zr_upgrade_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        if (TestDb::postgres()) {
            if (!TestDb::onServer(QStringLiteral("create database %1").arg(m_name), &m_error))
                return;
            m_server = true;
        }
        m_path = m_dir.filePath(fileName);
        QSqlDatabase db = open();
        if (!db.isOpen())
            return;
        // In one transaction, as ziriru-setup made it (and fast).
        db.transaction();
        QSqlQuery q(db);
        for (const QString &s : Schema::statements(TestDb::postgres(), 1))
            if (!q.exec(s)) {
                m_error = s + QStringLiteral(": ") + q.lastError().text();
                return;
            }
        if (!ReferenceData::insertRows(db, ReferenceData::bundledCsv(), &m_error,
                                       {QStringLiteral("len"), QStringLiteral("wei"), QStringLiteral("bmi")}))
            return;
        const char *rows[] = {"insert into TUser (FUserCode,FUserName,FUserPassWd,FUserRight,FZddl,FJzmm) "
                              "values ('Admin','管理员','','系统管理员',0,0)",
                              "insert into BBInfor (BBCode,BBBigName,BBBirDay,Gender,FirPage) "
                              "values ('A01','张小明','2023-01-02 00:00:00','男','是')",
                              "insert into BBInfor (BBCode,BBBigName,BBBirDay,Gender) values "
                              "('A02','李小红','2022-05-06 00:00:00','女')",
                              "insert into CpFx (BBCode,VistDate,Length,Weight,BMI,Memo,Bday) "
                              "values ('A01','2023-01-02 09:00:00',50.5,3.3,12.94,'出生',0)",
                              "insert into CpFx (BBCode,VistDate,Length,Weight,BMI,Bday) "
                              "values ('A01','2025-01-03 09:00:00',87.25,12.1,15.89,732)",
                              "insert into CpFx (BBCode,VistDate,Length,Weight,BMI,Bday) "
                              "values ('A02','2022-08-06 10:30:00',61.0,6.05,16.26,92)"};
        for (const char *r : rows)
            if (!q.exec(QString::fromUtf8(r))) {
                m_error = q.lastError().text();
                return;
            }
        q.finish();
        m_ok = db.commit();
    }
    ~OldDatabase()
    {
        close();
        QString e;
        if (m_server)
            TestDb::onServer(QStringLiteral("drop database if exists %1 with (force)").arg(m_name), &e);
    }

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    QString backup() const { return m_path + QStringLiteral(".v1-backup"); }
    // As the program names the database in its messages.
    QString where() const
    {
        Connection c;
        point(c);
        return c.location();
    }

    // The program's open on SQLite; ziriru-setup --upgrade's on PostgreSQL.
    bool upgrade(QString *message)
    {
        close();
        if (!m_server) {
            Connection c;
            point(c);
            const bool opened = c.open();
            *message = c.lastError();
            return opened;
        }
        QSqlDatabase db = open();
        const Schema::VersionCheck check = Schema::checkVersion(db, where(), message, true);
        close();
        return check == Schema::VersionCheck::Current || check == Schema::VersionCheck::Upgraded;
    }

    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(open());
        const QVariant v = q.exec(sql) && q.next() ? q.value(0) : QVariant();
        if (q.lastError().isValid())
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return v;
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(open());
        return q.exec(sql);
    }

    int version()
    {
        return scalar(m_server ? QStringLiteral("select Version from SchemaVersion")
                               : QStringLiteral("pragma user_version"))
            .toInt();
    }

    // Every row of a table, every column, in one order.
    QStringList rows(const QString &table, const QStringList &columns = {})
    {
        QSqlQuery q(open());
        const QString list = columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1Char(','));
        if (!q.exec(QStringLiteral("select %1 from %2").arg(list, table))) {
            qWarning("%s: %s", qPrintable(table), qPrintable(q.lastError().text()));
            return {QStringLiteral("unreadable")};
        }
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }

    // The tables and their columns, and every row of every table.
    QStringList everything()
    {
        QStringList out;
        const QString tables =
            m_server
                ? QStringLiteral("select table_name || ':' || string_agg(column_name || ' ' || data_type, "
                                 "',' order by ordinal_position) from information_schema.columns where "
                                 "table_schema = current_schema() group by table_name order by table_name")
                : QStringLiteral("select name || ':' || coalesce(sql, '') from sqlite_master order by name");
        QSqlQuery q(open());
        if (!q.exec(tables))
            return {q.lastError().text()};
        QStringList names;
        while (q.next()) {
            out << q.value(0).toString();
            names << q.value(0).toString().section(QLatin1Char(':'), 0, 0);
        }
        q.finish();
        for (const QString &t : std::as_const(names))
            if (!t.startsWith(QLatin1String("sqlite_")) && !t.contains(QLatin1Char('_')))
                out << t << rows(t);
        out << QStringLiteral("version %1").arg(version());
        return out;
    }

private:
    void point(Connection &c) const
    {
        if (m_server)
            c.setPostgres(TestDb::serverConninfo(m_name));
        else
            c.setConnectionString(Connection::connectionStringFor(m_path));
    }
    QSqlDatabase open()
    {
        const QString handle = QStringLiteral("old-") + m_name;
        if (QSqlDatabase::contains(handle)) {
            QSqlDatabase db = QSqlDatabase::database(handle);
            if (db.isOpen())
                return db;
        }
        QSqlDatabase db =
            QSqlDatabase::addDatabase(m_server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), handle);
        if (m_server)
            db.setConnectOptions(TestDb::serverConninfo(m_name));
        else
            db.setDatabaseName(m_path);
        if (!db.open())
            m_error = db.lastError().text();
        return db;
    }
    void close()
    {
        const QString handle = QStringLiteral("old-") + m_name;
        if (QSqlDatabase::contains(handle)) {
            QSqlDatabase::database(handle, false).close();
            QSqlDatabase::removeDatabase(handle);
        }
    }

    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
    bool m_server = false;
    bool m_ok = false;
    QString m_error;
};

// The bundled reference rows of a measure and sex, as the table's rows read.
QStringList csvRows(const QByteArray &measure, const QByteArray &sex)
{
    QStringList out;
    for (const QByteArray &line : ReferenceData::bundledCsv().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(',');
        if (f.size() != 12 || f[0] != sex || f[1] != measure)
            continue;
        QStringList values{QString::number(f[2].toInt())};
        for (int i = 3; i < 12; ++i)
            values << QString::number(f[i].toDouble(), 'g', 17);
        out << values.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

const QStringList kVisitColumns{
    QStringLiteral("BBCode"), QStringLiteral("VistDate"), QStringLiteral("Length"), QStringLiteral("Weight"),
    QStringLiteral("BMI"),    QStringLiteral("Memo"),     QStringLiteral("Bday")};
} // namespace

void TestUpgrade::upgradesVersion1Database()
{
    OldDatabase old;
    QVERIFY2(old.ok(), qPrintable(old.error()));
    const QByteArray fileBefore = TestDb::fileContents(old.path());
    const QStringList visits = old.rows(QStringLiteral("CpFx"));
    QCOMPARE(visits.size(), 3);
    const QStringList babies = old.rows(QStringLiteral("BBInfor")), users = old.rows(QStringLiteral("TUser")),
                      boyLength = old.rows(QStringLiteral("BoyLen"));

    QString message;
    QVERIFY2(old.upgrade(&message), qPrintable(message));
    QCOMPARE(old.version(), 2);
    // The rows as they were, every column; the new columns empty.
    QCOMPARE(old.rows(QStringLiteral("CpFx"), kVisitColumns), visits);
    QCOMPARE(old.scalar("select count(*) from CpFx where HeadCirc is null and Position is null").toInt(), 3);
    QCOMPARE(old.rows(QStringLiteral("BBInfor")), babies);
    QCOMPARE(old.rows(QStringLiteral("TUser")), users);
    QCOMPARE(old.rows(QStringLiteral("BoyLen")), boyLength);
    // The new tables hold the bundled rows, keyed as the data is.
    const struct
    {
        const char *table, *measure, *sex, *key;
    } tables[] = {{"BoyWfl", "wfl", "1", "mm"}, {"GirWfl", "wfl", "2", "mm"}, {"BoyWfh", "wfh", "1", "mm"},
                  {"GirWfh", "wfh", "2", "mm"}, {"BoyHc", "hc", "1", "day"},  {"GirHc", "hc", "2", "day"}};
    for (const auto &t : tables) {
        const QStringList expected = csvRows(t.measure, t.sex);
        QVERIFY2(expected.size() > 500, t.table);
        QStringList stored;
        for (const QString &row : old.rows(
                 QLatin1String(t.table),
                 {QLatin1String(t.key), QStringLiteral("sd3neg"), QStringLiteral("sd2neg"),
                  QStringLiteral("sd0"), QStringLiteral("sd2"), QStringLiteral("sd3"), QStringLiteral("sd"),
                  QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("S")})) {
            QStringList values = row.split(QLatin1Char('|'));
            for (int i = 1; i < values.size(); ++i)
                values[i] = QString::number(values[i].toDouble(), 'g', 17);
            stored << values.join(QLatin1Char('|'));
        }
        stored.sort();
        QVERIFY2(stored == expected, t.table);
    }
    // The new columns take a visit's head circumference and position, and no other position.
    QVERIFY(old.exec("update CpFx set HeadCirc = 34.5, Position = '卧位' where Bday = 0"));
    QCOMPARE(old.scalar("select Position from CpFx where HeadCirc = 34.5").toString(),
             QStringLiteral("卧位"));
    QVERIFY(!old.exec("update CpFx set Position = '坐位' where Bday = 0"));
    if (!TestDb::postgres()) {
        QVERIFY(QFile::exists(old.backup()));
        QVERIFY(TestDb::fileContents(old.backup()) == fileBefore);
    }
}

// The n-th statement of the upgrade fails: of the two columns, the six
// tables, the loading of their rows and the new version.
void TestUpgrade::failureInTheMiddleChangesNothing_data()
{
    QTest::addColumn<int>("failing");
    QTest::newRow("the first column") << 1;
    QTest::newRow("the first table, after the columns") << 3;
    QTest::newRow("the rows, after the tables") << 9;
    QTest::newRow("the new version, after the rows") << 10;
}

void TestUpgrade::failureInTheMiddleChangesNothing()
{
    QFETCH(int, failing);
    OldDatabase old;
    QVERIFY2(old.ok(), qPrintable(old.error()));
    const QByteArray fileBefore = TestDb::fileContents(old.path());
    const QStringList before = old.everything();

    Schema::failUpgradeStatement(failing);
    QString message;
    const bool upgraded = old.upgrade(&message);
    Schema::failUpgradeStatement(0);
    QVERIFY(!upgraded);
    QVERIFY2(message.contains(old.where()) && message.contains(QStringLiteral("从版本 1 升级到 2")) &&
                 message.contains(QStringLiteral("ZrUpgradeFailsHere"), Qt::CaseInsensitive) &&
                 message.contains(QStringLiteral("仍是版本 1")),
             qPrintable(message));
    QCOMPARE(old.everything(), before);
    if (!TestDb::postgres()) {
        QVERIFY(TestDb::fileContents(old.path()) == fileBefore);
        QVERIFY(TestDb::fileContents(old.backup()) == fileBefore);
    }

    // Without the failure the next open upgrades, keeping the copy made before.
    QVERIFY2(old.upgrade(&message), qPrintable(message));
    QCOMPARE(old.version(), 2);
    QVERIFY(old.scalar("select count(*) from GirHc").toInt() > 1800);
    if (!TestDb::postgres())
        QVERIFY(TestDb::fileContents(old.backup()) == fileBefore);
}

void TestUpgrade::secondOpenDoesNothing()
{
    OldDatabase old;
    QVERIFY2(old.ok(), qPrintable(old.error()));
    QString message;
    QVERIFY2(old.upgrade(&message), qPrintable(message));
    const QStringList upgraded = old.everything();
    const QByteArray file = TestDb::fileContents(old.path());
    QFile::remove(old.backup());

    QVERIFY2(old.upgrade(&message), qPrintable(message));
    QCOMPARE(old.everything(), upgraded);
    if (!TestDb::postgres()) {
        QVERIFY(TestDb::fileContents(old.path()) == file);
        QVERIFY(!QFile::exists(old.backup()));
    }
}

void TestUpgrade::earlierBackupIsKept()
{
    if (TestDb::postgres())
        QSKIP("about the copy of an SQLite file");
    OldDatabase old;
    QVERIFY2(old.ok(), qPrintable(old.error()));
    QFile earlier(old.backup());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier copy");
    earlier.close();
    QString message;
    QVERIFY2(old.upgrade(&message), qPrintable(message));
    QCOMPARE(old.version(), 2);
    QCOMPARE(TestDb::fileContents(old.backup()), QByteArray("an earlier copy"));
    QCOMPARE(QDir(QFileInfo(old.path()).absolutePath()).entryList(QDir::Files).size(), 2);
}

// A file whose name leaves room for SQLite's "-journal" but not for
// ".v1-backup" (a name ends at 255 bytes): no copy, no upgrade, and the
// program says why.
void TestUpgrade::noUpgradeWithoutTheCopy()
{
    if (TestDb::postgres())
        QSKIP("about the copy of an SQLite file");
    OldDatabase old(QString(247, QLatin1Char('z')));
    QVERIFY2(old.ok(), qPrintable(old.error()));
    const QByteArray fileBefore = TestDb::fileContents(old.path());
    Connection c;
    c.setConnectionString(Connection::connectionStringFor(old.path()));
    QVERIFY(!c.open());
    QVERIFY(c.versionProblem());
    QVERIFY2(c.lastError().contains(old.where()) &&
                 c.lastError().contains(QStringLiteral("升级前无法把它复制为")) &&
                 c.lastError().contains(QStringLiteral("仍是版本 1")),
             qPrintable(c.lastError()));
    QVERIFY(TestDb::fileContents(old.path()) == fileBefore);
    QCOMPARE(old.version(), 1);
    QCOMPARE(QDir(QFileInfo(old.path()).absolutePath()).entryList(QDir::Files).size(), 1);
}

namespace {
// A disk of its own with little room: a tmpfs mounted over a temporary
// folder (as root; mounted() is false elsewhere).
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Permissions do not bind root: what must meet them runs as nobody.
bool becomeNobody()
{
    return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
}

// What the program says at start-up for the file at folder/ZIRiru.mdb, and
// whether it goes on to the login.
QString programSays(const QString &folder, bool *goesOn)
{
    AppDir::setOverride(folder);
    QString text;
    {
        Database data;
        text = data.openAtStartup();
        *goesOn = !data.endsProgram();
    }
    AppDir::setOverride(QString());
    return text;
}

// ziriru-setup --upgrade on the file: its exit code and what it printed.
QPair<int, QString> setupSays(const QString &path, bool asNobody)
{
    QProcess p;
    const QStringList args{path, QStringLiteral("--upgrade")};
    if (asNobody && ::geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                       QStringLiteral("--"), QStringLiteral(ZR_SETUP_EXE)} +
                                               args);
    else
        p.start(QStringLiteral(ZR_SETUP_EXE), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("ziriru-setup did not end")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// The text names the cause in its first line, the file, the versions, and
// (for an upgrade that did not happen) that nothing changed.
QString judge(const QString &text, const QString &path, const QString &lead, const QString &versions,
              bool unchanged)
{
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    if (!first.contains(QDir::toNativeSeparators(path)) || !first.contains(lead))
        return QStringLiteral("first line: ") + text;
    if (!text.contains(versions))
        return QStringLiteral("no versions (%1): ").arg(versions) + text;
    if (unchanged != text.contains(QStringLiteral("没有改动")))
        return QStringLiteral("unchanged said wrongly: ") + text;
    for (const char *blame : {"已损坏", "不是本程序的数据库", "Unknown error"})
        if (text.contains(QString::fromUtf8(blame)))
            return QStringLiteral("blames something else: ") + text;
    return QString();
}
} // namespace

// A version-1 file that cannot be upgraded: the cause comes first (no room
// on the disk for the copy or for the upgrade itself, a folder that cannot
// be written, a version this program does not know), with the file, the
// versions and what is unchanged; the program offers no login, ziriru-setup
// says the same and fails. The file is left as it was.
void TestUpgrade::upgradeProblemsNameTheirCause_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("versions");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("no room for the copy") << "copy room"
                                          << "磁盘空间不足"
                                          << "仍是版本 1" << true;
    QTest::newRow("no room for the upgrade") << "upgrade room"
                                             << "磁盘空间不足"
                                             << "仍是版本 1" << true;
    QTest::newRow("read-only folder") << "read-only"
                                      << "不可写入"
                                      << "仍是版本 1" << true;
    QTest::newRow("newer version") << "newer"
                                   << "版本与本程序不符"
                                   << "结构版本是 7" << false;
}

void TestUpgrade::upgradeProblemsNameTheirCause()
{
    if (TestDb::postgres())
        QSKIP("about an SQLite file and its disk");
    QFETCH(QString, kind);
    QFETCH(QString, lead);
    QFETCH(QString, versions);
    QFETCH(bool, unchanged);
    OldDatabase old;
    QVERIFY2(old.ok(), qPrintable(old.error()));
    if (kind == QLatin1String("newer"))
        QVERIFY(old.exec(QStringLiteral("pragma user_version = 7")));
    const QByteArray contents = TestDb::fileContents(old.path());
    const qint64 size = contents.size();

    // Where the file lies for the run: a small disk of its own for the rows
    // about room, else a folder of its own.
    std::unique_ptr<SmallDisk> disk;
    QTemporaryDir plain;
    QString folder = plain.path();
    if (kind.endsWith(QLatin1String("room"))) {
        // Room for the file and a little more; for the second row also for
        // its copy, but not for the new tables.
        disk = std::make_unique<SmallDisk>(kind == QLatin1String("copy room") ? size + 64 * 1024
                                                                              : 2 * size + 256 * 1024);
        if (!disk->mounted())
            QSKIP("a small disk of its own needs root (mount -t tmpfs)");
        folder = disk->path();
    }
    const QString path = QDir(folder).filePath(QStringLiteral("ZIRiru.mdb"));
    QVERIFY(QFile::copy(old.path(), path));
    const bool asNobody = kind == QLatin1String("read-only");
    if (asNobody) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    const QString program = runInChild([&]() -> QString {
        if (asNobody && !becomeNobody())
            return QStringLiteral("cannot become nobody");
        bool goesOn = true;
        const QString text = programSays(folder, &goesOn);
        if (goesOn)
            return QStringLiteral("the login would be offered after: ") + text;
        return judge(text, path, lead, versions, unchanged);
    });
    QVERIFY2(program.isEmpty(), qPrintable(QStringLiteral("program: ") + program));
    const auto [code, printed] = setupSays(path, asNobody);
    QCOMPARE(code, 1);
    const QString setup = judge(printed.trimmed(), path, lead, versions, unchanged);
    QVERIFY2(setup.isEmpty(), qPrintable(QStringLiteral("ziriru-setup: ") + setup));

    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(TestDb::fileContents(path) == contents);
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
