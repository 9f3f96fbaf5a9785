// The shell's windows as the operator meets them: the login window's keys,
// limits and first activation, Shift keeping its automatic login back, the
// password box emptied on logging out, the information pages with their link
// areas (live only with a web address in ZIRiru.ini), the two small dialogs,
// the small windows' frames, message boxes wide enough for their caption, and
// what the shell registers for the main window.
#include "app/ui/navigation.h"
#include "app/ui/qtmessages.h"
#include "app/ui/textlimit.h"
#include "core/appdir.h"
#include "core/inifile.h"
#include "report/reportdesigner.h"
#include "report/reportdesignerdocument.h"
#include "shell/backupwindow.h"
#include "shell/infopage.h"
#include "shell/loginwindow.h"
#include "shell/mainwindow.h"
#include "shell/passwordwindow.h"
#include "shell/shellwindows.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// The host lies under .test, a domain reserved for testing that no public name server resolves.
// The path /baby/ is there so that the link tests can tell the whole address, which is opened,
// from the host alone, which is what a link shows.
const QString kAddress = QStringLiteral("https://help.ziriru.test/baby/");

// The web address of the information pages, as an installer sets it.
void setWebAddress(const QString &value)
{
    // QVERIFY in a helper returns from the helper only: a failed write marks the test as failed,
    // but the caller runs on. Each caller builds its TestDb before it calls this.
    QVERIFY(IniFile(AppDir::file(QStringLiteral("ZIRiru.ini"))).writeString("Maker", "WebAddress", value));
}

// How many pixels of the picture are of `color` (the cores of the glyphs
// drawn in it, on a dark picture far from every link colour).
int pixelsOf(const QImage &img, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // The three channel differences are added, and a pixel counts below 100. A pixel off
            // by 30 in each channel sums to 90 and counts; one off by 34 in each sums to 102 and
            // does not. Glyph edges blended far into the dark picture drop out this way, so the
            // result is less than the full glyph area.
            n += qAbs(qRed(p) - color.red()) + qAbs(qGreen(p) - color.green()) +
                             qAbs(qBlue(p) - color.blue()) <
                         100
                     ? 1
                     : 0;
        }
    return n;
}

// The next control the Tab key reaches.
QWidget *nextTab(QWidget *w)
{
    // The focus chain is a ring that also holds labels and other widgets the Tab key passes over,
    // so the loop goes on until a widget's policy has the TabFocus bit, which StrongFocus contains
    // too. If no other widget qualifies, the walk comes back round and `w` itself is returned.
    // Visibility is not looked at, so this works on a window that was never shown.
    QWidget *n = w->nextInFocusChain();
    while (n != w && !(n->focusPolicy() & Qt::TabFocus))
        n = n->nextInFocusChain();
    return n;
}
} // namespace

// QtTest runs each private slot as a test, once for each row where a slot of the same name ending
// in _data supplies rows. The login tests hand LoginWindow a function that takes the main window's
// place: it returns true when the operator leaves the program, which closes the login window, and
// false when only the main window was closed, which brings the login back.
class TestShellWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void loginWindowControls();
    void loginFirstShowLogsInAutomatically();
    void loginEnterMovesFocus();
    void loginWrongPasswordEmptiesThePasswordBox();
    void loginPasswordTakesThirtyTwoCharacters();
    void loginTypingReplacesRememberedPassword();
    void loginCancelCloses();
    void loginShiftAtStartWaitsForOk();
    void loginShiftWhileMainWindowClosesWaitsForOk();
    void loginPasswordEmptiedWhenMainWindowCloses_data();
    void loginPasswordEmptiedWhenMainWindowCloses();

    void webAddressSetting_data();
    void webAddressSetting();
    void linkAreas_data();
    void linkAreas();
    void linksDrawnOnlyWithAnAddress_data();
    void linksDrawnOnlyWithAnAddress();
    void pagesWithoutPictures();
    void pagesLoadTheirPictures();
    void scrollingMovesPictureAndLinks();

    void passwordWindow();
    void backupWindow();
    void smallWindowsCannotBeMaximised();
    void messageBoxIsAsWideAsItsCaption_data();
    void messageBoxIsAsWideAsItsCaption();
    void saveQuestionHasThreeAnswers_data();
    void saveQuestionHasThreeAnswers();
    void registeredItems();
    void reportDesignFromTheMainWindow();
};

// QtTest calls this after every test and every data row, also after a failed one. The URL opener
// and the navigation items are shared by the whole process, and several openers capture local
// variables by reference, so one left in place would point into a test that has already returned.
void TestShellWindows::cleanup()
{
    InfoPage::setUrlOpener({});
    Navigation::clear();
}

