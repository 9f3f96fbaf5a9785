// The main window: navigation for each right, greeting, status line, the
// greeting renewed when a window opened from the bar returns, and the exit.
#include "app/session.h"
#include "app/ui/navigation.h"
#include "core/appdir.h"
#include "core/clock.h"
#include "shell/mainwindow.h"
#include "shell/mainwindowlogic.h"
#include "support/fakemessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

// Drives the main window through its buttons, its clock slot and its keys, and compares captions,
// texts and message boxes with literal Chinese strings. A case that needs a window builds its own
// TestDb, FakeMessages and MainWindow, in that order, because the window is constructed from the
// other two. A _data method supplies rows to the method it is named after, which runs once per
// row. The registered item functions and the fixed clock live outside those objects, so cleanup()
// must reset them between cases.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void navigationFollowsRight_data();
    void navigationFollowsRight();
    void greeting_data();
    void greeting();
    void greetingKeepsTextOnDatabaseError();
    void statusLine();
    void greetingRenewedWhenItemWindowCloses();
    void itemWithoutWindowDoesNothing();
    void enterAndSpaceOpenTheItemWithTheFocus();
    void exitAsksFirst();
    void pictureWhenPresent();
};

// Qt Test calls this after each test function and each data row, also when a failed check has
// returned early from it.
void TestMainWindow::cleanup()
{
    // The registered functions hold references to locals of the test that set them, so one left
    // behind would point at variables that are gone.
    Navigation::clear();
    // An invalid time replaces the one that statusLine() fixes.
    Clock::setFixed(QDateTime());
}

// The full list belongs to exactly one text. The last row adds a single trailing blank and gets
// the short list, so the right is compared without trimming.
void TestMainWindow::navigationFollowsRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("admin");
    const QStringList all{"用户设置", "报表设计", "备份数据", "修改密码", "退出系统"};
    const QStringList ordinary{"备份数据", "修改密码", "退出系统"};
    QTest::newRow("administrator") << "系统管理员" << all;
    QTest::newRow("ordinary") << "一般用户" << ordinary;
    QTest::newRow("empty right") << "" << ordinary;
    QTest::newRow("right with a blank") << "系统管理员 " << ordinary;
}

void TestMainWindow::navigationFollowsRight()
{
    QFETCH(QString, right);
    QFETCH(QStringList, admin);
    TestDb db;
    QVERIFY(db.ok());
    // Set before the window is built, because the captions are read right after construction,
    // without showing it.
    db.session().operatorRight = right;
    FakeMessages msgs;
    MainWindow w(db.connection(), db.session(), msgs);
    QCOMPARE(w.sectionCaptions(), (QStringList{"测评分析", "专业知识", "系统管理"}));
    QCOMPARE(w.itemCaptions(0), (QStringList{"建立宝宝信息", "开始测评分析", "营养评价统计", "使用说明"}));
    QCOMPARE(w.itemCaptions(1), QStringList{"生长发育知识"});
    QCOMPARE(w.itemCaptions(2), admin);
    QCOMPARE(child<QToolBox>(&w, "navBar")->currentIndex(), 0); // the first section is open at the start
    // Runs over the captions of the current row, so an ordinary right has three icons checked and
    // the administrator five.
    for (const QString &caption : w.itemCaptions(2))
        QVERIFY(!w.item(caption)->icon().isNull());
}

// The pet name is used when there is one, otherwise the other name. The text NULL is a marker that
// greeting() turns into a database null.
void TestMainWindow::greeting_data()
{
    QTest::addColumn<QString>("small");
    QTest::addColumn<QString>("big");
    QTest::addColumn<QString>("firPage");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("pet name") << "乐乐"
                              << "王乐"
                              << "是"
                              << "祝 乐乐 健康成长！";
    QTest::newRow("pet name empty") << ""
                                    << "王乐"
                                    << "是"
                                    << "祝 王乐 健康成长！";
    QTest::newRow("pet name null") << "NULL"
                                   << "王乐"
                                   << "是"
                                   << "祝 王乐 健康成长！";
    // A recommended baby with no name still counts as recommended: the empty name leaves two
    // blanks in a row, and 您的宝宝 is not used.
    QTest::newRow("both names empty") << ""
                                      << ""
                                      << "是"
                                      << "祝  健康成长！";
    QTest::newRow("none recommended") << "乐乐"
                                      << "王乐"
                                      << "否"
                                      << "祝 您的宝宝 健康成长！";
}

