// The login: manual login, the automatic login on every activation, the two
// check boxes, and passwords that are only ever stored as hashes.
#include "app/session.h"
#include "core/clock.h"
#include "core/password.h"
#include "db/sqlstatement.h"
#include "setup/setupdb.h"
#include "shell/loginlogic.h"
#include "support/fakemessages.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
const QDateTime kNow(QDate(2024, 5, 18), QTime(9, 30, 15));

// One run of the login window with a stand-in for the main window: it
// records who was logged in and ends the program after `showsBeforeExit` shows.
struct Run
{
    explicit Run(TestDb &db, int showsBeforeExit = 1)
        : session(db.session()), logic(db.connection(), db.session(), [this, showsBeforeExit] {
              shown << session.operatorName + QLatin1Char('/') + session.operatorRight;
              return shown.size() >= showsBeforeExit;
          })
    {
    }
    Session &session;
    QStringList shown;
    LoginLogic logic;
};

void addOperator(TestDb &db, const QString &code, const QString &name, const QString &stored,
                 const QString &right = QStringLiteral("一般用户"))
{
    QVERIFY(db.exec(QStringLiteral("insert into TUser(FUserCode,FUserName,FUserPassWd,FUserRight) "
                                   "values(:c,:n,:p,:r)"),
                    {{"c", code}, {"n", name}, {"p", stored}, {"r", right}}));
}

QString storedPassword(TestDb &db, const QString &code)
{
    return db.scalar(QStringLiteral("select FUserPassWd from TUser where FUserCode=:c"), {{"c", code}})
        .toString();
}

// "确定" as the login window runs it: its boxes, then the window active again.
void clickOk(LoginLogic &logic, FakeMessages &msgs)
{
    Outcome out;
    logic.loginClicked(out);
    Tell::show(msgs, out);
    Outcome afterBoxes;
    logic.boxesClosed(afterBoxes);
    Tell::show(msgs, afterBoxes);
}

// The login window active again after one of the program's windows.
void activate(LoginLogic &logic, FakeMessages &msgs)
{
    Outcome out;
    logic.autoLogin(out);
    Tell::show(msgs, out);
}

// No row holds a password in a form anyone can read back.
bool noReadablePasswords(TestDb &db)
{
    SqlStatement q(db.connection(), QStringLiteral("select FUserPassWd from TUser"));
    if (!q.exec())
        return false;
    while (q.next()) {
        const QString s = q.text(QStringLiteral("FUserPassWd"));
        if (!s.isEmpty() && !Password::isHash(s))
            return false;
    }
    return true;
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void manualLogin_data();
    void manualLogin();
    void emptyCodeIsRefusedThenRefilled();
    void refusalRefillsMostRecentOperator();
    void flagsOfLastLoginDriveNextStart_data();
    void flagsOfLastLoginDriveNextStart();
    void placeholderOnlyStandsForItsOperator_data();
    void placeholderOnlyStandsForItsOperator();
    void autoLoginTickAlsoTicksRemember();
    void closingMainWindowLogsInAgainWhileAutoLoginIsOn();
    void heldBackAutoLoginWaitsForOneLogin();
    void activationWhileMainWindowIsOpenOpensNoSecond();
    void mostRecentOperatorComesFirst();
    void emptyUserTable();
    void databaseErrorShowsOnceAndOpensNothing();
    void setupPasswordLogsIn();
};

void TestLogin::init()
{
    Clock::setFixed(kNow);
}

void TestLogin::cleanup()
{
    Clock::setFixed(QDateTime());
}

