// Connection strings as the program reads them: keyword pairs and URIs,
// where a password hides in each, how the server is named to the operator,
// what the driver is given, and the engine's texts with the secrets masked.
#include "db/databasecheck.h"
#include "db/pgconninfo.h"

#include <QtTest>

class TestConnInfo : public QObject
{
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void masking_data();
    void masking();
    void longTextsAreCut();
};

void TestConnInfo::reading_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("secret");    // secretForm(), "" when none
    QTest::addColumn<QString>("described"); // describe()
    QTest::addColumn<QString>("keywords");  // toKeywords(); "!" when it cannot be read

    const QString same = QStringLiteral("=");
    QTest::newRow("keywords") << "host=srv port=5433 dbname=ziriru user=clinic"
                              << "" << QStringLiteral("服务器 srv:5433，数据库 ziriru") << same;
    QTest::newRow("service") << "service=ziriru"
                             << "" << QStringLiteral("服务 ziriru") << same;
    QTest::newRow("keyword password") << "host=srv dbname=ziriru password=geheim"
                                      << "password=…" << QStringLiteral("服务器 srv，数据库 ziriru") << same;
    QTest::newRow("keyword password quoted, blanks")
        << "host=srv password = 'ge\\'heim' dbname=ziriru"
        << "password=…" << QStringLiteral("服务器 srv，数据库 ziriru") << same;
    QTest::newRow("key pass phrase") << "host=srv sslpassword=geheim sslkey=/etc/k"
                                     << "sslpassword=…" << QStringLiteral("服务器 srv") << same;
    // The database driver turns ';' into a blank before libpq reads the string.
    QTest::newRow("password after a ';'")
        << "host=srv;password=geheim dbname=ziriru"
        << "password=…" << QStringLiteral("服务器 srv;password=***，数据库 ziriru") << same;
    QTest::newRow("URI user:password@")
        << "postgresql://clinic:geheim@srv:5433/ziriru" << QStringLiteral("用户名:密码@")
        << QStringLiteral("服务器 srv:5433，数据库 ziriru")
        << "user='clinic' password='geheim' host='srv' port='5433' dbname='ziriru'";
    QTest::newRow("short scheme user:password@")
        << "postgres://clinic:geheim@srv/ziriru" << QStringLiteral("用户名:密码@")
        << QStringLiteral("服务器 srv，数据库 ziriru")
        << "user='clinic' password='geheim' host='srv' dbname='ziriru'";
    QTest::newRow("password holding '?'")
        << "postgresql://clinic:ge?heim@srv/ziriru" << QStringLiteral("用户名:密码@")
        << QStringLiteral("服务器 srv，数据库 ziriru")
        << "user='clinic' password='ge?heim' host='srv' dbname='ziriru'";
    QTest::newRow("scheme in capitals")
        << "  POSTGRESQL://clinic:geheim@srv/ziriru" << QStringLiteral("用户名:密码@")
        << QStringLiteral("服务器 localhost") << same;
    QTest::newRow("URI query password") << "postgresql://srv/ziriru?user=clinic&password=geheim"
                                        << "?password=…" << QStringLiteral("服务器 srv，数据库 ziriru")
                                        << "host='srv' dbname='ziriru' user='clinic' password='geheim'";
    QTest::newRow("URI query password, key percent-encoded")
        << "postgresql://srv/ziriru?pass%77ord=geheim"
        << "?password=…" << QStringLiteral("服务器 srv，数据库 ziriru")
        << "host='srv' dbname='ziriru' password='geheim'";
    QTest::newRow("URI query pass phrase") << "postgresql://srv/ziriru?sslpassword=geheim"
                                           << "?sslpassword=…" << QStringLiteral("服务器 srv，数据库 ziriru")
                                           << "host='srv' dbname='ziriru' sslpassword='geheim'";
    QTest::newRow("password after a bad parameter")
        << "postgresql://srv/ziriru?oops&password=geheim"
        << "?password=…" << QStringLiteral("服务器 srv，数据库 ziriru") << "!";
    QTest::newRow("dbname holding a URI")
        << "dbname=postgresql://clinic:geheim@srv/ziriru" << QStringLiteral("dbname 中的 用户名:密码@")
        << QStringLiteral("服务器 localhost，数据库 postgresql://clinic:***@srv/ziriru") << same;
    QTest::newRow("dbname holding keywords")
        << "host=srv dbname='user=clinic password=geheim'" << QStringLiteral("dbname 中的 password=…")
        << QStringLiteral("服务器 srv，数据库 user=clinic password=***") << same;
    QTest::newRow("URI dbname holding keywords")
        << "postgresql://srv/?dbname=user%3Dclinic%20password%3Dgeheim"
        << QStringLiteral("dbname 中的 password=…")
        << QStringLiteral("服务器 srv，数据库 user=clinic password=***")
        << "host='srv' dbname='user=clinic password=geheim'";
    QTest::newRow("URI without password")
        << "postgresql://clinic@srv:5433/ziriru?connect_timeout=10&application_name=front%20desk&ssl=true"
        << "" << QStringLiteral("服务器 srv:5433，数据库 ziriru")
        << "user='clinic' host='srv' port='5433' dbname='ziriru' connect_timeout='10' "
           "application_name='front desk' sslmode='require'";
    QTest::newRow("empty password ignored, as libpq does")
        << "postgresql://clinic:@srv/ziriru"
        << "" << QStringLiteral("服务器 srv，数据库 ziriru") << "user='clinic' host='srv' dbname='ziriru'";
    QTest::newRow("IPv6") << "postgresql://clinic@[2001:db8::7]:5433/ziriru"
                          << "" << QStringLiteral("服务器 [2001:db8::7]:5433，数据库 ziriru")
                          << "user='clinic' host='2001:db8::7' port='5433' dbname='ziriru'";
    QTest::newRow("several hosts, their own ports")
        << "postgresql://a.clinic,b.clinic:5433,[::1]/ziriru?target_session_attrs=read-write"
        << "" << QStringLiteral("服务器 a.clinic,b.clinic:5433,[::1]，数据库 ziriru")
        << "host='a.clinic,b.clinic,::1' port=',5433,' dbname='ziriru' target_session_attrs='read-write'";
    QTest::newRow("several hosts, one port")
        << "host=a,b port=5433 dbname=ziriru"
        << "" << QStringLiteral("服务器 a:5433,b:5433，数据库 ziriru") << same;
    QTest::newRow("socket folder percent-encoded")
        << "postgresql://postgres@%2Ftmp%2Fzr%20pg/zr_template"
        << "" << QStringLiteral("服务器 /tmp/zr pg，数据库 zr_template")
        << "user='postgres' host='/tmp/zr pg' dbname='zr_template'";
    QTest::newRow("socket folder as a parameter")
        << "postgresql:///zr_template?host=/tmp/zr-pg&user=postgres"
        << "" << QStringLiteral("服务器 /tmp/zr-pg，数据库 zr_template")
        << "dbname='zr_template' host='/tmp/zr-pg' user='postgres'";
    QTest::newRow("quotes and backslashes escaped")
        << "postgresql:///o%27brien%5C?host=%2Ftmp"
        << "" << QStringLiteral("服务器 /tmp，数据库 o'brien\\") << "dbname='o\\'brien\\\\' host='/tmp'";
    QTest::newRow("nothing but the scheme") << "postgresql://"
                                            << "" << QStringLiteral("服务器 localhost") << "";
    QTest::newRow("IPv6 unclosed") << "postgresql://clinic@[::1/ziriru"
                                   << "" << QStringLiteral("服务器 localhost") << "!";
    QTest::newRow("bad percent-encoding") << "postgresql://srv/zi%zzriru"
                                          << "" << QStringLiteral("服务器 srv，数据库 zi%zzriru") << "!";
}

