// The program against a PostgreSQL server that is not there or goes away:
// plain words naming the server, nothing half-written, and the next action
// connects again.
#include "core/appdir.h"
#include "core/inifile.h"
#include "db/database.h"
#include "db/sqlstatement.h"
#include "support/owncluster.h"
#include "support/testdb.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class TestServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startupMessages_data();
    void startupMessages();
    void reachableServerStartsTheProgram_data();
    void reachableServerStartsTheProgram();
    void engineTextHidesThePassword();
    void serverStoppedInTheMiddleOfASave();
    void firstActionAfterARestart();

private:
    // A cluster of this test's own, which it stops and starts again; the
    // other tests' cluster stays untouched.
    OwnCluster m_cluster{QStringLiteral(ZR_SETUP_EXE)};
    QString m_socket = m_cluster.socket();
};

void TestServer::initTestCase()
{
    QVERIFY(m_cluster.start());
}

void TestServer::cleanupTestCase()
{
    m_cluster.stop();
}

void TestServer::startupMessages_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("no server there")
        << "PostgreSQL"
        << "host=/tmp/zr-no-server-here dbname=clinic user=nurse"
        << QStringList{QStringLiteral("无法连接数据库服务器（服务器 /tmp/zr-no-server-here，数据库 clinic）"),
                       QStringLiteral("网络"), QStringLiteral("PostgreSQL 服务是否正在运行"),
                       QStringLiteral("~/.pgpass"), QStringLiteral("数据库的出错信息：")};
    QTest::newRow("no such database")
        << "postgresql"
        << "host=SOCKET dbname=zr_nothing user=postgres"
        << QStringList{QStringLiteral("无法连接数据库服务器"), QStringLiteral("zr_nothing")};
    // A password in every form libpq reads one: refused, never shown.
    const QStringList refused{QStringLiteral("不能写密码"), QStringLiteral("删去密码"),
                              QStringLiteral("~/.pgpass")};
    QTest::newRow("password in the settings")
        << "PostgreSQL"
        << "host=SOCKET dbname=zr_template user=postgres password=geheim" << refused;
    QTest::newRow("key pass phrase in the settings")
        << "PostgreSQL"
        << "host=SOCKET dbname=zr_template user=postgres sslpassword=geheim" << refused;
    // The driver turns ';' into a blank: libpq would read a password.
    QTest::newRow("password after a ';'")
        << "PostgreSQL"
        << "host=SOCKET;password=geheim dbname=zr_template user=postgres" << refused;
    QTest::newRow("password in a URI") << "PostgreSQL"
                                       << "postgresql://postgres:geheim@ESOCKET/zr_template"
                                       << refused + QStringList{QStringLiteral("用户名:密码@")};
    QTest::newRow("password in a postgres:// URI")
        << "PostgreSQL"
        << "postgres://postgres:geheim@ESOCKET/zr_template" << refused;
    QTest::newRow("password in a URI's query") << "PostgreSQL"
                                               << "postgresql:///zr_template?host=SOCKET&password=geheim"
                                               << refused + QStringList{QStringLiteral("?password=…")};
    QTest::newRow("password in a URI's query, percent-encoded")
        << "PostgreSQL"
        << "postgresql:///zr_template?host=SOCKET&%70assword=geheim" << refused;
    QTest::newRow("password in a dbname that is a URI")
        << "PostgreSQL"
        << "host=SOCKET dbname=postgresql://postgres:geheim@ESOCKET/zr_template" << refused;
    QTest::newRow("password in a dbname that is a connection string")
        << "PostgreSQL"
        << "host=SOCKET dbname='dbname=zr_template password=geheim'" << refused;
    // What the box shows of the engine's text and the string is cut.
    QTest::newRow("10 MB of no connection string")
        << "PostgreSQL" << QString(10 * 1024 * 1024, QLatin1Char('g'))
        << QStringList{QStringLiteral("无法连接数据库服务器"), QStringLiteral("…")};
    QTest::newRow("10 MB socket folder")
        << "PostgreSQL" << QStringLiteral("host=/tmp/") + QString(10 * 1024 * 1024, QLatin1Char('g'))
        << QStringList{QStringLiteral("无法连接数据库服务器（服务器 /tmp/ggg"), QStringLiteral("…")};
    QTest::newRow("no connection") << "PostgreSQL"
                                   << "" << QStringList{QStringLiteral("没有写 Connection")};
    QTest::newRow("unknown engine") << "Access"
                                    << "" << QStringList{QStringLiteral("Engine=Access 无效")};
}