void TestShellWindows::loginWindowControls()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    LoginWindow w(db.connection(), db.session(), msgs, [] { return true; });
    QCOMPARE(w.windowTitle(), QString::fromUtf8(kAppTitle));
    // The window has not been shown yet: the user code is filled in when it is built, not on its
    // first activation.
    QCOMPARE(child<QLineEdit>(&w, "userCodeBox")->text(), QStringLiteral("Admin"));
    QCOMPARE(child<QLineEdit>(&w, "passwordBox")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QCheckBox>(&w, "rememberBox")->text(), QStringLiteral("记住密码"));
    QCOMPARE(child<QCheckBox>(&w, "autoLoginBox")->text(), QStringLiteral("自动登录"));
    QVERIFY(!child<QCheckBox>(&w, "rememberBox")->isChecked() &&
            !child<QCheckBox>(&w, "autoLoginBox")->isChecked());
    // Tab order: code, password, 确定, 取消, 记住密码, 自动登录.
    const QList<QWidget *> order{child<QLineEdit>(&w, "userCodeBox"), child<QLineEdit>(&w, "passwordBox"),
                                 child<QPushButton>(&w, "okButton"),  child<QPushButton>(&w, "cancelButton"),
                                 child<QCheckBox>(&w, "rememberBox"), child<QCheckBox>(&w, "autoLoginBox")};
    // Compares neighbours, so six controls give five comparisons; the bound i + 1 keeps order[i +
    // 1] inside the list.
    for (int i = 0; i + 1 < order.size(); ++i)
        QCOMPARE(nextTab(order[i]), order[i + 1]);

    // Ticking "自动登录" with the mouse ticks "记住密码" too.
    QTest::mouseClick(child<QCheckBox>(&w, "autoLoginBox"), Qt::LeftButton, {},
                      QPoint(4, child<QCheckBox>(&w, "autoLoginBox")->height() / 2));
    QVERIFY(child<QCheckBox>(&w, "autoLoginBox")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "rememberBox")->isChecked());
    // The ticks must reach the logic's fields as well as the check boxes, for both the box clicked
    // and the one ticked along with it.
    QVERIFY(w.logic().fields.remember && w.logic().fields.autoLogin);
}

void TestShellWindows::loginFirstShowLogsInAutomatically()
{
    TestDb db;
    QVERIFY(db.ok());
    // FZddl is the stored automatic login and FJzmm the stored "记住密码". Only the first is set here,
    // yet both boxes must come up ticked below: an automatic login implies a remembered password.
    QVERIFY(db.exec("update TUser set FZddl=1, FJzmm=0, FInDate='2024-05-01 08:00:00'"));
    FakeMessages msgs;
    int shown = 0;
    LoginWindow w(db.connection(), db.session(), msgs, [&] {
        ++shown;
        return true; // "退出系统"
    });
    w.show();
    // The login starts from the window's activation, which arrives through the event loop after
    // show(), so the count is polled instead of read once.
    QTRY_COMPARE(shown, 1);
    QVERIFY(child<QCheckBox>(&w, "autoLoginBox")->isChecked());
    QVERIFY(child<QCheckBox>(&w, "rememberBox")->isChecked());
    QTRY_VERIFY(!w.isVisible()); // the program ends
}

void TestShellWindows::loginEnterMovesFocus()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    LoginWindow w(db.connection(), db.session(), msgs, [] { return true; });
    w.show();
    // QApplication::focusWidget() gives a widget only while one of the program's windows is
    // active, so the checks below would fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    child<QLineEdit>(&w, "userCodeBox")->setFocus();
    QTest::keyClick(child<QLineEdit>(&w, "userCodeBox"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "passwordBox"));
    // Key_Enter is the key on the number pad and Key_Return the one on the main block; Qt reports
    // them as two keys, and both must move the focus.
    QTest::keyClick(child<QLineEdit>(&w, "passwordBox"), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&w, "okButton"));
    QCOMPARE(msgs.texts(), QStringList()); // Enter never logs in from a field
}

void TestShellWindows::loginWrongPasswordEmptiesThePasswordBox()
{
    // The argument is the password the Admin user of this database logs in with, so "abc124" below
    // is wrong in its last character only.
    TestDb db("abc123");
    QVERIFY(db.ok());
    FakeMessages msgs;
    int mainWindows = 0;
    LoginWindow w(db.connection(), db.session(), msgs, [&] {
        ++mainWindows;
        return false; // the main window closed: back to the login
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *code = child<QLineEdit>(&w, "userCodeBox");
    auto *password = child<QLineEdit>(&w, "passwordBox");
    code->setText(QString());
    code->setFocus();
    // Typed as key events and not with setText(), so that the box reports an edit by the operator,
    // as it does in use.
    QTest::keyClicks(code, QStringLiteral("Admin"));
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("abc124"));
    QTest::mouseClick(child<QPushButton>(&w, "okButton"), Qt::LeftButton);
    QCOMPARE(msgs.texts(), QStringList{"您输入的用户名或密码错误！"});
    // The next try is typed at once, from an empty box; the code stays.
    QCOMPARE(password->text(), QString());
    QCOMPARE(w.logic().fields.password, QString());
    // The box's count says so too.
    const auto count = [password] {
        // The counter is a label inside the box, found by its object name. It is looked up at each
        // call, so each check reads the text as it stands at that moment.
        return password->findChild<QLabel *>(QString::fromLatin1(TextLimit::kCountName))->text();
    };
    QCOMPARE(count(), QStringLiteral("0/32"));
    // Polled, as the focus may come back only once the events waiting after the message have been
    // handled.
    QTRY_COMPARE(QApplication::focusWidget(), password);
    QCOMPARE(code->text(), QStringLiteral("Admin"));
    // With a null widget QTest sends the keys to whatever has the focus. The text arriving in the
    // password box therefore shows that the operator can type on without a click.
    QTest::keyClicks(nullptr, QStringLiteral("abc123"));
    QCOMPARE(password->text(), QStringLiteral("abc123"));
    QCOMPARE(count(), QStringLiteral("6/32"));
    // Logged in; the main window closes and the login is back, empty.
    QTest::mouseClick(child<QPushButton>(&w, "okButton"), Qt::LeftButton);
    // One and not two: the refused try above did not open the main window.
    QCOMPARE(mainWindows, 1);
    QCOMPARE(password->text(), QString());
    QCOMPARE(count(), QStringLiteral("0/32"));
    w.close();
}

void TestShellWindows::loginPasswordTakesThirtyTwoCharacters()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    LoginWindow w(db.connection(), db.session(), msgs, [] { return true; });
    // 32 whole characters (a new database's Admin has at least eight): an
    // emoji at the end is kept whole, never halved.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString thirtyOne(31, QLatin1Char('a'));
    // The limit counts characters, not UTF-16 units. The emoji takes two units, so 31 letters and
    // the emoji are 32 characters in 33 units, and only the "x" is cut. A limit of 32 units would
    // have split the emoji's pair. insert() brings the whole text in at once, as pasting does.
    child<QLineEdit>(&w, "passwordBox")->insert(thirtyOne + emoji + "x");
    QCOMPARE(child<QLineEdit>(&w, "passwordBox")->text(), thirtyOne + emoji);
    child<QLineEdit>(&w, "passwordBox")->clear();
    // The same limit met key by key: "b" is the 32nd character and stays, "c" would be the 33rd
    // and is refused.
    QTest::keyClicks(child<QLineEdit>(&w, "passwordBox"), thirtyOne + "bc");
    QCOMPARE(child<QLineEdit>(&w, "passwordBox")->text(), thirtyOne + "b");
    QCOMPARE(w.logic().fields.password, thirtyOne + "b");
    // The placeholder is what the box shows for a remembered password. It is the same six
    // characters for every user, so it tells nothing about the real length.
    QCOMPARE(LoginLogic::placeholder().size(), 6);
}