void TestConnInfo::reading()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, secret);
    QFETCH(QString, described);
    QFETCH(QString, keywords);
    QCOMPARE(PgConnInfo::secretForm(conninfo), secret);
    QCOMPARE(PgConnInfo::describe(conninfo), described);

    QString converted, error;
    const bool ok = PgConnInfo::toKeywords(conninfo, &converted, &error);
    if (keywords == QLatin1String("!")) {
        QVERIFY(!ok);
        // Said in Chinese, without quoting the string.
        QVERIFY2(error.startsWith(QStringLiteral("连接串（URI）无法识别：")), qPrintable(error));
        QVERIFY(!error.contains(QLatin1String("clinic")) && !error.contains(QLatin1String("geheim")) &&
                !error.contains(QLatin1String("zzriru")));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(converted, keywords == QLatin1String("=") ? conninfo : keywords);
    // The converted string reads as the URI did.
    for (const char *key : {"host", "port", "dbname", "user", "password", "sslpassword", "sslmode"}) {
        QCOMPARE(PgConnInfo::value(converted, QLatin1String(key)),
                 PgConnInfo::value(conninfo, QLatin1String(key)));
        QCOMPARE(PgConnInfo::has(converted, QLatin1String(key)),
                 PgConnInfo::has(conninfo, QLatin1String(key)));
    }
    QCOMPARE(PgConnInfo::describe(converted), described);
}