void TestServer::startupMessages()
{
    QFETCH(QString, engine);
    QFETCH(QString, connection);
    QFETCH(QStringList, said);
    QTemporaryDir folder;
    IniFile ini(folder.filePath(QStringLiteral("ZIRiru.ini")));
    connection.replace(QLatin1String("ESOCKET"), QString::fromLatin1(QUrl::toPercentEncoding(m_socket)));
    connection.replace(QLatin1String("SOCKET"), m_socket);
    QVERIFY(ini.writeStrings(QStringLiteral("Database"), {{QStringLiteral("Engine"), engine},
                                                          {QStringLiteral("Connection"), connection}}));
    AppDir::setOverride(folder.path());
    Database data;
    const QString message = data.openAtStartup();
    AppDir::setOverride(QString());
    // What a box lays out is bounded, whatever the settings hold.
    QVERIFY2(message.size() < 2000, qPrintable(message.left(2000)));
    for (const QString &s : said)
        QVERIFY2(message.contains(s), qPrintable(message));
    QVERIFY(!message.contains(QLatin1String("geheim")));
    QVERIFY(!data.lastError().contains(QLatin1String("geheim")));
    QVERIFY(!data.connection.isOpen());
    QVERIFY(data.endsProgram());
}

void TestServer::reachableServerStartsTheProgram_data()
{
    QTest::addColumn<QString>("connection");
    QTest::newRow("keywords") << "host=SOCKET dbname=zr_template user=postgres";
    // A URI names the socket folder percent-encoded, or as a parameter.
    QTest::newRow("URI") << "postgresql://postgres@ESOCKET/zr_template?application_name=front%20desk";
    QTest::newRow("URI, folder as a parameter") << "postgres:///zr_template?host=SOCKET&user=postgres";
}

void TestServer::reachableServerStartsTheProgram()
{
    QFETCH(QString, connection);
    connection.replace(QLatin1String("ESOCKET"), QString::fromLatin1(QUrl::toPercentEncoding(m_socket)));
    connection.replace(QLatin1String("SOCKET"), m_socket);
    QTemporaryDir folder;
    IniFile ini(folder.filePath(QStringLiteral("ZIRiru.ini")));
    QVERIFY(ini.writeStrings(QStringLiteral("Database"),
                             {{QStringLiteral("Engine"), QStringLiteral("PostgreSQL")},
                              {QStringLiteral("Connection"), connection}}));
    AppDir::setOverride(folder.path());
    Database data;
    const QString message = data.openAtStartup();
    AppDir::setOverride(QString());
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(!data.endsProgram());
    QCOMPARE(data.connection.engine(), Connection::Engine::PostgreSQL);
    QCOMPARE(data.connection.engineText(),
             QStringLiteral("PostgreSQL 服务器 %1，数据库 zr_template").arg(m_socket));
    SqlStatement st(data.connection, QStringLiteral("select current_user"));
    QVERIFY2(st.exec() && st.next(), qPrintable(st.error()));
    QCOMPARE(st.value(0).toString(), QStringLiteral("postgres"));
}

void TestServer::engineTextHidesThePassword()
{
    // Start-up refuses a password; a connection given one all the same
    // (a URI libpq does not take, its scheme in capitals) shows the engine's
    // text about it without the password.
    Connection c;
    c.setPostgres(QStringLiteral("POSTGRESQL://postgres:geheim@%1/zr_template")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_socket))));
    QVERIFY(!c.open());
    QVERIFY2(!c.lastError().contains(QLatin1String("geheim")), qPrintable(c.lastError()));
    QVERIFY2(c.lastError().contains(QLatin1String("postgres:***@")), qPrintable(c.lastError()));
}