void TestShellWindows::loginTypingReplacesRememberedPassword()
{
    TestDb db("abc123");
    QVERIFY(db.ok());
    // The password is remembered but automatic login is off, so an activation fills in the window
    // and then waits.
    QVERIFY(db.exec("update TUser set FZddl=0, FJzmm=1, FInDate='2024-05-01 08:00:00'"));
    FakeMessages msgs;
    int shown = 0;
    LoginWindow w(db.connection(), db.session(), msgs, [&] {
        ++shown;
        return true;
    });
    // Called directly, so the fields are filled at once without showing the window or waiting for
    // a real activation.
    w.onActivated();
    QCOMPARE(child<QLineEdit>(&w, "passwordBox")->text(), LoginLogic::placeholder());
    QVERIFY(child<QCheckBox>(&w, "rememberBox")->isChecked());
    QVERIFY(w.logic().fields.passwordRemembered);
    // The operator edits the box: no longer the remembered credential.
    QTest::keyClick(child<QLineEdit>(&w, "passwordBox"), Qt::Key_Backspace);
    // Backspace cuts the six-character placeholder to five and "x" makes it six again. The length
    // is as before, so the change must be noticed from the edit itself and not from the length.
    QTest::keyClicks(child<QLineEdit>(&w, "passwordBox"), "x");
    QVERIFY(!w.logic().fields.passwordRemembered);
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(shown, 0);
    QCOMPARE(msgs.texts(), QStringList{"您输入的用户名或密码错误！"});
    // After the box the password box is empty: the remembered password is
    // not filled in again for whoever typed the wrong one.
    QCOMPARE(child<QLineEdit>(&w, "passwordBox")->text(), QString());
    QVERIFY(!w.logic().fields.passwordRemembered);
    // A second click with the box still empty must fail as well: the stored password must not be
    // used behind an empty box.
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(shown, 0);
    QTest::keyClicks(child<QLineEdit>(&w, "passwordBox"), "abc123");
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(shown, 1);
}

void TestShellWindows::loginCancelCloses()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    LoginWindow w(db.connection(), db.session(), msgs, [] { return true; });
    w.show();
    child<QPushButton>(&w, "cancelButton")->click();
    // click() runs the button's handler before it returns, so the window is already hidden and no
    // waiting is needed.
    QVERIFY(!w.isVisible());
}

void TestShellWindows::loginShiftAtStartWaitsForOk()
{
    TestDb db("abc123");
    QVERIFY(db.ok());
    QVERIFY(db.exec("update TUser set FZddl=1, FJzmm=1, FInDate='2024-05-01 08:00:00'"));
    FakeMessages msgs;
    int shown = 0;
    {
        LoginWindow w(db.connection(), db.session(), msgs, [&] {
            ++shown;
            return true;
        });
        // The logic asks this function for the keys held down, so the test needs no real keyboard.
        // It is set before show() because the first activation already consults it.
        w.logic().keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
        w.show();
        // Something that must not happen cannot be polled for, as a count of 0 would pass at once.
        // The fixed wait gives the activation time to run and to log in wrongly if it were going
        // to.
        QTest::qWait(50); // the first activation has run
        QCOMPARE(shown, 0);
        QVERIFY(w.isVisible());
        // The stored choices are shown so that the operator can change them.
        QCOMPARE(child<QLineEdit>(&w, "userCodeBox")->text(), QStringLiteral("Admin"));
        QCOMPARE(child<QLineEdit>(&w, "passwordBox")->text(), LoginLogic::placeholder());
        QVERIFY(child<QCheckBox>(&w, "autoLoginBox")->isChecked());

        // Shift let go: the window still waits until the operator logs in.
        w.logic().keyboardModifiers = {};
        // The click is aimed 4 pixels from the left at half height, where the tick box is drawn. A
        // check box reacts only over its box and words, and the middle of a wide one, where QTest
        // clicks by default, may be blank.
        QTest::mouseClick(child<QCheckBox>(&w, "autoLoginBox"), Qt::LeftButton, {},
                          QPoint(4, child<QCheckBox>(&w, "autoLoginBox")->height() / 2));
        QVERIFY(!child<QCheckBox>(&w, "autoLoginBox")->isChecked());
        QCOMPARE(shown, 0);
        // The box still holds the placeholder, so this logs in with the remembered password
        // although nothing was typed.
        child<QPushButton>(&w, "okButton")->click();
        QCOMPARE(shown, 1);
        QCOMPARE(msgs.texts(), QStringList());
    }
    // The choices are stored by the login itself: automatic login was unticked and is now 0, while
    // the remembered password stays 1. The first window has been destroyed at the end of its
    // block, so the next one can know these values only from the database.
    QCOMPARE(db.scalar("select FZddl from TUser where FUserCode='Admin'").toInt(), 0);
    QCOMPARE(db.scalar("select FJzmm from TUser where FUserCode='Admin'").toInt(), 1);

    // The next start, without Shift, waits with the remembered password.
    LoginWindow next(db.connection(), db.session(), msgs, [&] {
        ++shown;
        return true;
    });
    next.logic().keyboardModifiers = {};
    next.show();
    QTest::qWait(50);
    // Still the 1 from the first window: the new one has filled in its fields but opened nothing.
    QCOMPARE(shown, 1);
    QCOMPARE(child<QLineEdit>(&next, "passwordBox")->text(), LoginLogic::placeholder());
}