void TestLogin::manualLogin_data()
{
    QTest::addColumn<QString>("stored"); // "hash:x" stores the hash of x
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("loggedIn");

    QTest::newRow("code in small letters") << "hash:abc123"
                                           << "admin"
                                           << "abc123" << true;
    QTest::newRow("password in other case") << "hash:abc123"
                                            << "Admin"
                                            << "ABC123" << true;
    QTest::newRow("wrong password") << "hash:abc123"
                                    << "Admin"
                                    << "abc124" << false;
    QTest::newRow("empty password typed") << "hash:abc123"
                                          << "Admin"
                                          << "" << false;
    QTest::newRow("unknown code") << "hash:abc123"
                                  << "Nobody"
                                  << "abc123" << false;
    QTest::newRow("code with a blank") << "hash:abc123"
                                       << "Admin "
                                       << "abc123" << false;
    QTest::newRow("empty stored, empty typed") << ""
                                               << "Admin"
                                               << "" << true;
    QTest::newRow("empty stored, any typed") << ""
                                             << "ADMIN"
                                             << "whatev" << true;
    QTest::newRow("old plain row, other case") << "Secret"
                                               << "admin"
                                               << "sECRET" << true;
    QTest::newRow("old plain row, wrong") << "Secret"
                                          << "admin"
                                          << "Secre" << false;
    QTest::newRow("hash text typed as password") << "hash:abc123"
                                                 << "Admin"
                                                 << "$argon" << false;
}

void TestLogin::manualLogin()
{
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(QString, typed);
    QFETCH(bool, loggedIn);

    TestDb db;
    QVERIFY(db.ok());
    const QString value = stored.startsWith("hash:") ? Password::toStored(stored.mid(5)).value() : stored;
    QVERIFY(db.exec("update TUser set FUserPassWd=:p, FUserName='管理员' where FUserCode='Admin'",
                    {{"p", value}}));
    FakeMessages msgs;
    Run run(db);
    run.logic.fields.code = code;
    run.logic.fields.password = typed;
    run.logic.fields.autoLogin = false;
    run.logic.fields.remember = true;
    const int checksBefore = Password::verifications();
    clickOk(run.logic, msgs);
    // One Argon2id check whether the code exists or not, whatever is stored:
    // the time a refusal takes does not tell which codes exist.
    QCOMPARE(Password::verifications() - checksBefore, 1);

    if (loggedIn) {
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(run.shown, QStringList{"管理员/系统管理员"});
        QCOMPARE(db.scalar("select FInDate from TUser where FUserCode='Admin'").toString(),
                 QStringLiteral("2024-05-18 09:30:15"));
        QCOMPARE(db.scalar("select FZddl from TUser where FUserCode='Admin'").toInt(), 0);
        QCOMPARE(db.scalar("select FJzmm from TUser where FUserCode='Admin'").toInt(), 1);
        QVERIFY(run.logic.programEnding());
    } else {
        QCOMPARE(msgs.texts(), QStringList{"您输入的用户名或密码错误！"});
        QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
        QVERIFY(run.shown.isEmpty());
        QVERIFY(db.session().operatorName.isEmpty());
        QVERIFY(db.scalar("select FInDate from TUser where FUserCode='Admin'").isNull());
        QCOMPARE(storedPassword(db, "Admin"), value); // nothing changed
    }
    // An old plain password is replaced by its hash on its first login, and
    // the hash still accepts it in any letter case.
    const QString now = storedPassword(db, "Admin");
    if (loggedIn && Password::needsRehash(value)) {
        QVERIFY(Password::isHash(now));
        QVERIFY(Password::verify(now, "SECRET"));
        QVERIFY(noReadablePasswords(db));
    }
}

void TestLogin::emptyCodeIsRefusedThenRefilled()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    Run run(db);
    bool focused = false;
    run.logic.focusCode = [&] { focused = true; };
    run.logic.fields.code.clear();
    clickOk(run.logic, msgs);
    QCOMPARE(msgs.texts(), QStringList{"用户名不能为空！"});
    QVERIFY(focused);
    QVERIFY(run.shown.isEmpty());
    // The window is active again once the box has closed: the automatic
    // login puts the most recent operator back.
    QCOMPARE(run.logic.fields.code, QStringLiteral("Admin"));
}