void TestServer::serverStoppedInTheMiddleOfASave()
{
    Connection c;
    c.setPostgres(QStringLiteral("host=%1 dbname=zr_template user=postgres").arg(m_socket));
    QVERIFY2(c.open(), qPrintable(c.lastError()));
    const auto insertBaby = [&c](const QString &code, QString *error) {
        SqlStatement st(c, QStringLiteral("insert into BBInfor (BBCode,BBBigName) values (:c,'测试')"));
        st.bind(QStringLiteral("c"), code);
        const bool ok = st.exec();
        *error = st.error();
        return ok && !st.connectionLost();
    };
    QString error;
    {
        Transaction t(c);
        QVERIFY2(t.isActive(), qPrintable(t.lastError()));
        QVERIFY2(insertBaby(QStringLiteral("S01"), &error), qPrintable(error));
        // The server goes away between the two statements of the save.
        QVERIFY(m_cluster.halt());
        SqlStatement visit(c, QStringLiteral("insert into CpFx (BBCode,Bday) values ('S01',0)"));
        QVERIFY(!visit.exec());
        QVERIFY(visit.connectionLost());
        QVERIFY2(visit.error().contains(QStringLiteral("与数据库服务器")) &&
                     visit.error().contains(m_socket) && visit.error().contains(QStringLiteral("没有写入")),
                 qPrintable(visit.error()));
        // The rest of the save does not go on by itself on a new connection.
        QVERIFY(m_cluster.resume());
        QVERIFY(!insertBaby(QStringLiteral("S04"), &error));
        QVERIFY2(error.contains(QStringLiteral("没有写入")), qPrintable(error));
        QVERIFY(!t.commit());
        QVERIFY(m_cluster.halt());
    }
    QVERIFY(!c.isOpen());
    QCOMPARE(c.transactionDepth(), 0);

    // While it is away, an action fails at once with the reason.
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!insertBaby(QStringLiteral("S02"), &error));
    QVERIFY(waited.elapsed() < 10000);
    QVERIFY(!error.isEmpty());

    // Back again: the next save connects and goes through; the first one left nothing.
    QVERIFY(m_cluster.resume());
    QVERIFY2(insertBaby(QStringLiteral("S03"), &error), qPrintable(error));
    SqlStatement count(c, QStringLiteral("select BBCode from BBInfor order by BBCode"));
    QVERIFY2(count.exec(), qPrintable(count.error()));
    QStringList codes;
    while (count.next())
        codes << count.text(QStringLiteral("BBCode"));
    QCOMPARE(codes, QStringList{QStringLiteral("S03")});
    SqlStatement visits(c, QStringLiteral("select count(*) from CpFx"));
    QVERIFY(visits.exec() && visits.next());
    QCOMPARE(visits.value(0).toInt(), 0);
}

void TestServer::firstActionAfterARestart()
{
    Connection c;
    c.setPostgres(QStringLiteral("host=%1 dbname=zr_template user=postgres").arg(m_socket));
    QVERIFY2(c.open(), qPrintable(c.lastError()));
    const auto restart = [this] { return m_cluster.halt() && m_cluster.resume(); };
    const QString operators = QStringLiteral("select count(*) from TUser");
    {
        SqlStatement st(c, operators);
        QVERIFY2(st.exec() && st.next(), qPrintable(st.error()));
    }

    // A read, prepared before the restart or new, reconnects by itself.
    for (const QString &sql : {operators, QStringLiteral("select FUserCode from TUser order by FUserCode")}) {
        QVERIFY(restart());
        SqlStatement read(c, sql);
        QVERIFY2(read.exec(), qPrintable(read.error()));
        QVERIFY(!read.connectionLost());
        QVERIFY(read.error().isEmpty());
        QVERIFY(read.next());
    }

    // A write does not run twice: it fails once, saying nothing was written,
    // and the next action connects again.
    const auto cleanUp = qScopeGuard(
        [&c] { SqlStatement(c, QStringLiteral("delete from BBInfor where BBCode like 'R%'")).exec(); });
    const auto insertBaby = [&c](const QString &code, QString *error, bool *lost) {
        SqlStatement st(c, QStringLiteral("insert into BBInfor (BBCode,BBBigName) values (:c,'测试')"));
        st.bind(QStringLiteral("c"), code);
        const bool ok = st.exec();
        *error = st.error();
        *lost = st.connectionLost();
        return ok;
    };
    QString error;
    bool lost = false;
    QVERIFY2(insertBaby(QStringLiteral("R01"), &error, &lost), qPrintable(error));
    QVERIFY(restart());
    QVERIFY(!insertBaby(QStringLiteral("R02"), &error, &lost));
    QVERIFY(lost);
    QVERIFY2(error.contains(QStringLiteral("本次操作没有写入任何内容；下一次操作时会重新连接")),
             qPrintable(error));
    QVERIFY2(insertBaby(QStringLiteral("R03"), &error, &lost), qPrintable(error));
    // Inside a transaction a read is no exception: the save stops there.
    {
        Transaction t(c);
        QVERIFY2(t.isActive(), qPrintable(t.lastError()));
        QVERIFY2(insertBaby(QStringLiteral("R04"), &error, &lost), qPrintable(error));
        QVERIFY(restart());
        SqlStatement read(c, operators);
        QVERIFY(!read.exec());
        QVERIFY(read.connectionLost());
        QVERIFY(!t.commit());
    }
    SqlStatement codes(c,
                       QStringLiteral("select BBCode from BBInfor where BBCode like 'R%' order by BBCode"));
    QVERIFY2(codes.exec(), qPrintable(codes.error()));
    QStringList saved;
    while (codes.next())
        saved << codes.text(QStringLiteral("BBCode"));
    QCOMPARE(saved, (QStringList{QStringLiteral("R01"), QStringLiteral("R03")}));
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