void TestShellWindows::loginShiftWhileMainWindowClosesWaitsForOk()
{
    TestDb db("abc123");
    QVERIFY(db.ok());
    QVERIFY(db.exec("update TUser set FZddl=1, FJzmm=0, FInDate='2024-05-01 08:00:00'"));
    FakeMessages msgs;
    // Shared by reference between the two functions below: the main window's function sets it
    // while it closes, and the login window reads it when it comes back.
    Qt::KeyboardModifiers held = Qt::NoModifier;
    int shown = 0;
    LoginWindow w(db.connection(), db.session(), msgs, [&] {
        ++shown;
        // Only the first main window ends with Shift held and returns to the login; the second
        // leaves the program, which lets the test finish with the login window closed.
        if (shown == 1) {
            held = Qt::ShiftModifier; // the operator holds Shift and closes the main window
            return false;
        }
        return true; // "退出系统"
    });
    w.logic().keyboardModifiers = [&] { return held; };
    w.show();
    QTRY_COMPARE(shown, 1);
    // The login window is activated again when the main window has gone. The pause lets that
    // happen, since a second automatic login would come only then.
    QTest::qWait(50);
    QCOMPARE(shown, 1); // not logged in again
    QVERIFY(w.isVisible());
    QCOMPARE(child<QLineEdit>(&w, "userCodeBox")->text(), QStringLiteral("Admin"));
    QVERIFY(child<QCheckBox>(&w, "autoLoginBox")->isChecked());

    // A box of the login window brings it back to the front: it keeps waiting.
    held = Qt::NoModifier;
    // An unknown user code makes the login fail and brings up a message, after which the window is
    // in front again. Shift is released by now and "自动登录" is still ticked, so only the earlier
    // decision to wait holds a new login back.
    child<QLineEdit>(&w, "userCodeBox")->clear();
    QTest::keyClicks(child<QLineEdit>(&w, "userCodeBox"), "x");
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(msgs.texts(), QStringList{"您输入的用户名或密码错误！"});
    QCOMPARE(shown, 1);

    // The operator filled in again logs in with the password typed anew.
    QCOMPARE(child<QLineEdit>(&w, "userCodeBox")->text(), QStringLiteral("Admin"));
    // Nothing was remembered for this user (FJzmm is 0), so the box is empty and not filled with
    // the placeholder.
    QCOMPARE(child<QLineEdit>(&w, "passwordBox")->text(), QString());
    QTest::keyClicks(child<QLineEdit>(&w, "passwordBox"), "abc123");
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(shown, 2);
    QTRY_VERIFY(!w.isVisible());
}

void TestShellWindows::loginPasswordEmptiedWhenMainWindowCloses_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("password not remembered") << false;
    QTest::newRow("password remembered") << true;
}

void TestShellWindows::loginPasswordEmptiedWhenMainWindowCloses()
{
    QFETCH(bool, remember);
    TestDb db("abc123");
    QVERIFY(db.ok());
    FakeMessages msgs;
    int shown = 0;
    LoginWindow w(db.connection(), db.session(), msgs, [&] {
        ++shown;
        return false; // closed through its frame: back to the login window
    });
    // Set before show(), so that the keys held on the machine running the tests play no part.
    w.logic().keyboardModifiers = {};
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLineEdit *password = child<QLineEdit>(&w, "passwordBox");
    password->setFocus();
    QTest::keyClicks(password, "abc123");
    // Ticked after the password was typed: this must not clear the box or spoil what was entered,
    // as the login below has to succeed in both rows.
    if (remember)
        child<QCheckBox>(&w, "rememberBox")->click();
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(shown, 1);
    QCOMPARE(msgs.texts(), QStringList());

    QCOMPARE(child<QLineEdit>(&w, "userCodeBox")->text(), QStringLiteral("Admin"));
    QCOMPARE(password->text(), remember ? LoginLogic::placeholder() : QString());
    // Without the remembered password nobody gets in with one click.
    child<QPushButton>(&w, "okButton")->click();
    // Remembered: the placeholder is accepted, a second main window opens and the count is 2. Not
    // remembered: the empty password is refused, the count stays 1 and the one message is the
    // refusal.
    QCOMPARE(shown, remember ? 2 : 1);
    QCOMPARE(msgs.texts(), remember ? QStringList() : QStringList{"您输入的用户名或密码错误！"});
}