void TestLogin::refusalRefillsMostRecentOperator()
{
    TestDb db("abc123");
    QVERIFY(db.ok());
    addOperator(db, "Op2", "小王", Password::toStored("pw2").value());
    QVERIFY(
        db.exec("update TUser set FJzmm=1, FZddl=0, FInDate='2024-05-01 08:00:00' where FUserCode='Op2'"));
    FakeMessages msgs;
    Run run(db);
    bool focused = false;
    run.logic.focusPassword = [&] { focused = true; };
    run.logic.fields.code = "Admin";
    run.logic.fields.password = "nope";
    clickOk(run.logic, msgs);
    QCOMPARE(msgs.texts(), QStringList{"您输入的用户名或密码错误！"});
    QCOMPARE(run.logic.fields.code, QStringLiteral("Op2"));
    // The password box is empty for the next try, with the focus: Op2's
    // remembered password is not offered to whoever typed a wrong one.
    QCOMPARE(run.logic.fields.password, QString());
    QVERIFY(!run.logic.fields.passwordRemembered);
    QVERIFY(focused);
    QVERIFY(run.logic.fields.remember);
    QVERIFY(!run.logic.fields.autoLogin);
    QVERIFY(run.shown.isEmpty());
}

void TestLogin::flagsOfLastLoginDriveNextStart_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<int>("storedJzmm");
    QTest::addColumn<int>("storedZddl");
    QTest::addColumn<bool>("logsInAtStart");
    QTest::addColumn<bool>("passwordFilled");

    QTest::newRow("neither") << false << false << 0 << 0 << false << false;
    QTest::newRow("only remember") << true << false << 1 << 0 << false << true;
    // Auto login ticked, then remember unticked by hand before "确定".
    QTest::newRow("auto without remember") << false << true << 0 << 1 << true << true;
    QTest::newRow("both") << true << true << 1 << 1 << true << true;
}

void TestLogin::flagsOfLastLoginDriveNextStart()
{
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    QFETCH(int, storedJzmm);
    QFETCH(int, storedZddl);
    QFETCH(bool, logsInAtStart);
    QFETCH(bool, passwordFilled);

    TestDb db("abc123");
    QVERIFY(db.ok());
    FakeMessages msgs;
    {
        Run first(db);
        first.logic.fields.code = "Admin";
        first.logic.fields.password = "abc123";
        first.logic.fields.remember = remember;
        first.logic.fields.autoLogin = autoLogin;
        clickOk(first.logic, msgs);
        QCOMPARE(first.shown.size(), 1);
    }
    QCOMPARE(db.scalar("select FJzmm from TUser where FUserCode='Admin'").toInt(), storedJzmm);
    QCOMPARE(db.scalar("select FZddl from TUser where FUserCode='Admin'").toInt(), storedZddl);

    // The next start: a fresh window whose first activation runs autoLogin.
    Run next(db);
    activate(next.logic, msgs);
    QCOMPARE(next.logic.fields.code, QStringLiteral("Admin"));
    QCOMPARE(next.shown.size(), logsInAtStart ? 1 : 0);
    QCOMPARE(next.logic.fields.password, passwordFilled ? LoginLogic::placeholder() : QString());
    QCOMPARE(next.logic.fields.remember, storedJzmm == 1 || storedZddl == 1);
    QCOMPARE(next.logic.fields.autoLogin, storedZddl == 1);
    QCOMPARE(msgs.texts(), QStringList());

    // Waiting with a remembered password: "确定" logs in without typing it.
    if (!logsInAtStart && passwordFilled) {
        clickOk(next.logic, msgs);
        QCOMPARE(next.shown.size(), 1);
        QCOMPARE(msgs.texts(), QStringList());
    }
    QVERIFY(noReadablePasswords(db));
}

void TestLogin::placeholderOnlyStandsForItsOperator_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("untouched") << "none" << true;
    QTest::newRow("code in other case") << "code case" << true;
    QTest::newRow("other operator's code") << "other code" << false;
    QTest::newRow("password box edited") << "edited" << false;
    QTest::newRow("remember flag cleared meanwhile") << "flag" << false;
}

