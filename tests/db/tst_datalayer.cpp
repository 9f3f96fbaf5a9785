// Start-up connection (the SQLite file) and the statement layer on both
// engines.
#include "core/appdir.h"
#include "db/babystore.h"
#include "db/database.h"
#include "db/operatorstore.h"
#include "db/sqlstatement.h"
#include "support/childprocess.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestDataLayer : public QObject
{
    Q_OBJECT
private slots:
    void missingDatabaseShowsOneErrorAndCreatesNothing();
    void notADatabaseFailsAtStartUp();
    void brokenDatabaseIsExplained_data();
    void brokenDatabaseIsExplained();
    void legacyAccessFileIsExplained_data();
    void legacyAccessFileIsExplained();
    void readOnlyDatabaseIsSaidAtStartUp_data();
    void readOnlyDatabaseIsSaidAtStartUp();
    void folderNamesAreUsedUnchanged_data();
    void folderNamesAreUsedUnchanged();
    void namedParameters();
    void halfACharacterIsNeverStored();
    void sameTextReadInsideItsOwnLoop();
    void statementsArePreparedOnce();
    void codeLookupIgnoresCase();
    void mostRecentLoginSortsNeverLast_data();
    void mostRecentLoginSortsNeverLast();
    void maxOverTextUsesTextOrder();
    void nullReadsAsEmptyOrZero();
    void datesRoundTrip();
    void dateDisplay_data();
    void dateDisplay();
    void rekeyedVisitsTakeTheirNewDays();
    void reopenAfterClose();
    void transactionRollsBack();
};

void TestDataLayer::missingDatabaseShowsOneErrorAndCreatesNothing()
{
    if (TestDb::postgres())
        QSKIP("about the SQLite file next to the program, which a server database has not");
    QTemporaryDir dir;
    AppDir::setOverride(dir.path());
    {
        Database data;
        QVERIFY(!data.openAtStartup().isEmpty());
        QCOMPARE(data.connection.connectionString(),
                 QStringLiteral("data source=") + dir.path() + QStringLiteral("/ZIRiru.mdb"));

        // The first query after start-up fails with the engine's error as well.
        SqlStatement q(data.connection, QStringLiteral("select * from TUser where FUserCode=:code"));
        q.bind(QStringLiteral("code"), QStringLiteral("Admin"));
        QVERIFY(!q.exec());
        QVERIFY(!q.error().isEmpty());
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ZIRiru.mdb"))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    AppDir::setOverride(QString());
}

void TestDataLayer::notADatabaseFailsAtStartUp()
{
    if (TestDb::postgres())
        QSKIP("about the SQLite file next to the program, which a server database has not");
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("ZIRiru.mdb")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    AppDir::setOverride(dir.path());
    {
        Database data;
        QVERIFY(!data.openAtStartup().isEmpty());
    }
    QCOMPARE(QFileInfo(f.fileName()).size(), qint64(4096));
    AppDir::setOverride(QString());
}

namespace {
// What the start-up error box says for the file at dir/ZIRiru.mdb.
QString startUp(const QString &dir)
{
    AppDir::setOverride(dir);
    QString problem;
    {
        Database data;
        problem = data.openAtStartup();
    }
    AppDir::setOverride(QString());
    return problem;
}

void writeBytes(const QString &path, const QByteArray &bytes, qint64 at = 0)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}
} // namespace

void TestDataLayer::brokenDatabaseIsExplained_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("lead");   // what the box begins with, after the file's name
    QTest::addColumn<QString>("advice"); // what it asks the operator to do
    QTest::addColumn<QString>("engine"); // the engine's text kept after it
    QTest::newRow("missing") << "missing"
                             << "找不到数据库文件"
                             << "ziriru-setup"
                             << "unable to open";
    QTest::newRow("not a database") << "garbage"
                                    << "已损坏或不是本程序的数据库"
                                    << "备份"
                                    << "not a database";
    QTest::newRow("damaged schema") << "damaged"
                                    << "已损坏或不是本程序的数据库"
                                    << "备份"
                                    << "malformed";
    QTest::newRow("empty file") << "empty"
                                << "版本与本程序不符"
                                << "备份"
                                << "版本 0";
    QTest::newRow("newer version") << "newer"
                                   << "版本与本程序不符"
                                   << "配套的程序版本"
                                   << "结构版本是 7";
    QTest::newRow("access file") << "access"
                                 << "旧版程序的 Access 数据库"
                                 << "--import-legacy"
                                 << "not a database";
}