void TestShellWindows::linkAreas_data()
{
    QTest::addColumn<bool>("instructions");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("area");
    // The areas are in the coordinates of the whole scrolled page, not of the visible part, which
    // is why y goes up to 7077 although a scroll page is only 698 high.
    QTest::newRow("instructions websiteLink") << true << "websiteLink" << QRect(652, 188, 264, 21);
    QTest::newRow("instructions helpLink") << true << "helpLink" << QRect(74, 3616, 275, 21);
    QTest::newRow("instructions supportLink") << true << "supportLink" << QRect(694, 7077, 275, 21);
    QTest::newRow("knowledge moreKnowledgeLink") << false << "moreKnowledgeLink" << QRect(664, 201, 264, 21);
}

void TestShellWindows::webAddressSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("address"); // empty: none
    QTest::newRow("https") << "https://help.ziriru.test/baby/"
                           << "https://help.ziriru.test/baby/";
    // Blanks at both ends are dropped before the address is judged; a setting of blanks only
    // therefore counts as empty.
    QTest::newRow("blanks around") << "  http://help.ziriru.test  "
                                   << "http://help.ziriru.test";
    QTest::newRow("bare host") << "www.ziriru.test"
                               << "http://www.ziriru.test";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("no host") << "https://"
                             << "";
    // A scheme other than http and https gives no address at all. What passes here is handed to
    // the URL opener at a click, so a local file, a script or a mail address must not get through.
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("other scheme") << "mailto:help@ziriru.test"
                                  << "";
}

void TestShellWindows::webAddressSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, address);
    QCOMPARE(InfoLayout::webAddressFrom(setting), address.isEmpty() ? QUrl() : QUrl(address));

    TestDb db;
    QVERIFY(db.ok());
    // Without the file there is no address. This first read also matters for the last check: the
    // setting is written afterwards and must be seen, so an earlier answer may not be kept.
    QVERIFY(InfoLayout::webAddress().isEmpty()); // no ZIRiru.ini
    setWebAddress(setting);
    // The rows are judged by webAddressFrom() above; here the same text goes through the file, and
    // must give the same address after being written and read back.
    QCOMPARE(InfoLayout::webAddress(), InfoLayout::webAddressFrom(setting));
}

void TestShellWindows::linkAreas()
{
    QFETCH(bool, instructions);
    QFETCH(QString, name);
    QFETCH(QRect, area);
    TestDb db;
    QVERIFY(db.ok());
    setWebAddress(kAddress);
    QList<QUrl> opened;
    // Collects the addresses instead of starting a browser. The list is captured by reference and
    // must outlive every click made in this test.
    InfoPage::setUrlOpener([&](const QUrl &u) { opened << u; });
    // The two branches create different classes, so one is cast to the common base to give the
    // conditional a single type.
    std::unique_ptr<InfoPage> page(instructions ? static_cast<InfoPage *>(new InstructionsPage)
                                                : new GrowthKnowledgePage);
    QCOMPARE(page->windowTitle(), instructions ? QStringLiteral("操作说明") : QStringLiteral("生长发育知识"));
    // The picture starts left of the page's edge, by 5 or 40 pixels. The link areas are placed on
    // the page and not on the picture, so their x values are not shifted with it.
    QCOMPARE(child<QLabel>(page.get(), "picture")->pos(), instructions ? QPoint(-5, 0) : QPoint(-40, 0));
    QCOMPARE(page->links().size(), instructions ? 3 : 1);
    LinkArea *link = page->link(name);
    QVERIFY(link);
    QCOMPARE(link->geometry(), area);
    QVERIFY(link->isLink());
    // The link shows the host without scheme or path, while the click below must open the full
    // address, /baby/ included.
    QVERIFY2(link->text().endsWith(QStringLiteral("help.ziriru.test")), qPrintable(link->text()));
    // The hand over the link only; the picture keeps the arrow.
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(child<QLabel>(page.get(), "picture")->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(child<QWidget>(page.get(), "content")->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(opened, QList<QUrl>{QUrl(kAddress)});
    // A press that ends outside the area is no click.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(10, 10));
    // x = -20 lies left of the area. Qt still sends the release to the widget that got the press,
    // so the link itself has to check where the button was let go.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-20, 10));
    QCOMPARE(opened.size(), 1);
}

void TestShellWindows::linksDrawnOnlyWithAnAddress_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("no address") << "";
    QTest::newRow("address") << kAddress;
}

void TestShellWindows::linksDrawnOnlyWithAnAddress()
{
    QFETCH(QString, setting);
    TestDb db;
    QVERIFY(db.ok());
    // For the row without an address the file is not written at all, so this covers a missing
    // setting, not an empty one.
    if (!setting.isEmpty())
        setWebAddress(setting);
    // Dark pictures, far from every link colour.
    for (const InfoLayout::Page *p : {&InfoLayout::instructions(), &InfoLayout::growthKnowledge()}) {
        QImage img(p->pictureSize, QImage::Format_RGB32);
        img.fill(QColor(0x30, 0x30, 0x30));
        // The pictures go under the file names the pages load, and before the pages are built
        // below, which read them from there.
        QVERIFY(img.save(AppDir::file(QString::fromUtf8(p->pictureFile)), "JPG"));
    }
    QList<QUrl> opened;
    InfoPage::setUrlOpener([&](const QUrl &u) { opened << u; });
    InstructionsPage use;
    GrowthKnowledgePage proff;
    for (InfoPage *page : {static_cast<InfoPage *>(&use), static_cast<InfoPage *>(&proff)}) {
        const InfoLayout::Page &layout =
            page == &use ? InfoLayout::instructions() : InfoLayout::growthKnowledge();
        QCOMPARE(page->webAddress().isEmpty(), setting.isEmpty());
        for (const InfoLayout::Link &l : layout.links) {
            LinkArea *link = page->link(QString::fromLatin1(l.name));
            QVERIFY(link);
            // grab() paints the page with its children into a picture, even for a window not
            // shown. The link's geometry is in the page's coordinates, so it cuts out just this
            // link with the picture behind it.
            const QImage shown = child<QWidget>(page, "content")->grab(link->geometry()).toImage();
            if (setting.isEmpty()) {
                // Nothing to see, nothing to click.
                QVERIFY(!link->isLink());
                QVERIFY(link->text().trimmed().isEmpty());
                QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
                // The dark fill is 48 in each channel. For a pure blue, say, the distance would be
                // 48 + 48 + 207 = 303, far over the limit of 100, so a count above 0 can come only
                // from link text.
                QCOMPARE(pixelsOf(shown, QColor::fromRgb(l.color)), 0);
            } else {
                QVERIFY(link->isLink());
                QVERIFY2(link->text().startsWith(QString::fromUtf8(l.lead)), l.name);
                // A lower bound and not an exact count, because the number of pixels depends on
                // the font and its smoothing.
                QVERIFY2(pixelsOf(shown, QColor::fromRgb(l.color)) >= 150, l.name); // the lead and the host
            }
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(30, 10));
        }
    }
    // Every link was clicked in both rows: the three of the instructions and the one of the
    // knowledge page make 4 with an address, and without one none may open.
    QCOMPARE(opened.size(), setting.isEmpty() ? 0 : 4);
}