void TestLogin::placeholderOnlyStandsForItsOperator()
{
    QFETCH(QString, change);
    QFETCH(bool, loggedIn);

    TestDb db("abc123");
    QVERIFY(db.ok());
    addOperator(db, "Op2", "小王", Password::toStored("pw2").value());
    QVERIFY(
        db.exec("update TUser set FJzmm=1, FZddl=0, FInDate='2024-05-01 08:00:00' where FUserCode='Admin'"));
    FakeMessages msgs;
    Run run(db);
    activate(run.logic, msgs);
    QCOMPARE(run.logic.fields.password, LoginLogic::placeholder());

    if (change == "code case")
        run.logic.fields.code = "ADMIN";
    else if (change == "other code")
        run.logic.fields.code = "Op2";
    else if (change == "edited")
        run.logic.passwordEdited(LoginLogic::placeholder()); // typed over with the same text
    else if (change == "flag")
        QVERIFY(db.exec("update TUser set FJzmm=0 where FUserCode='Admin'"));
    clickOk(run.logic, msgs);
    QCOMPARE(run.shown.size(), loggedIn ? 1 : 0);
    QCOMPARE(msgs.texts(), loggedIn ? QStringList() : QStringList{"您输入的用户名或密码错误！"});
}

void TestLogin::autoLoginTickAlsoTicksRemember()
{
    TestDb db;
    Run run(db);
    run.logic.autoLoginClicked(true);
    QVERIFY(run.logic.fields.autoLogin);
    QVERIFY(run.logic.fields.remember);
    run.logic.autoLoginClicked(false);
    QVERIFY(!run.logic.fields.autoLogin);
    QVERIFY(run.logic.fields.remember); // unticking changes nothing else
}

void TestLogin::closingMainWindowLogsInAgainWhileAutoLoginIsOn()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec("update TUser set FZddl=1, FJzmm=1, FInDate='2024-05-01 08:00:00', FUserName='管理员'"));
    FakeMessages msgs;
    Run run(db, 3); // closed through the frame twice, then "退出系统"
    activate(run.logic, msgs);
    QCOMPARE(run.shown, (QStringList{"管理员/系统管理员", "管理员/系统管理员", "管理员/系统管理员"}));
    QVERIFY(run.logic.programEnding());
    // The automatic path compares no password and writes no login time.
    QCOMPARE(db.scalar("select FInDate from TUser").toString(), QStringLiteral("2024-05-01 08:00:00"));
    // Once the program ends nothing opens again.
    activate(run.logic, msgs);
    QCOMPARE(run.shown.size(), 3);
}

void TestLogin::activationWhileMainWindowIsOpenOpensNoSecond()
{
    // The login window's first activation is queued when it shows; an
    // operator quicker than that is already in the main window when it
    // arrives, with the automatic login ticked.
    TestDb db("abc123");
    QVERIFY(db.ok());
    QVERIFY(db.exec("update TUser set FZddl=1, FJzmm=1, FUserName='管理员'"));
    FakeMessages msgs;
    LoginLogic *self = nullptr;
    int open = 0, mostOpen = 0, shows = 0;
    LoginLogic logic(db.connection(), db.session(), [&] {
        ++shows;
        mostOpen = std::max(mostOpen, ++open);
        activate(*self, msgs); // the late activation
        --open;
        return true; // "退出系统"
    });
    self = &logic;
    logic.fields.code = QStringLiteral("Admin");
    logic.fields.password = QStringLiteral("abc123");
    logic.fields.autoLogin = true;
    clickOk(logic, msgs);
    QCOMPARE(shows, 1);
    QCOMPARE(mostOpen, 1);
    QVERIFY(logic.programEnding());
}

