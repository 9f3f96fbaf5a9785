// Start-up connection, the Jet-to-SQLite rules and the query layer.
#include "core/appdir.h"
#include "db/database.h"
#include "db/jetsql.h"
#include "db/query.h"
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
    void jetTranslation_data();
    void jetTranslation();
    void namedParameters();
    void halfACharacterIsNeverStored();
    void statementsArePreparedOnce();
    void codeLookupIgnoresCase();
    void descendingSortPutsNullLast();
    void maxOverTextUsesTextOrder();
    void nullReadsAsEmptyOrZero();
    void datesRoundTrip();
    void dateDisplay_data();
    void dateDisplay();
    void reopenAfterClose();
    void transactionRollsBack();
};

void TestDataLayer::missingDatabaseShowsOneErrorAndCreatesNothing()
{
    QTemporaryDir dir;
    AppDir::setOverride(dir.path());
    {
        Database data;
        QVERIFY(!data.openAtStartup().isEmpty());
        QCOMPARE(data.connection.connectionString(),
                 QStringLiteral("data source=") + dir.path() + QStringLiteral("/ZIRiru.mdb"));

        // The first query after start-up fails with the engine's error as well.
        Query q(data.connection);
        q.setSql(QStringLiteral("select * from TUser where FUserCode=:code"));
        q.setParam(QStringLiteral("code"), QStringLiteral("Admin"));
        QVERIFY(!q.open());
        QVERIFY(!q.lastError().isEmpty());
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ZIRiru.mdb"))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    AppDir::setOverride(QString());
}

void TestDataLayer::notADatabaseFailsAtStartUp()
{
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

void TestDataLayer::jetTranslation_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("isnull") << "select iif(isnull(b.length) ,0,b.length) <>0"
                            << "select iif((b.length is null) ,0,b.length) <>0";
    QTest::newRow("isnull nested") << "where IsNull(f(a,(b))) and x"
                                   << "where (f(a,(b)) is null) and x";
    QTest::newRow("not a function name") << "select myisnull(a) from t"
                                         << "select myisnull(a) from t";
    QTest::newRow("top 1") << "select top 1 FUserCode from TUser order by FInDate desc"
                           << "select FUserCode from TUser order by FInDate desc limit 1";
    QTest::newRow("top in text") << "select 'top 1' from t"
                                 << "select 'top 1' from t";
    QTest::newRow("unchanged") << "update cpfx set length=:length where BBCode=:BBCode"
                               << "update cpfx set length=:length where BBCode=:BBCode";
}

void TestDataLayer::jetTranslation()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(JetSql::toSqlite(jet), sqlite);
}

void TestDataLayer::namedParameters()
{
    QString sql = QStringLiteral("select * from t where a=:A and b=':notaparam' and c=:a and d=:day_2");
    const QStringList names = SqlParams::toPositional(sql);
    QCOMPARE(names, (QStringList{"A", "a", "day_2"}));
    QCOMPARE(sql, QStringLiteral("select * from t where a=? and b=':notaparam' and c=? and d=?"));

    TestDb db;
    QVERIFY(db.ok());
    Query q(db.connection());
    q.setSql(QStringLiteral("select :x + :X as s, :name as n"));
    q.setParam(QStringLiteral("x"), 2);
    q.setParam(QStringLiteral("NAME"), QStringLiteral("O'Brien; drop table TUser"));
    QVERIFY2(q.open(), qPrintable(q.lastError()));
    QCOMPARE(q.asInt(QStringLiteral("S")), 4);
    QCOMPARE(q.asString(QStringLiteral("n")), QStringLiteral("O'Brien; drop table TUser"));

    // A parameter never set is an error naming it and the statement, not a NULL.
    Query unset(db.connection());
    unset.setSql(QStringLiteral("select count(*) as n from TUser where FUserCode=:code or :Other is null"));
    unset.setParam(QStringLiteral("code"), QStringLiteral("Admin"));
    QVERIFY(!unset.open());
    QVERIFY2(unset.lastError().contains(QStringLiteral(":Other")), qPrintable(unset.lastError()));
    QVERIFY(unset.lastError().contains(QStringLiteral("FUserCode=:code")));
    unset.setParam(QStringLiteral("other"), QVariant());
    QVERIFY(unset.open());
    QCOMPARE(unset.asInt(QStringLiteral("n")), 1);
}