void TestShellWindows::pagesWithoutPictures()
{
    TestDb db;
    QVERIFY(db.ok());
    // Makes sure of the starting point: with a picture left in the directory the checks for an
    // empty pixmap would prove nothing.
    QVERIFY(!QFile::exists(AppDir::file("CZSM.jpg")));
    setWebAddress(kAddress);
    int opened = 0;
    InfoPage::setUrlOpener([&](const QUrl &) { ++opened; });
    InstructionsPage use;
    GrowthKnowledgePage proff;
    QVERIFY(child<QLabel>(&use, "picture")->pixmap().isNull());
    QVERIFY(child<QLabel>(&proff, "picture")->pixmap().isNull());
    for (LinkArea *l : use.links() + proff.links())
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(opened, 4); // the links still work
}

void TestShellWindows::pagesLoadTheirPictures()
{
    TestDb db;
    QVERIFY(db.ok());
    for (const InfoLayout::Page *p : {&InfoLayout::instructions(), &InfoLayout::growthKnowledge()}) {
        QImage img(p->pictureSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(AppDir::file(QString::fromUtf8(p->pictureFile)), "JPG"));
    }
    InstructionsPage use;
    GrowthKnowledgePage proff;
    QCOMPARE(child<QLabel>(&use, "picture")->pixmap().size(), QSize(1000, 7273));
    // The label takes the size of its picture, so nothing is scaled or cut; the position of the
    // links on the page relies on this.
    QCOMPARE(child<QLabel>(&use, "picture")->size(), QSize(1000, 7273));
    QCOMPARE(child<QLabel>(&proff, "picture")->pixmap().size(), QSize(1059, 965));
}

void TestShellWindows::scrollingMovesPictureAndLinks()
{
    TestDb db;
    QVERIFY(db.ok());
    InstructionsPage use;
    QCOMPARE(child<QWidget>(&use, "scrollBox")->geometry(), InfoLayout::kScrollBox);
    QCOMPARE(child<QScrollBar>(&use, "scrollBar")->geometry(), InfoLayout::kScrollBar);
    QCOMPARE(child<QScrollBar>(&use, "scrollBar")->pageStep(), 698);
    QCOMPARE(child<QScrollBar>(&use, "scrollBar")->singleStep(), 1);
    // A range of 0..7224 with a page of 698 ends where the picture ends.
    QCOMPARE(child<QScrollBar>(&use, "scrollBar")->maximum(), 7224 - 698 + 1);
    // Link and picture must move by the same 3500 pixels: the link goes from 3616 to 116 and the
    // picture's top from 0 to -3500, while their x values stay. If only one of them moved, the
    // links would no longer lie over their places in the picture.
    child<QScrollBar>(&use, "scrollBar")->setValue(3500);
    QCOMPARE(child<LinkArea>(&use, "helpLink")->mapTo(child<QWidget>(&use, "scrollBox"), QPoint(0, 0)),
             QPoint(74, 3616 - 3500));
    QCOMPARE(child<QLabel>(&use, "picture")->mapTo(child<QWidget>(&use, "scrollBox"), QPoint(0, 0)),
             QPoint(-5, -3500));

    GrowthKnowledgePage proff;
    // 964 - 698 + 1 is 267, and 267 plus the page of 698 gives 965, the height of this page's
    // picture: the last position shows its bottom row.
    QCOMPARE(child<QScrollBar>(&proff, "scrollBar")->maximum(), 964 - 698 + 1);
}