void TestDataLayer::brokenDatabaseIsExplained()
{
    if (TestDb::postgres())
        QSKIP("about the SQLite file next to the program, which a server database has not");
    QFETCH(QString, kind);
    QFETCH(QString, lead);
    QFETCH(QString, advice);
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    if (kind != "missing" && kind != "empty" && kind != "garbage" && kind != "access")
        QVERIFY(QFile::copy(TestDb::templatePath(), path));
    if (kind == "empty")
        writeBytes(path, QByteArray());
    else if (kind == "garbage")
        writeBytes(path, QByteArray(4096, 'x'));
    else if (kind == "access")
        writeBytes(path, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(4077, '\0'));
    else if (kind == "damaged")
        writeBytes(path, QByteArray(3000, '\xff'), 100); // the schema page after the header
    else if (kind == "newer")
        QVERIFY(TestDb::fileScalar(path, QStringLiteral("pragma user_version = 7")).isNull());
    const QByteArray before = kind == "missing" ? QByteArray() : TestDb::fileContents(path);

    const QString text = startUp(dir.path());
    // The first line names the file and what is wrong with it.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(first.contains(path) && first.contains(lead), qPrintable(text));
    QVERIFY2(text.contains(advice), qPrintable(text));
    QVERIFY2(text.contains(engine, Qt::CaseInsensitive), qPrintable(text));
    // Nothing was created, repaired or changed.
    QCOMPARE(QFile::exists(path), kind != "missing");
    if (kind != "missing")
        QCOMPARE(TestDb::fileContents(path), before);
}

// Only the first bytes are read to tell an older installation's file (a Jet
// header alone is the "access file" row above).
void TestDataLayer::legacyAccessFileIsExplained_data()
{
    QTest::addColumn<QString>("source"); // a file to copy, or none for the header alone
    QTest::newRow("ACE header (Access 2007 and later)") << QString();
    QTest::newRow("an older installation's file") << QStringLiteral(ZR_SHARED_DIR "/data/legacy/ZIRiru.mdb");
}

void TestDataLayer::legacyAccessFileIsExplained()
{
    if (TestDb::postgres())
        QSKIP("about the SQLite file next to the program, which a server database has not");
    QFETCH(QString, source);
    if (!source.isEmpty() && !QFile::exists(source))
        QSKIP("no database of an older installation beside the project");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    if (source.isEmpty())
        writeBytes(path, QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21) + QByteArray(4075, '\0'));
    else
        QVERIFY(QFile::copy(source, path));
    const QByteArray before = TestDb::fileContents(path);
    const QString text = startUp(dir.path());
    QVERIFY2(text.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("旧版程序的 Access 数据库")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("--import-legacy")), qPrintable(text));
    QCOMPARE(TestDb::fileContents(path), before);
}

void TestDataLayer::readOnlyDatabaseIsSaidAtStartUp_data()
{
    QTest::addColumn<bool>("fileReadOnly");
    QTest::addColumn<QString>("says");
    QTest::newRow("read-only file") << true << "数据库文件 ";
    QTest::newRow("read-only folder") << false << "数据库文件所在的文件夹 ";
}

void TestDataLayer::readOnlyDatabaseIsSaidAtStartUp()
{
    if (TestDb::postgres())
        QSKIP("about the SQLite file next to the program, which a server database has not");
    QFETCH(bool, fileReadOnly);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZIRiru.mdb"));
    QVERIFY(QFile::copy(TestDb::templatePath(), path));
    const auto rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto ro = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto x = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(path, fileReadOnly ? ro : (rw | QFile::WriteGroup | QFile::WriteOther)));
    QVERIFY(QFile::setPermissions(dir.path(), fileReadOnly ? (rw | x) : (ro | x)));
    // Permissions do not bind root: the check runs as nobody then.
    const QString outcome = runInChild([&]() -> QString {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return QStringLiteral("cannot become nobody");
        const QString text = startUp(dir.path());
        if (text.isEmpty())
            return QStringLiteral("expected an error box, got none");
        if (!text.startsWith(says) || !text.contains(QStringLiteral("只读")) ||
            !text.contains(QStringLiteral("写入权限")))
            return QStringLiteral("box: ") + text;
        return QString();
    });
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
}