// Checks the same row twice, first through the logic alone and then through a real window.
void TestMainWindow::greeting()
{
    QFETCH(QString, small);
    QFETCH(QString, big);
    QFETCH(QString, firPage);
    QFETCH(QString, greeting);
    TestDb db;
    QVERIFY(db.ok());
    // A QVariant made from the type alone is null, so the marker row stores a null while the
    // empty-name row stores an empty text.
    QVERIFY(db.exec("insert into BBInfor(BBCode,BBSmallName,BBBigName,FirPage) values('0001',:s,:b,:f)",
                    {{"s", small == "NULL" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(small)},
                     {"b", big},
                     {"f", firPage}}));
    FakeMessages msgs;
    QString text = "祝";
    QVERIFY(msgs.run(
        [&](Outcome &said) { return MainWindowLogic::refreshGreeting(db.connection(), &text, said); }));
    QCOMPARE(text, greeting);

    // The window greets on its first display.
    MainWindow w(db.connection(), db.session(), msgs);
    // Building the window does not fill in the name yet; the text changes with show().
    QCOMPARE(w.greeting(), QStringLiteral("祝"));
    w.show();
    QCOMPARE(w.greeting(), greeting);
    // Covers the direct call and the window together, since both use the same FakeMessages.
    QCOMPARE(msgs.texts(), QStringList());
}

// With the table dropped the query fails. The caller's text must survive unchanged, so a greeting
// already on display is not blanked, and the failure is told in one error box.
void TestMainWindow::greetingKeepsTextOnDatabaseError()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec("drop table BBInfor"));
    FakeMessages msgs;
    QString text = "祝 乐乐 健康成长！";
    QVERIFY(!msgs.run(
        [&](Outcome &said) { return MainWindowLogic::refreshGreeting(db.connection(), &text, said); }));
    QCOMPARE(text, QStringLiteral("祝 乐乐 健康成长！"));
    QCOMPARE(msgs.count(FakeMessages::Error), 1);
}

void TestMainWindow::statusLine()
{
    // Single digits in the month, day and time bring out the zero padding: 3:4:5 must read
    // 03:04:05.
    const QDateTime t(QDate(2024, 1, 2), QTime(3, 4, 5));
    QCOMPARE(MainWindowLogic::statusLine("管理员", t),
             QStringLiteral("  操作员：管理员") + QString(27, ' ') + QStringLiteral("日期：2024-01-02") +
                 QString(32, ' ') + QStringLiteral("时间：03:04:05"));

    TestDb db;
    QVERIFY(db.ok());
    Clock::setFixed(t);
    db.session().operatorName = "管理员"; // the display name, not the code
    FakeMessages msgs;
    MainWindow w(db.connection(), db.session(), msgs);
    QCOMPARE(w.statusText(), QString()); // empty until the first tick
    QCOMPARE(child<QTimer>(&w, "clockTimer")->interval(), 1000);
    QVERIFY(child<QTimer>(&w, "clockTimer")->isActive());
    // Calling the slot directly spares the test a wait of one second for the timer.
    w.onClockTick();
    QCOMPARE(w.statusText(), MainWindowLogic::statusLine("管理员", t));
    // One second on, 03:04:05 becomes 03:04:06, which shows that the tick reads the clock again.
    Clock::setFixed(t.addSecs(1));
    w.onClockTick();
    QVERIFY(w.statusText().endsWith(QStringLiteral("时间：03:04:06")));
}

// Starts with 乐乐 recommended and 豆豆 not. Each opened window swaps the two, so the name must change
// after each click; a greeting read once and kept would fail at the second comparison.
void TestMainWindow::greetingRenewedWhenItemWindowCloses()
{
    TestDb db;
    QVERIFY(db.ok());
    QVERIFY(db.exec("insert into BBInfor(BBCode,BBSmallName,FirPage) values('0001','乐乐','是'),"
                    "('0002','豆豆','否')"));
    FakeMessages msgs;
    db.session().operatorRight = "系统管理员";
    // Stand-ins for the settings window: each recommends another baby.
    int opened = 0;
    // One item that each right has and one for the administrator, so the renewal is not tied to a
    // single item.
    for (const Navigation::Item item : {Navigation::Item::BabyRegister, Navigation::Item::UserSettings})
        Navigation::registerWindow(item, [&](QWidget *) {
            ++opened;
            // Flips both rows in one statement, which leaves exactly one baby recommended after
            // each run.
            db.exec("update BBInfor set FirPage=iif(FirPage='是','否','是')");
        });
    MainWindow w(db.connection(), db.session(), msgs);
    w.show();
    QCOMPARE(w.greeting(), QStringLiteral("祝 乐乐 健康成长！"));
    w.item("建立宝宝信息")->click();
    // The registered function has run and returned by the time click() returns, so the greeting
    // can be compared at once.
    QCOMPARE(opened, 1);
    QCOMPARE(w.greeting(), QStringLiteral("祝 豆豆 健康成长！"));
    w.item("用户设置")->click();
    QCOMPARE(opened, 2);
    QCOMPARE(w.greeting(), QStringLiteral("祝 乐乐 健康成长！"));
}