void TestDataLayer::halfACharacterIsNeverStored()
{
    // A lone surrogate would reach the file as invalid UTF-8.
    TestDb db;
    QVERIFY(db.ok());
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString cut = QStringLiteral("a") + emoji.left(1);
    QVERIFY(!cut.isValidUtf16());
    Query q(db.connection());
    q.setSql(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values(:code,:name)"));
    q.setParam(QStringLiteral("code"), QStringLiteral("A01"));
    q.setParam(QStringLiteral("name"), cut);
    QVERIFY(!q.exec());
    QVERIFY2(q.lastError().contains(QStringLiteral(":name")), qPrintable(q.lastError()));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
    // Whole characters, also beyond the Basic Multilingual Plane, are stored.
    q.setParam(QStringLiteral("name"), QStringLiteral("a") + emoji);
    QVERIFY2(q.exec(), qPrintable(q.lastError()));
    QCOMPARE(db.scalar(QStringLiteral("select BBBigName from BBInfor")).toString(),
             QStringLiteral("a") + emoji);
}

void TestDataLayer::statementsArePreparedOnce()
{
    TestDb db;
    QVERIFY(db.ok());
    Connection &c = db.connection();
    const int before = c.cachedStatements();
    for (int i = 0; i < 5; ++i) {
        Query q(c);
        q.setSql(QStringLiteral("select FUserCode from TUser where FUserCode=:c"));
        q.setParam(QStringLiteral("c"), i % 2 ? QStringLiteral("Admin") : QStringLiteral("nobody"));
        QVERIFY(q.open());
        QCOMPARE(q.isEmpty(), i % 2 == 0);
        QCOMPARE(q.asString(QStringLiteral("fusercode")), i % 2 ? QStringLiteral("Admin") : QString());
    }
    QCOMPARE(c.cachedStatements(), before + 1);
    // Reading a result leaves no statement running: another program can write.
    QCOMPARE(TestDb::fileScalar(db.dbPath(), QStringLiteral("select count(*) from TUser")).toInt(), 1);
    Transaction t(c);
    QVERIFY(t.isActive());
    QVERIFY(t.commit());
    // Closing the connection (a backup does) drops what was prepared.
    c.close();
    QCOMPARE(c.cachedStatements(), 0);
    Query again(c);
    again.setSql(QStringLiteral("select FUserCode from TUser where FUserCode=:c"));
    again.setParam(QStringLiteral("c"), QStringLiteral("admin"));
    QVERIFY(again.open());
    QCOMPARE(again.asString(QStringLiteral("FUserCode")), QStringLiteral("Admin"));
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
        Query q(db.connection());
        q.setSql(QString::fromLatin1(c.sql));
        q.setParam(QStringLiteral("c"), QString::fromLatin1(c.code));
        QVERIFY2(q.open(), qPrintable(q.lastError()));
        QVERIFY2(q.recordCount() == c.rows, c.sql);
    }
}

void TestDataLayer::descendingSortPutsNullLast()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(
        db.exec(QStringLiteral("insert into TUser(FUserCode,FInDate) values ('A01','2024-03-01 08:00:00'),"
                               "('A02',null),('A03','2024-05-01 09:30:00')")));
    Query q(db.connection());
    q.setSql(QStringLiteral("select top 1 FUserCode from TUser order by FInDate desc"));
    QVERIFY(q.open());
    QCOMPARE(q.asString(QStringLiteral("FUserCode")), QStringLiteral("A03"));

    q.setSql(QStringLiteral("select FUserCode from TUser order by FInDate desc"));
    QVERIFY(q.open());
    QStringList order;
    for (; !q.eof(); q.next())
        order << q.asString(QStringLiteral("fusercode"));
    QCOMPARE(order.mid(0, 2), (QStringList{"A03", "A01"}));
    QVERIFY(order.indexOf(QStringLiteral("A02")) > order.indexOf(QStringLiteral("A01")));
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
    Query q(db.connection());
    q.setSql(QStringLiteral("select * from TUser where FUserCode='A01'"));
    QVERIFY(q.open());
    QVERIFY(!q.isEmpty());
    QVERIFY(q.isNull(QStringLiteral("FZddl")));
    QCOMPARE(q.asInt(QStringLiteral("FZddl")), 0);
    QCOMPARE(q.asString(QStringLiteral("FUserPassWd")), QString());
    QCOMPARE(q.asDouble(QStringLiteral("FJzmm")), 0.0);
    QVERIFY(!q.asDateTime(QStringLiteral("FInDate")).isValid());
    QCOMPARE(q.asString(QStringLiteral("no such field")), QString());

    q.setSql(QStringLiteral("select * from TUser where 1=2"));
    QVERIFY(q.open());
    QVERIFY(q.isEmpty());
    QVERIFY(q.eof());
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
    Query q(db.connection());
    q.setSql(QStringLiteral("select * from BBInfor where BBBirDay<:d"));
    q.setParam(QStringLiteral("d"), QDate(2024, 3, 1));
    QVERIFY(q.open());
    QCOMPARE(q.asDateTime(QStringLiteral("BBBirDay")), birthday);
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
    QCOMPARE(Query::displayText(stored), shown);
    QCOMPARE(Query::parseDateTime(stored).isValid(), isDate);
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