void TestLogin::heldBackAutoLoginWaitsForOneLogin()
{
    // Shift at start: main() holds the automatic login back.
    TestDb db("abc123");
    QVERIFY(db.ok());
    QVERIFY(db.exec("update TUser set FZddl=1, FJzmm=0, FInDate='2024-05-01 08:00:00', FUserName='管理员'"));
    FakeMessages msgs;
    Run run(db, 2); // closed through the frame once, then "退出系统"
    run.logic.holdBackAutoLogin();
    activate(run.logic, msgs);
    QVERIFY(run.shown.isEmpty());
    QVERIFY(run.logic.fields.autoLogin && run.logic.fields.remember);
    QCOMPARE(run.logic.fields.password, LoginLogic::placeholder());
    // Every later activation (here after a box) waits as well.
    activate(run.logic, msgs);
    QVERIFY(run.shown.isEmpty());

    // "确定" with the choices left as they are logs in and stores them; from
    // then on the automatic login works again.
    clickOk(run.logic, msgs);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(run.shown, (QStringList{"管理员/系统管理员", "管理员/系统管理员"}));
    QCOMPARE(db.scalar("select FZddl from TUser").toInt(), 1);
    QCOMPARE(db.scalar("select FJzmm from TUser").toInt(), 1);
}

void TestLogin::mostRecentOperatorComesFirst()
{
    TestDb db;
    QVERIFY(db.ok());
    addOperator(db, "Op2", "小王", QString());
    addOperator(db, "Op3", "小李", QString());
    QVERIFY(db.exec("update TUser set FInDate='2024-05-02 10:00:00' where FUserCode='Op2'"));
    QVERIFY(db.exec("update TUser set FInDate='2024-05-01 10:00:00' where FUserCode='Op3'"));
    FakeMessages msgs;
    Run run(db);
    activate(run.logic, msgs);
    QCOMPARE(run.logic.fields.code, QStringLiteral("Op2"));

    // Logging in as Op3 makes it the most recent one.
    run.logic.fields.code = "op3";
    clickOk(run.logic, msgs);
    QCOMPARE(run.shown, QStringList{"小李/一般用户"});
    Run next(db);
    activate(next.logic, msgs);
    QCOMPARE(next.logic.fields.code, QStringLiteral("Op3"));
}

void TestLogin::emptyUserTable()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec("delete from TUser"));
    FakeMessages msgs;
    Run run(db);
    run.logic.fields.code = "Admin";
    activate(run.logic, msgs);
    QCOMPARE(run.logic.fields.code, QString());
    QVERIFY(!run.logic.fields.remember && !run.logic.fields.autoLogin);

    clickOk(run.logic, msgs);
    QCOMPARE(msgs.last(), QStringLiteral("用户名不能为空！"));
    run.logic.fields.code = "x";
    run.logic.fields.password = "y";
    clickOk(run.logic, msgs);
    QCOMPARE(msgs.texts(), (QStringList{"用户名不能为空！", "您输入的用户名或密码错误！"}));
    QVERIFY(run.shown.isEmpty());
}

void TestLogin::databaseErrorShowsOnceAndOpensNothing()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(QSqlQuery(db.connection().database()).exec("drop table TUser"));
    FakeMessages msgs;
    Run run(db);
    activate(run.logic, msgs);
    QCOMPARE(msgs.count(FakeMessages::Error), 1);

    // "确定" fails, and the activation after its box fails once more: no loop.
    msgs.clear();
    run.logic.fields.code = "Admin";
    clickOk(run.logic, msgs);
    QCOMPARE(msgs.count(FakeMessages::Error), 2);
    QCOMPARE(msgs.shown.size(), 2);
    QVERIFY(run.shown.isEmpty());
}

void TestLogin::setupPasswordLogsIn()
{
    // The setup tool writes a hash; the login accepts its password in any case.
    TestDb db;
    QVERIFY(db.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath("fresh.mdb");
    QString err;
    QVERIFY2(SetupDb::create(path, "Ab12cd", &err), qPrintable(err));
    db.connection().close();
    db.connection().setConnectionString(Connection::connectionStringFor(path));
    QVERIFY(db.connection().open());
    QVERIFY(noReadablePasswords(db));

    FakeMessages msgs;
    Run run(db);
    run.logic.fields.code = "admin";
    run.logic.fields.password = "AB12CD";
    clickOk(run.logic, msgs);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(run.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