void TestDataLayer::folderNamesAreUsedUnchanged_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("spaces") << QStringLiteral("my clinic/data files");
    QTest::newRow("chinese") << QStringLiteral("婴幼儿 测评");
    QTest::newRow("url characters") << QStringLiteral("a#b?c%20d;e");
}

void TestDataLayer::folderNamesAreUsedUnchanged()
{
    if (TestDb::postgres())
        QSKIP("about the SQLite file next to the program, which a server database has not");
    QFETCH(QString, folder);
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path()); // the working directory plays no part
    {
        TestDb db(QString(), folder);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.connection().connectionString().endsWith(folder + QStringLiteral("/ZIRiru.mdb")));
        QCOMPARE(db.scalar(QStringLiteral("select FUserCode from TUser")).toString(),
                 QStringLiteral("Admin"));
    }
    QDir::setCurrent(before);
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
}

void TestDataLayer::namedParameters()
{
    QString sql = QStringLiteral("select * from t where a=:A and b=':notaparam' and c=:a and d=:day_2");
    const QStringList names = SqlParams::toPositional(sql);
    QCOMPARE(names, (QStringList{"A", "a", "day_2"}));
    QCOMPARE(sql, QStringLiteral("select * from t where a=? and b=':notaparam' and c=? and d=?"));

    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // One name in two spellings is one parameter; text goes in as it is.
    const QString text = QStringLiteral("O'Brien; drop table TUser");
    SqlStatement in(db.connection(),
                    QStringLiteral("insert into TUser(FUserCode,FUserName,FMemo,FZddl,FJzmm) "
                                   "values(:code,:name,:NAME,:x,:X)"));
    in.bind(QStringLiteral("code"), QStringLiteral("A01"));
    in.bind(QStringLiteral("x"), 2);
    in.bind(QStringLiteral("Name"), text);
    QVERIFY2(in.exec(), qPrintable(in.error()));
    SqlStatement q(
        db.connection(),
        QStringLiteral("select FUserName as n,FMemo,FZddl+FJzmm as s from TUser where FUserCode=:c"));
    q.bind(QStringLiteral("c"), QStringLiteral("A01"));
    QVERIFY2(q.exec() && q.next(), qPrintable(q.error()));
    QCOMPARE(q.value(QStringLiteral("S")).toInt(), 4);
    QCOMPARE(q.text(QStringLiteral("n")), text);
    QCOMPARE(q.text(QStringLiteral("fmemo")), text);

    // A parameter never set is an error naming it and the statement, not a NULL.
    SqlStatement unset(
        db.connection(),
        QStringLiteral("select count(*) as n from TUser where FUserCode=:code or FUserName=:Other"));
    unset.bind(QStringLiteral("code"), QStringLiteral("Admin"));
    QVERIFY(!unset.exec());
    QVERIFY2(unset.error().contains(QStringLiteral(":Other")), qPrintable(unset.error()));
    QVERIFY(unset.error().contains(QStringLiteral("FUserCode=:code")));
    unset.bind(QStringLiteral("other"), QVariant());
    QVERIFY2(unset.exec() && unset.next(), qPrintable(unset.error()));
    QCOMPARE(unset.value(QStringLiteral("n")).toInt(), 1);
}

void TestDataLayer::halfACharacterIsNeverStored()
{
    // A lone surrogate would reach the file as invalid UTF-8.
    TestDb db;
    QVERIFY(db.ok());
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString cut = QStringLiteral("a") + emoji.left(1);
    QVERIFY(!cut.isValidUtf16());
    SqlStatement q(db.connection(),
                   QStringLiteral("insert into BBInfor(BBCode,BBBigName) values(:code,:name)"));
    q.bind(QStringLiteral("code"), QStringLiteral("A01"));
    q.bind(QStringLiteral("name"), cut);
    QVERIFY(!q.exec());
    QVERIFY2(q.error().contains(QStringLiteral(":name")), qPrintable(q.error()));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
    // Whole characters, also beyond the Basic Multilingual Plane, are stored.
    q.bind(QStringLiteral("name"), QStringLiteral("a") + emoji);
    QVERIFY2(q.exec(), qPrintable(q.error()));
    QCOMPARE(db.scalar(QStringLiteral("select BBBigName from BBInfor")).toString(),
             QStringLiteral("a") + emoji);
}