void TestShellWindows::passwordWindow()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    PasswordWindow w(db.connection(), msgs);
    QCOMPARE(w.windowTitle(), QStringLiteral("修改密码"));
    QCOMPARE(w.size(), QSize(319, 207));
    QCOMPARE(child<QLineEdit>(&w, "userCodeBox")->echoMode(), QLineEdit::Normal);
    for (QLineEdit *e : {child<QLineEdit>(&w, "passwordBox"), child<QLineEdit>(&w, "newPasswordBox"),
                         child<QLineEdit>(&w, "confirmPasswordBox")}) {
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        // 33 keys are pressed and 32 characters stay. Each of the three password boxes is then set
        // to "123456", so that the steps below start from known values.
        QTest::keyClicks(e, QString(33, QLatin1Char('7')));
        QCOMPARE(e->text(), QString(32, QLatin1Char('7')));
        e->setText(QStringLiteral("123456"));
    }
    const QList<QWidget *> order{
        child<QLineEdit>(&w, "userCodeBox"),    child<QLineEdit>(&w, "passwordBox"),
        child<QLineEdit>(&w, "newPasswordBox"), child<QLineEdit>(&w, "confirmPasswordBox"),
        child<QPushButton>(&w, "okButton"),     child<QPushButton>(&w, "cancelButton")};
    for (int i = 0; i + 1 < order.size(); ++i)
        QCOMPARE(nextTab(order[i]), order[i + 1]);

    // A refusal leaves the window open with what was typed; success closes it.
    QCoreApplication::processEvents(); // a box about the cut typing shows now
    // Emptied after the pending events have run, so that a message about the cut typing cannot be
    // mistaken for an answer to the OK button.
    msgs.clear();
    child<QLineEdit>(&w, "userCodeBox")->setText("Admin");
    // "12345" against "123456": one character short, enough for the two new passwords to differ.
    child<QLineEdit>(&w, "confirmPasswordBox")->setText("12345");
    w.show();
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(msgs.last(), QStringLiteral("您输入的新密码与确认新密码不一致！"));
    QVERIFY(w.isVisible());
    QCOMPARE(child<QLineEdit>(&w, "newPasswordBox")->text(), QStringLiteral("123456"));
    child<QLineEdit>(&w, "confirmPasswordBox")->setText("123456");
    child<QPushButton>(&w, "okButton")->click();
    QCOMPARE(msgs.last(), QStringLiteral("密码修改成功！"));
    QVERIFY(!w.isVisible());
    // The dialog's result is what a caller of exec() gets back, so a change that went through must
    // end as accepted and not just hide the window.
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void TestShellWindows::backupWindow()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    BackupWindow w(db.connection(), msgs);
    QCOMPARE(w.windowTitle(), QStringLiteral("数据库备份"));
    QCOMPARE(w.size(), QSize(408, 91));
    QCOMPARE(child<QPushButton>(&w, "browseButton")->text(), QStringLiteral("浏览"));
    w.show();
    // A path of blanks only counts as no path: the window asks for one and does not try to write a
    // file.
    child<QLineEdit>(&w, "pathBox")->setText("  ");
    child<QPushButton>(&w, "backupButton")->click();
    QCOMPARE(msgs.texts(), QStringList{"请选择备份路径！"});
    QTemporaryDir out;
    child<QLineEdit>(&w, "pathBox")->setText(out.filePath("b.mdb"));
    child<QPushButton>(&w, "backupButton")->click();
    QCOMPARE(msgs.last(), QStringLiteral("数据备份完成！"));
    // Unlike the password window, this one does not close on success; only the button below closes
    // it.
    QVERIFY(w.isVisible()); // stays open after a backup
    QVERIFY(QFile::exists(out.filePath("b.mdb")));
    child<QPushButton>(&w, "cancelButton")->click();
    QVERIFY(!w.isVisible());
}

void TestShellWindows::smallWindowsCannotBeMaximised()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    LoginWindow login(db.connection(), db.session(), msgs, [] { return true; });
    PasswordWindow password(db.connection(), msgs);
    BackupWindow backup(db.connection(), msgs);
    for (QWidget *w : {static_cast<QWidget *>(&login), static_cast<QWidget *>(&password),
                       static_cast<QWidget *>(&backup)}) {
        // With CustomizeWindowHint Qt gives a window just the title bar buttons named in its
        // flags. Without it the platform's defaults are added, and a maximise box could come back
        // although its flag is not set.
        const Qt::WindowFlags f = w->windowFlags();
        // Only the buttons asked for: a close box, and no maximise box.
        QVERIFY2(f.testFlag(Qt::CustomizeWindowHint), qPrintable(w->windowTitle()));
        QVERIFY2(f.testFlag(Qt::WindowCloseButtonHint), qPrintable(w->windowTitle()));
        QVERIFY2(!f.testFlag(Qt::WindowMaximizeButtonHint), qPrintable(w->windowTitle()));
        // An equal minimum and maximum fixes the size, so the frame cannot be dragged larger
        // either.
        QCOMPARE(w->minimumSize(), w->maximumSize());
    }
    // The login window is the program's: it can still be minimised.
    QVERIFY(login.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Qt::Dialog contains the bit of Qt::Window, and testFlag() asks for all bits of a flag, so an
    // ordinary window does not pass for a dialog here.
    QVERIFY(!login.windowFlags().testFlag(Qt::Dialog));

    // The large windows keep theirs.
    MainWindow main(db.connection(), db.session(), msgs);
    InstructionsPage use;
    for (QWidget *w : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&use)})
        QVERIFY2(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), qPrintable(w->windowTitle()));
}

void TestShellWindows::messageBoxIsAsWideAsItsCaption_data()
{
    QTest::addColumn<QString>("caption"); // empty: the application title
    QTest::addColumn<QString>("text");
    QTest::newRow("application title") << ""
                                       << "保存成功！";
    QTest::newRow("own caption") << "数据库备份"
                                 << "请选择备份路径！";
    QTest::newRow("long text") << ""
                               << QString(
                                      QStringLiteral("备份作业出错，请检查您的路径及文件名是否输入正确！"));
}