void TestConnInfo::masking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // libpq's own words about a URI it read as keywords (the driver puts a blank before it).
    QTest::newRow("URI echoed by libpq")
        << R"(missing "=" after "postgresql://clinic:geheim@srv/ziriru" in connection info string)"
        << R"(missing "=" after "postgresql://clinic:***@srv/ziriru" in connection info string)";
    QTest::newRow("keyword") << "host=srv password=geheim dbname=ziriru"
                             << "host=srv password=*** dbname=ziriru";
    QTest::newRow("keyword quoted, with blanks and an escaped quote")
        << "host=srv PASSWORD = 'ge\\' h eim' dbname=ziriru"
        << "host=srv PASSWORD = *** dbname=ziriru";
    QTest::newRow("keyword unclosed quote") << "password='ge heim"
                                            << "password=***";
    QTest::newRow("pass phrase") << "sslpassword=geheim sslmode=verify-full"
                                 << "sslpassword=*** sslmode=verify-full";
    QTest::newRow("URI query") << "postgres://srv/ziriru?user=clinic&password=geheim&sslmode=require"
                               << "postgres://srv/ziriru?user=clinic&password=***&sslmode=require";
    QTest::newRow("URI query, key percent-encoded") << "postgresql://srv/ziriru?pass%77ord=geheim&"
                                                    << "postgresql://srv/ziriru?pass%77ord=***&";
    QTest::newRow("URI password and query password")
        << "dbname='postgresql://clinic:geheim@srv/z?sslpassword=geheim2'"
        << "dbname='postgresql://clinic:***@srv/z?sslpassword=***'";
    QTest::newRow("URI password holding '/'") << "POSTGRESQL://clinic:ge/heim@srv/ziriru"
                                              << "POSTGRESQL://clinic:***@srv/ziriru";
    QTest::newRow("URI without password") << "could not connect to postgresql://clinic@[::1]:5433/ziriru"
                                          << "could not connect to postgresql://clinic@[::1]:5433/ziriru";
    QTest::newRow("words that are no keys")
        << QStringLiteral("password authentication failed for user \"clinic\"；passwords=1 mypassword=x")
        << QStringLiteral("password authentication failed for user \"clinic\"；passwords=1 mypassword=x");
}

void TestConnInfo::masking()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(PgConnInfo::mask(text), masked);
    QCOMPARE(PgConnInfo::mask(masked), masked);
}

void TestConnInfo::longTextsAreCut()
{
    // The start-up box lays out what it is given: a 10 MB engine text is cut,
    // and masked before it is (a cut must not leave half a URI unmasked).
    const QString huge =
        QStringLiteral("postgresql://clinic:geheim@") + QString(10 * 1024 * 1024, QLatin1Char('h'));
    const QString message = DatabaseCheck::serverStartupMessage(PgConnInfo::describe(huge), huge, false);
    QVERIFY2(message.size() < 1500, qPrintable(QString::number(message.size())));
    QVERIFY(message.contains(QStringLiteral("…")));
    QVERIFY(!message.contains(QLatin1String("geheim")));
    QVERIFY(DatabaseCheck::startupMessage(QStringLiteral("/nowhere/ZIRiru.mdb"), huge,
                                          Schema::VersionCheck::Failed)
                .size() < 1500);
    // Never half a character.
    const QString cut = DatabaseCheck::shortened(QString(299, QLatin1Char('x')) + QStringLiteral("𠀀𠀀"));
    QVERIFY(cut.isValidUtf16());
}

QTEST_GUILESS_MAIN(TestConnInfo)
#include "tst_conninfo.moc"