void TestDataLayer::sameTextReadInsideItsOwnLoop()
{
    // A loop over the rows of a statement calls a helper that runs the same
    // text: each has its own cursor, the loop sees every row once.
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲'),('A02','乙'),"
                                   "('A03','丙')")));
    Connection &c = db.connection();
    const QString text = QStringLiteral("select BBCode from BBInfor where BBCode>=:c order by BBCode");
    const auto countFrom = [&](const QString &code) {
        SqlStatement inner(c, text);
        inner.bind(QStringLiteral("c"), code);
        if (!inner.exec())
            return -1;
        int n = 0;
        while (inner.next())
            ++n;
        return n;
    };
    SqlStatement outer(c, text);
    outer.bind(QStringLiteral("c"), QStringLiteral("A01"));
    QVERIFY2(outer.exec(), qPrintable(outer.error()));
    QStringList seen;
    QList<int> after;
    while (outer.next()) {
        const QString code = outer.text(QStringLiteral("BBCode"));
        after << countFrom(code);
        // Two deep, while the first inner one is still held.
        SqlStatement held(c, text);
        held.bind(QStringLiteral("c"), code);
        QVERIFY(held.exec() && held.next());
        QCOMPARE(held.text(QStringLiteral("BBCode")), code);
        QCOMPARE(countFrom(QStringLiteral("A02")), 2);
        seen << code;
    }
    QCOMPARE(seen, (QStringList{"A01", "A02", "A03"}));
    QCOMPARE(after, (QList<int>{3, 2, 1}));
    // The statements prepared beside the first are kept for the next loop.
    const int kept = c.cachedStatements();
    QVERIFY(kept >= 3);
    QCOMPARE(countFrom(QStringLiteral("A01")), 3);
    QCOMPARE(c.cachedStatements(), kept);
}

void TestDataLayer::statementsArePreparedOnce()
{
    TestDb db;
    QVERIFY(db.ok());
    Connection &c = db.connection();
    const int before = c.cachedStatements();
    for (int i = 0; i < 5; ++i) {
        SqlStatement q(c, QStringLiteral("select FUserCode from TUser where FUserCode=:c"));
        q.bind(QStringLiteral("c"), i % 2 ? QStringLiteral("Admin") : QStringLiteral("nobody"));
        QVERIFY(q.exec());
        QCOMPARE(q.next(), i % 2 == 1);
        QCOMPARE(q.text(QStringLiteral("fusercode")), i % 2 ? QStringLiteral("Admin") : QString());
    }
    QCOMPARE(c.cachedStatements(), before + 1);
    // A finished statement leaves nothing running: another program can write.
    {
        Connection other;
        db.pointAt(other);
        Transaction t(other);
        QVERIFY2(t.isActive(), qPrintable(t.lastError()));
        SqlStatement w(other, QStringLiteral("update TUser set FMemo='x' where FUserCode='Admin'"));
        QVERIFY2(w.exec(), qPrintable(w.error()));
        QVERIFY2(t.commit(), qPrintable(t.lastError()));
    }
    Transaction t(c);
    QVERIFY(t.isActive());
    QVERIFY(t.commit());
    // Closing the connection (a backup does) drops what was prepared.
    c.close();
    QCOMPARE(c.cachedStatements(), 0);
    SqlStatement again(c, QStringLiteral("select FUserCode from TUser where FUserCode=:c"));
    again.bind(QStringLiteral("c"), QStringLiteral("admin"));
    QVERIFY(again.exec() && again.next());
    QCOMPARE(again.text(QStringLiteral("FUserCode")), QStringLiteral("Admin"));
}