void TestShellWindows::messageBoxIsAsWideAsItsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // The real message boxes are used here, not FakeMessages, because the width can only be
    // measured on a box that is on the screen.
    QtMessages messages;
    QString shownCaption;
    int width = 0;
    QFont font;
    // warning() blocks until its box is closed, so the timer has to be started first. It fires
    // inside the box's own event loop, measures the box and accepts it, which lets warning()
    // return. The captured variables are still alive then, as this function is waiting in that
    // call.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownCaption = box->windowTitle();
        width = box->width();
        font = box->font();
        box->accept();
    });
    messages.warning(text, caption);
    // An empty caption stands for the application title, so the width below is measured against
    // the caption really shown and not the one passed in.
    QCOMPARE(shownCaption, caption.isEmpty() ? QString::fromUtf8(kAppTitle) : caption);
    // The caption in the box's font, with room beside it for the title bar's
    // icon and close box.
    QVERIFY2(width >= QFontMetrics(font).horizontalAdvance(shownCaption) + 100,
             qPrintable(QString::number(width)));
}

void TestShellWindows::saveQuestionHasThreeAnswers_data()
{
    QTest::addColumn<QString>("press"); // a button's words, or "Esc"
    QTest::addColumn<int>("answer");
    QTest::newRow("保存") << QStringLiteral("保存") << int(Messages::SaveAnswer::Save);
    QTest::newRow("不保存") << QStringLiteral("不保存") << int(Messages::SaveAnswer::Discard);
    QTest::newRow("取消") << QStringLiteral("取消") << int(Messages::SaveAnswer::Cancel);
    // Esc must give the same answer as "取消": leaving the question unanswered may neither save nor
    // throw the changes away.
    QTest::newRow("Esc") << QStringLiteral("Esc") << int(Messages::SaveAnswer::Cancel);
}

void TestShellWindows::saveQuestionHasThreeAnswers()
{
    QFETCH(QString, press);
    QFETCH(int, answer);
    QStringList buttons;
    QString preset;
    // Started before askToSave(), which blocks: the function runs while the box is open and has to
    // close it, by a button or by Esc, or the call would not return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        // defaultButton() is null when none is set; the empty text then fails the comparison below
        // instead of crashing here.
        preset = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (press == QLatin1String("Esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // The words are compared whole, because "不保存" contains "保存" and a search for a part would
        // press both buttons.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == press)
                b->click();
    });
    const Messages::SaveAnswer got = QtMessages().askToSave(QStringLiteral("是否保存修改？"));
    // The order of the buttons in a message box depends on the platform, so they are sorted.
    // QString sorts by code unit: 不 (4E0D), 保 (4FDD), 取 (53D6), which is the order of the list
    // below.
    buttons.sort();
    QCOMPARE(buttons,
             (QStringList{QStringLiteral("不保存"), QStringLiteral("保存"), QStringLiteral("取消")}));
    QCOMPARE(preset, QStringLiteral("保存"));
    QCOMPARE(int(got), answer);
}

void TestShellWindows::registeredItems()
{
    TestDb db;
    // Starts from no items, so that the checks below see only what registerWindows() adds.
    Navigation::clear();
    FakeMessages msgs;
    Shell::registerWindows(db.connection(), msgs);
    using Navigation::Item;
    for (const Item item : {Item::Manual, Item::Knowledge, Item::ReportDesign, Item::Backup, Item::Password})
        QVERIFY2(Navigation::has(item), qPrintable(Navigation::caption(item)));
    QVERIFY(!Navigation::has(Item::Exit)); // the main window's own
}

void TestShellWindows::reportDesignFromTheMainWindow()
{
    // An administrator's "报表设计" opens the designer on the report's
    // template beside the program, within the screen.
    TestDb db;
    QVERIFY(db.ok());
    const QString path = AppDir::file(QStringLiteral("CPReport.fr3"));
    QVERIFY(QFile::copy(QStringLiteral(ZR_SOURCE_DIR "/data/CPReport.fr3"), path));
    FakeMessages msgs;
    // The right is set before the main window is built, and the windows are registered before it
    // too, so that the window finds both when it sets up its items.
    db.session().operatorRight = QStringLiteral("系统管理员");
    Shell::registerWindows(db.connection(), msgs);
    MainWindow w(db.connection(), db.session(), msgs);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString opened;
    QRect frame;
    // The click below blocks while the designer is open. The timer fires in the designer's event
    // loop, notes its file and frame and closes it, after which click() returns and the checks can
    // run.
    QTimer::singleShot(0, [&] {
        auto *designer = qobject_cast<ReportDesigner *>(QApplication::activeModalWidget());
        // If some other window is open, or none, `opened` stays empty and the comparison with the
        // path reports the failure, without a null pointer being used.
        if (!designer)
            return;
        opened = designer->document()->path();
        frame = designer->frameGeometry();
        designer->close();
    });
    w.item(QStringLiteral("报表设计"))->click();
    QCOMPARE(opened, path);
    // frameGeometry() includes the title bar and borders, so the whole frame has to fit into the
    // part of the screen that task bars leave free.
    QVERIFY(w.screen()->availableGeometry().contains(frame));
    QVERIFY(w.isVisible());
    // On a failure the texts of the messages are printed, joined by "|", so the log tells what the
    // shell complained about.
    QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the class with Q_OBJECT is declared in a .cpp file and its generated code must be
// compiled together with it.
QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