void TestMainWindow::enterAndSpaceOpenTheItemWithTheFocus()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    db.session().operatorRight = "系统管理员";
    int opened = 0;
    Navigation::registerWindow(Navigation::Item::BabyRegister, [&](QWidget *) { ++opened; });
    MainWindow w(db.connection(), db.session(), msgs);
    w.show();
    QApplication::setActiveWindow(&w);
    // A widget gets the keyboard focus only in an active window, so the focus checks below depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QToolButton *item = w.item("建立宝宝信息");
    item->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(item->hasFocus());
    // Qt reports the main Enter key and the keypad's as two different keys, the latter with the
    // keypad modifier, so both are tried.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}};
    for (const auto &k : keys) {
        const int before = opened;
        QTest::keyClick(item, k.key, k.modifiers);
        // Exactly one more opening: a key handled both by the button and by the window would count
        // two.
        QVERIFY2(opened == before + 1, qPrintable(QKeySequence(k.key).toString()));
        QVERIFY(w.isVisible());
    }
    // A section's caption opens the section the same way.
    auto *bar = child<QToolBox>(&w, "navBar");
    QCOMPARE(bar->currentIndex(), 0);
    QAbstractButton *section = nullptr;
    // The search also returns the item buttons inside the sections, so the section's own button is
    // picked by its caption.
    for (QAbstractButton *b : bar->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("系统管理"))
            section = b;
    QVERIFY(section);
    section->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(section->hasFocus());
    QTest::keyClick(section, Qt::Key_Return);
    QCOMPARE(bar->itemText(bar->currentIndex()), QStringLiteral("系统管理"));
    // Ctrl+Enter is not an item's key.
    bar->setCurrentIndex(0);
    // The item lies in the first section, which has to be the open one again before the item can
    // take the focus.
    item->setFocus(Qt::TabFocusReason);
    QTest::keyClick(item, Qt::Key_Return, Qt::ControlModifier);
    // The three openings come from the three keys above; Ctrl+Enter adds none.
    QCOMPARE(opened, 3);
}

// No function is registered for this item, so the click must neither close the window nor raise a
// box.
void TestMainWindow::itemWithoutWindowDoesNothing()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    MainWindow w(db.connection(), db.session(), msgs);
    w.show();
    w.item("开始测评分析")->click();
    QVERIFY(w.isVisible());
    QCOMPARE(msgs.texts(), QStringList());
}

void TestMainWindow::exitAsksFirst()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    MainWindow w(db.connection(), db.session(), msgs);
    w.show();
    // The answer is set beforehand because the box comes and is answered inside click().
    msgs.answer(false);
    w.item("退出系统")->click();
    QCOMPARE(msgs.texts(), QStringList{"确定要退出系统吗？"});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Confirm);
    QVERIFY(!w.exitRequested());
    QVERIFY(w.isVisible());

    // The refusal must leave the window able to ask again; the second click gets the yes.
    msgs.answer(true);
    w.item("退出系统")->click();
    QVERIFY(w.exitRequested());
    QVERIFY(!w.isVisible());
}

// The picture is looked for when a window is built, so the file is written between two windows:
// the first finds none, the second finds it.
void TestMainWindow::pictureWhenPresent()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    {
        MainWindow w(db.connection(), db.session(), msgs);
        QVERIFY(child<MainPicture>(&w, "picture")->picture().isNull()); // missing: no picture, no message
    }
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QVERIFY(img.save(AppDir::file("Main.jpg"), "JPG"));
    MainWindow w(db.connection(), db.session(), msgs);
    // JPEG does not keep pixels exactly, so the size is compared and not the colours.
    QCOMPARE(child<MainPicture>(&w, "picture")->picture().size(), QSize(40, 30));
    QCOMPARE(msgs.texts(), QStringList());
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