void TestDataLayer::codeLookupIgnoresCase()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','王小明')")));
    struct Case
    {
        const char *sql;
        const char *code;
        int rows;
    } cases[] = {
        {"select * from TUser where FUserCode=:c", "admin", 1},
        {"select * from TUser where FUserCode=:c", "ADMIN", 1},
        {"select * from TUser where FUserCode<>:c", "aDmIn", 0},
        {"select * from BBInFor where BBCode=:c", "a01", 1},
        {"select * from bbinfor where bbcode=:c", "A02", 0},
    };
    for (const Case &c : cases) {
        SqlStatement q(db.connection(), QString::fromLatin1(c.sql));
        q.bind(QStringLiteral("c"), QString::fromLatin1(c.code));
        QVERIFY2(q.exec(), qPrintable(q.error()));
        int rows = 0;
        while (q.next())
            ++rows;
        QVERIFY2(rows == c.rows, c.sql);
    }
}

void TestDataLayer::mostRecentLoginSortsNeverLast_data()
{
    QTest::addColumn<QString>("a01");
    QTest::addColumn<QString>("a02");
    QTest::addColumn<QString>("a03");
    QTest::addColumn<QString>("recent");
    QTest::newRow("latest") << "2024-03-01 08:00:00" << QString() << "2024-05-01 09:30:00"
                            << "A03";
    QTest::newRow("one login") << QString() << "2024-03-01 08:00:00" << QString() << "A02";
}

// The most recent login comes first; an operator who never logged in (NULL)
// never does, whatever the engine's own place for NULL.
void TestDataLayer::mostRecentLoginSortsNeverLast()
{
    QFETCH(QString, a01);
    QFETCH(QString, a02);
    QFETCH(QString, a03);
    QFETCH(QString, recent);
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(db.exec(QStringLiteral("update TUser set FInDate=null")));
    const auto orNull = [](const QString &s) { return s.isNull() ? QVariant() : QVariant(s); };
    QVERIFY(db.exec(
        QStringLiteral("insert into TUser(FUserCode,FInDate) values ('A01',:a),('A02',:b),('A03',:c)"),
        {{QStringLiteral("a"), orNull(a01)},
         {QStringLiteral("b"), orNull(a02)},
         {QStringLiteral("c"), orNull(a03)}}));
    QString code, error;
    QVERIFY2(OperatorStore(db.connection()).mostRecentCode(&code, &error), qPrintable(error));
    QCOMPARE(code, recent);
}

void TestDataLayer::maxOverTextUsesTextOrder()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A09'),('A10'),('A2')")));
    QCOMPARE(db.scalar(QStringLiteral("select Max(BBCode) as m from BBInfor")).toString(),
             QStringLiteral("A2"));
}

void TestDataLayer::nullReadsAsEmptyOrZero()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec(QStringLiteral("insert into TUser(FUserCode) values ('A01')")));
    SqlStatement q(db.connection(), QStringLiteral("select * from TUser where FUserCode='A01'"));
    QVERIFY(q.exec() && q.next());
    QVERIFY(q.value(QStringLiteral("FZddl")).isNull());
    QCOMPARE(q.value(QStringLiteral("FZddl")).toInt(), 0);
    QCOMPARE(q.text(QStringLiteral("FUserPassWd")), QString());
    QCOMPARE(q.value(QStringLiteral("FJzmm")).toDouble(), 0.0);
    QVERIFY(!SqlValue::parseDateTime(q.value(QStringLiteral("FInDate"))).isValid());
    QCOMPARE(q.text(QStringLiteral("no such field")), QString());
    QVERIFY(!q.next());

    SqlStatement none(db.connection(), QStringLiteral("select * from TUser where 1=2"));
    QVERIFY(none.exec());
    QVERIFY(!none.next());
}

void TestDataLayer::datesRoundTrip()
{
    TestDb db;
    QVERIFY(db.ok());
    const QDateTime birthday(QDate(2024, 2, 29), QTime(0, 0));
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBirDay) values ('A01',:d)"),
                    {{QStringLiteral("d"), birthday}}));
    QCOMPARE(db.scalar(QStringLiteral("select BBBirDay from BBInfor")).toString(),
             QStringLiteral("2024-02-29 00:00:00"));
    SqlStatement q(db.connection(), QStringLiteral("select * from BBInfor where BBBirDay<:d"));
    q.bind(QStringLiteral("d"), QDate(2024, 3, 1));
    QVERIFY2(q.exec() && q.next(), qPrintable(q.error()));
    QCOMPARE(q.value(QStringLiteral("BBBirDay")).toString(), QStringLiteral("2024-02-29 00:00:00"));
    QCOMPARE(SqlValue::parseDateTime(q.value(QStringLiteral("BBBirDay"))), birthday);
}

void TestDataLayer::dateDisplay_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("isDate");
    QTest::newRow("midnight") << QVariant(QStringLiteral("2024-02-29 00:00:00")) << "2024-02-29" << true;
    QTest::newRow("date only") << QVariant(QStringLiteral("2024-02-29")) << "2024-02-29" << true;
    QTest::newRow("with time") << QVariant(QStringLiteral("2024-05-06 09:12:30")) << "2024-05-06 09:12:30"
                               << true;
    QTest::newRow("iso with T") << QVariant(QStringLiteral("2024-05-06T09:12:30")) << "2024-05-06 09:12:30"
                                << true;
    QTest::newRow("QDate") << QVariant(QDate(2023, 1, 15)) << "2023-01-15" << true;
    QTest::newRow("no such day") << QVariant(QStringLiteral("2023-02-29 00:00:00")) << "2023-02-29 00:00:00"
                                 << false;
    QTest::newRow("not a date") << QVariant(QStringLiteral("abc")) << "abc" << false;
    QTest::newRow("NULL") << QVariant() << QString() << false;
}

void TestDataLayer::dateDisplay()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(bool, isDate);
    QCOMPARE(SqlValue::displayText(stored), shown);
    QCOMPARE(SqlValue::parseDateTime(stored).isValid(), isDate);
}

// A new birthday counts every visit's age again, through days other visits
// of the baby still hold (the pair of code and day is unique at every step).
void TestDataLayer::rekeyedVisitsTakeTheirNewDays()
{
    TestDb db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(
        db.exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length) values "
                               "('A01',10,'2024-01-11 00:00:00',51),('A01',20,'2024-01-21 00:00:00',52),"
                               "('A01',30,'2024-01-31 00:00:00',53),('A01',null,'2024-02-10 00:00:00',54),"
                               "('A02',10,'2024-01-11 00:00:00',61)")));
    const auto days = [&db] {
        SqlStatement q(db.connection(), QStringLiteral("select Bday,Length from CpFx order by Length"));
        QStringList out;
        if (q.exec())
            while (q.next())
                out << q.text(QStringLiteral("Bday"));
        return out.join(QLatin1Char(','));
    };
    BabyStore store(db.connection());
    BabyStore::RekeyRefusal refused;
    QString error;
    {
        Transaction t(db.connection());
        QVERIFY(store.rekeyVisits(QStringLiteral("a01"), QDate(2024, 1, 1), QDate(2023, 12, 22), &refused,
                                  &error));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.beforeBirth.join(' ')));
        QVERIFY(t.commit());
    }
    QCOMPARE(days(), QStringLiteral("20,30,40,50,10"));

    // Visits before the new birthday: nothing is written, and they are named.
    QVERIFY2(
        store.rekeyVisits(QStringLiteral("A01"), QDate(2023, 12, 22), QDate(2024, 1, 25), &refused, &error),
        qPrintable(error));
    QCOMPARE(refused.beforeBirth, (QStringList{"2024-01-11", "2024-01-21"}));
    QCOMPARE(days(), QStringLiteral("20,30,40,50,10"));
}

void TestDataLayer::reopenAfterClose()
{
    TestDb db;
    QVERIFY(db.ok());
    db.connection().close();
    QVERIFY(!db.connection().isOpen());
    // The next statement opens the connection again.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from TUser")).toInt(), 1);
    QVERIFY(db.connection().isOpen());
}

void TestDataLayer::transactionRollsBack()
{
    TestDb db;
    QVERIFY(db.ok());
    {
        Transaction t(db.connection());
        QVERIFY(t.isActive());
        QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01')")));
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
    {
        Transaction t(db.connection());
        QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode) values ('A01')")));
        QVERIFY(t.commit());
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestDataLayer)
#include "tst_datalayer.moc"
