// The settings window's widgets: modes, logo labels, the grids and the
// controls wired to the pages, and the main window's items.
#include "app/session.h"
#include "app/ui/look.h"
#include "app/ui/navigation.h"
#include "core/password.h"
#include "records/recordswindows.h"
#include "records/serialsettingspage.h"
#include "records/settingswindow.h"
#include "scale/commsettings.h"
#include "support/fakemessages.h"
#include "support/tabwalk.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Drives real SettingsWindow objects in register or administration mode and checks what the
// widgets show against what the database or the ini file holds. A typical slot makes its own
// TestDb and a FakeMessages, inserts the rows it needs, builds the window and then finds widgets
// by name through child() to click, type and compare. FakeMessages stands between the window and
// the user: it records what would be shown and gives back the answer set beforehand, so no test
// waits for a person. Slots whose names end in _data supply the rows for the slot of the same
// name. Tests that depend on real keyboard focus show the window and wait for it to become active
// before they type.
class TestSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void logoLabelsClearedOnShow();
    void gridsAndFields();
    void operatorPasswordNeverShown();
    void passwordTypedWhileBrowsingKeepsItsFirstKey();
    void serialPageFillsAndSaves();
    void serialPageSaysWhatItShowsInstead();
    void closingWhileAddingWritesNothing();
    void typingShowsTheEditAndLeavingAsks_data();
    void typingShowsTheEditAndLeavingAsks();
    void numberBoxesTakeDigitsOnly();
    void gridColumnsFitTheirContent();
    void noEmptyBandAndCodesLookReadOnly();
    void typedBirthdayIsSaved();
    void addStartsTypingInTheName_data();
    void addStartsTypingInTheName();
    void textLimitsKeepWholeCharacters_data();
    void textLimitsKeepWholeCharacters();
    void textLimitsAreShown_data();
    void textLimitsAreShown();
    void calendarStartsOnMonday();
    void mainWindowItemsOpenTheWindow();
    void keyboardLeavesTheGridAndShowsWhereItIs();
};

void TestSettingsWindow::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    // An index among the pages counting the hidden ones too, which is why administration expects 1
    // although its page is the first one visible.
    QTest::addColumn<int>("active");
    // One flag per page in tab order: babies, operators, serial port. Register mode shows the
    // first alone, administration the other two.
    QTest::addColumn<QList<bool>>("visible");
    QTest::newRow("register") << int(SettingsWindowLogic::RegisterMode) << "宝宝基本资料设置" << 0
                              << QList<bool>{true, false, false};
    QTest::newRow("administration") << int(SettingsWindowLogic::AdministrationMode) << "用户设置" << 1
                                    << QList<bool>{false, true, true};
}

// The window is not shown here: titles, tab flags and enabled states are already set by the
// constructor, and isTabVisible() reads the tab's own flag, not what is on the screen.
void TestSettingsWindow::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(int, active);
    QFETCH(QList<bool>, visible);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::Mode(mode));
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(child<QTabWidget>(&w, "pages")->currentIndex(), active);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(child<QTabWidget>(&w, "pages")->isTabVisible(i), visible.at(i));
    // Hidden tabs keep their texts, so the three titles can be compared in both modes.
    QCOMPARE(
        (QStringList{child<QTabWidget>(&w, "pages")->tabText(0), child<QTabWidget>(&w, "pages")->tabText(1),
                     child<QTabWidget>(&w, "pages")->tabText(2)}),
        (QStringList{"宝宝资料设置", "用户设置", "串口设置"}));
    // The inner tabs of both pages are looked up in either mode, so the page that a mode hides
    // must still be built.
    QCOMPARE(child<QTabWidget>(&w, "babyTabs")->currentIndex(), 1); // "浏览"
    QCOMPARE(child<QTabWidget>(&w, "userTabs")->currentIndex(), 1);
    QCOMPARE(child<QTabWidget>(&w, "babyTabs")->tabText(0), QStringLiteral("编辑"));
    // The browsing state of the baby buttons. The table has no babies at this point, so export is
    // enabled even with nothing to export.
    QVERIFY(!child<QPushButton>(&w, "babySave")->isEnabled() &&
            !child<QPushButton>(&w, "babyCancel")->isEnabled() &&
            child<QPushButton>(&w, "babyExport")->isEnabled());
    QVERIFY(msgs.shown.isEmpty());
}

// Clearing goes by a label's text and happens at show: a label added after construction is cleared
// as well, while one with other text keeps it.
void TestSettingsWindow::logoLabelsClearedOnShow()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
    // Both characters occur here, in the reverse order and with other text between them, and that
    // is enough for the label to be cleared.
    auto *extra = new QLabel(QStringLiteral("瑞 and 朗 apart"), &w);
    auto *kept = new QLabel(QStringLiteral("宝宝生日"), &w);
    // Without this check the empty text after show() would prove nothing, since the label might
    // have been empty from the start.
    QVERIFY(!child<QLabel>(&w, "logo")->text().isEmpty());
    w.show();
    QVERIFY(child<QLabel>(&w, "logo")->text().isEmpty());
    QVERIFY(child<QLabel>(&w, "logoLatin")->text().isEmpty());
    QVERIFY(extra->text().isEmpty());
    QCOMPARE(kept->text(), QStringLiteral("宝宝生日"));

    // The rule behind the clearing: both characters in either order, or the upper-case Latin word
    // anywhere in the text. One character alone or the word in lower case does not count.
    QVERIFY(Look::showsBrand(QStringLiteral("朗  瑞")));
    QVERIFY(Look::showsBrand(QStringLiteral("xLANGRUIx")));
    QVERIFY(!Look::showsBrand(QStringLiteral("朗")));
    QVERIFY(!Look::showsBrand(QStringLiteral("langrui")));
    w.reject();
}

// Follows one register window through showing, moving, editing, sorting and tab switching. The
// steps build on each other: the sort and tab checks at the end need the edit to have been saved
// first.
void TestSettingsWindow::gridsAndFields()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    // A02 has an empty pet name and feeds "是", so typing "bb" and choosing "否" later changes both
    // fields and leaves exactly "bb否" to compare.
    QVERIFY(db.exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage) "
                       "values ('A01','甲','豆豆','2023-05-01 00:00:00','女','否','是'),"
                       "('A02','乙','','2022-01-02 00:00:00','男','是','否')")));
    // Both visits belong to A01 and none to A02, so the number of history rows tells which baby is
    // current: 2 at first, 0 after the move.
    QVERIFY(db.exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,HeadCirc) values "
                                   "('A01',10,'2023-05-11 00:00:00',52,3.6,36.5),"
                                   "('A01',40,'2023-06-10 00:00:00',56,4.8,null)")));
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
    QAbstractItemModel *m = child<QTableView>(&w, "babyGrid")->model();
    // Under the fields, the current baby's visits.
    QAbstractItemModel *visits = child<QTableView>(&w, "visitHistory")->model();
    QCOMPARE(visits->rowCount(), 2);
    // Only the visit of day 10 has a head measurement, the other being null, so 36.5 in row 0 also
    // shows that the earlier visit comes first.
    QCOMPARE(visits->data(visits->index(0, 6)).toString(), QStringLiteral("36.5"));
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    // Comparing the whole list also settles the number and order of columns. FirPage is loaded for
    // the fields but has no column in the grid.
    QCOMPARE(titles, (QStringList{"宝宝代号", "宝宝姓名", "宝宝乳名", "宝宝生日", "性别", "是否母乳喂养"}));
    // The column shows the date alone; the stored value carries a time of 00:00:00.
    QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("2023-05-01"));
    QCOMPARE(child<QTableView>(&w, "babyGrid")->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(child<QTableView>(&w, "babyGrid")->selectionBehavior(), QAbstractItemView::SelectRows);

    // The fields show the current row; the unbound picker follows it.
    QCOMPARE(child<QLineEdit>(&w, "babyCode")->text(), QStringLiteral("A01"));
    // The code identifies the row in the database, so it cannot be typed over even while the other
    // fields can.
    QVERIFY(child<QLineEdit>(&w, "babyCode")->isReadOnly());
    QCOMPARE(child<QDateEdit>(&w, "babyBirthday")->date(), QDate(2023, 5, 1));
    QCOMPARE(child<QButtonGroup>(&w, "babyGender")->checkedButton()->text(), QStringLiteral("女"));
    QCOMPARE(child<QButtonGroup>(&w, "babyFirstPage")->checkedButton()->text(), QStringLiteral("是"));
    // One click moves the fields, the date picker, the visit history and the grid's current row
    // together. The model pointers taken above must stay valid through the move, as they are used
    // again below.
    child<QToolButton>(&w, "babyNext")->click();
    QCOMPARE(child<QLineEdit>(&w, "babyName")->text(), QStringLiteral("乙"));
    QCOMPARE(visits->rowCount(), 0);
    QCOMPARE(child<QDateEdit>(&w, "babyBirthday")->date(), QDate(2022, 1, 2));
    QCOMPARE(child<QTableView>(&w, "babyGrid")->currentIndex().row(), 1);

    // Typing goes into the row; "保存" writes it.
    child<QPushButton>(&w, "babyModify")->click();
    // Starting an edit brings the edit tab, index 0, to the front.
    QCOMPARE(child<QTabWidget>(&w, "babyTabs")->currentIndex(), 0);
    QVERIFY(!child<QPushButton>(&w, "babyModify")->isEnabled() &&
            child<QPushButton>(&w, "babySave")->isEnabled());
    // Key events are sent straight to the box, so this works although the window has not been
    // shown and nothing has the focus.
    QTest::keyClicks(child<QLineEdit>(&w, "babyPetName"), QStringLiteral("bb"));
    child<QButtonGroup>(&w, "babyFeed")->button(1)->click(); // 否
    child<QPushButton>(&w, "babySave")->click();
    // Joining the two columns lets one query check both changes.
    QCOMPARE(db.scalar(QStringLiteral("select BBSmallName||Feed from BBInfor where BBCode='A02'")).toString(),
             QStringLiteral("bb否"));
    // Saving ends the edit but leaves the edit tab in front, with the buttons back in their
    // browsing state.
    QVERIFY(child<QPushButton>(&w, "babyModify")->isEnabled() &&
            !child<QPushButton>(&w, "babySave")->isEnabled());

    // A title click sorts the grid; switching the inner tab changes only the buttons.
    QVERIFY(!db.session().sortDescNext);
    // The header's signal is emitted directly, as there is no visible header to click. Ascending
    // by name puts 乙 (U+4E59) before 甲 (U+7532), so the second baby moves to row 0 and the flag
    // turns over for the next click.
    child<QTableView>(&w, "babyGrid")->horizontalHeader()->sectionClicked(1);
    QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("乙"));
    QVERIFY(db.session().sortDescNext);
    child<QTabWidget>(&w, "babyTabs")->setCurrentIndex(1);
    QVERIFY(!child<QPushButton>(&w, "babySave")->isEnabled() &&
            child<QPushButton>(&w, "babyModify")->isEnabled());
    child<QTabWidget>(&w, "babyTabs")->setCurrentIndex(0);
    QVERIFY(child<QPushButton>(&w, "babySave")->isEnabled() &&
            !child<QPushButton>(&w, "babyModify")->isEnabled());
    // An enabled "保存" is therefore no proof of an edit: switching to the edit tab enables it while
    // the rows are still only being browsed. Code that needs to know must ask isEditing().
    QVERIFY(!w.logic().babies.rows().isEditing());
    QVERIFY(msgs.shown.isEmpty());
}

// The password has three appearances: a mask in grid and box, an empty box for a new operator, and
// a hash in the table. The plain text must appear in none of them.
void TestSettingsWindow::operatorPasswordNeverShown()
{
    TestDb db(QStringLiteral("secret"));
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::AdministrationMode);
    QAbstractItemModel *m = child<QTableView>(&w, "userGrid")->model();
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("用户密码"));
    QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("******"));
    QCOMPARE(child<QLineEdit>(&w, "userPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(&w, "userPassword")->text(), QStringLiteral("******"));
    QCOMPARE(child<QComboBox>(&w, "userRight")->count(), 2);
    // With a closed list of two entries no other right can be typed in, so the stored text stays
    // one that the program compares against.
    QVERIFY(!child<QComboBox>(&w, "userRight")->isEditable());
    QCOMPARE(child<QComboBox>(&w, "userRight")->currentText(), QStringLiteral("系统管理员"));

    // A new operator: no right shows empty; a password typed is saved as a hash.
    child<QPushButton>(&w, "userAdd")->click();
    // The code is proposed by the window, not typed: the first operator added beside Admin gets
    // A01.
    QCOMPARE(child<QLineEdit>(&w, "userCode")->text(), QStringLiteral("A01"));
    QCOMPARE(child<QComboBox>(&w, "userRight")->currentIndex(), -1);
    // A new row has no password to hide, so the box is empty and not masked.
    QCOMPARE(child<QLineEdit>(&w, "userPassword")->text(), QString());
    // A widget in a hidden window cannot take the focus at once, so the window is shown before
    // setFocus().
    w.show();
    child<QLineEdit>(&w, "userPassword")->setFocus();
    QTest::keyClicks(child<QLineEdit>(&w, "userPassword"), QStringLiteral("pw12"));
    child<QPushButton>(&w, "userSave")->click();
    const QString stored =
        db.scalar(QStringLiteral("select FUserPassWd from TUser where FUserCode='A01'")).toString();
    // The stored text is checked for the hash form first and then through verify(), because the
    // test cannot expect a particular hash string.
    QVERIFY(Password::isHash(stored));
    QVERIFY(Password::verify(stored, QStringLiteral("pw12")));
    // The mask does not give away the length: "pw12" has four characters and still shows as six
    // stars.
    QCOMPARE(m->data(m->index(1, 2)).toString(), QStringLiteral("******"));
    QCOMPARE(child<QLineEdit>(&w, "userPassword")->text(), QStringLiteral("******"));

    // Passing through the password box without typing keeps the password.
    child<QPushButton>(&w, "userModify")->click();
    // Entering the box empties it and leaving it untouched puts the mask back. The following save
    // must take neither the emptiness nor the stars for a new password.
    child<QLineEdit>(&w, "userPassword")->setFocus();
    child<QLineEdit>(&w, "userName")->setFocus();
    QCOMPARE(child<QLineEdit>(&w, "userPassword")->text(), QStringLiteral("******"));
    child<QPushButton>(&w, "userSave")->click();
    // The whole stored string has to be the same as before, so a password saved again from the
    // empty box or from the mask would be noticed.
    QCOMPARE(db.scalar(QStringLiteral("select FUserPassWd from TUser where FUserCode='A01'")).toString(),
             stored);
    w.reject();
}

void TestSettingsWindow::passwordTypedWhileBrowsingKeepsItsFirstKey()
{
    // The first key starts the edit; the box is not set back to the mask then.
    TestDb db(QStringLiteral("secret"));
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::AdministrationMode);
    w.show();
    // The mask is taken away by a focus event, which the box gets only when its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The tab is switched without "修改", so the page is still browsing and the first key has to
    // start the edit by itself.
    child<QTabWidget>(&w, "userTabs")->setCurrentIndex(0);
    auto *password = child<QLineEdit>(&w, "userPassword");
    password->setFocus();
    // Typing must wait for the focus: keys sent before it would land beside the mask.
    QTRY_VERIFY(password->hasFocus());
    QCOMPARE(password->text(), QString()); // the mask goes when the box is entered
    QTest::keyClicks(password, QStringLiteral("pw12"));
    // If starting the edit refilled the box from the row, the "p" would be lost or mixed with
    // stars, and the saved password could not be checked as "pw12" below.
    QCOMPARE(password->text(), QStringLiteral("pw12"));
    child<QPushButton>(&w, "userSave")->click();
    const QString stored =
        db.scalar(QStringLiteral("select FUserPassWd from TUser where FUserCode='Admin'")).toString();
    QVERIFY(Password::verify(stored, QStringLiteral("pw12")));
    QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
}

// Takes the port settings through a round trip: defaults, save, a second window that reads them
// back, and then text with line breaks that must not alter the structure of the ini file.
void TestSettingsWindow::serialPageFillsAndSaves()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::AdministrationMode);
    QCOMPARE(child<QComboBox>(&w, "portBox")->itemText(0), QStringLiteral("COM1"));
    // Entry i is COM(i+1), so index 11 is COM12. The box is editable, which leaves room for ports
    // that are not in the list.
    QCOMPARE(child<QComboBox>(&w, "portBox")->itemText(11), QStringLiteral("COM12"));
    QVERIFY(child<QComboBox>(&w, "portBox")->isEditable());
    w.show();
    // Nothing has been saved in this test yet, so these are the defaults: COM1, 1200, 100 and no
    // automatic opening.
    QCOMPARE(child<QComboBox>(&w, "portBox")->currentText(), QStringLiteral("COM1"));
    QCOMPARE(child<QLineEdit>(&w, "baudBox")->text(), QStringLiteral("1200"));
    QCOMPARE(child<QLineEdit>(&w, "readTimeOutBox")->text(), QStringLiteral("100"));
    QVERIFY(!child<QCheckBox>(&w, "autoOpenBox")->isChecked());
    child<QComboBox>(&w, "portBox")->setCurrentText(QStringLiteral("COM3"));
    child<QLineEdit>(&w, "baudBox")->setText(QStringLiteral("9600"));
    child<QLineEdit>(&w, "readTimeOutBox")->setText(QStringLiteral("50"));
    child<QCheckBox>(&w, "autoOpenBox")->setChecked(true);
    child<QPushButton>(&w, "serialSave")->click();
    QCOMPARE(msgs.texts(), QStringList{"设置成功！"});
    w.reject();

    // A new window has no memory of the first one's widgets, so the values it shows must come from
    // what was saved.
    SettingsWindow again(db.connection(), db.session(), msgs, SettingsWindowLogic::AdministrationMode);
    again.show();
    QCOMPARE(child<QComboBox>(&again, "portBox")->currentText(), QStringLiteral("COM3"));
    QCOMPARE(child<QLineEdit>(&again, "baudBox")->text(), QStringLiteral("9600"));
    QCOMPARE(child<QLineEdit>(&again, "readTimeOutBox")->text(), QStringLiteral("50"));
    QVERIFY(child<QCheckBox>(&again, "autoOpenBox")->isChecked());

    // A pasted line break never reaches the box, so it cannot split the file.
    child<QComboBox>(&again, "portBox")->lineEdit()->selectAll();
    // insert() puts text in as a paste does. Written out with its line breaks, this value would
    // end the Port line, open a section of its own and add a key to it.
    child<QComboBox>(&again, "portBox")->lineEdit()->insert(QStringLiteral("COM1\n[Evil]\nkey=1"));
    QVERIFY(!child<QComboBox>(&again, "portBox")->currentText().contains(QLatin1Char('\n')));
    child<QComboBox>(&again, "portBox")->lineEdit()->selectAll();
    child<QComboBox>(&again, "portBox")->lineEdit()->insert(QStringLiteral("COM7\r"));
    QVERIFY(!child<QComboBox>(&again, "portBox")->currentText().contains(QLatin1Char('\r')));
    // Gives the box a clean value before saving, so the checks below do not depend on how the
    // pasted text was altered.
    child<QComboBox>(&again, "portBox")->setCurrentText(QStringLiteral("COM7"));
    child<QPushButton>(&again, "serialSave")->click();
    QFile ini(CommSettings::iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // One opening bracket means one section header, so the file still has the single section it
    // should.
    QCOMPARE(text.count('['), 1);
    QVERIFY(!text.contains("Evil"));
    // Read back through readForScale(), so the check covers the value as that reader sees it and
    // not just the bytes in the file.
    QCOMPARE(CommSettings::readForScale(CommSettings::iniPath()).port, QStringLiteral("COM7"));
    again.reject();
}

// A value of ZIRiru.ini the port cannot use shows as the default, and the
// page says which value it replaced; once saved, the note goes.
void TestSettingsWindow::serialPageSaysWhatItShowsInstead()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    {
        // The inner block closes the file, which flushes the text, before the window reads it.
        QFile ini(CommSettings::iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The time-out is the largest 32-bit signed integer: it parses as a number but lies
        // outside 1 to 60000. The other values are usable and must be left as they are.
        ini.write("[CommInfo]\r\nPort=COM2\r\nBaudRate=9600\r\nReadTimeOut=2147483647\r\nInOpen=1\r\n");
    }
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::AdministrationMode);
    w.show();
    // Only the value that cannot be used is replaced: the speed next to it still shows 9600 from
    // the file.
    QCOMPARE(child<QLineEdit>(&w, "baudBox")->text(), QStringLiteral("9600"));
    QCOMPARE(child<QLineEdit>(&w, "readTimeOutBox")->text(), QStringLiteral("100"));
    QLabel *note = child<QLabel>(&w, "serialNote");
    // isHidden() tells whether the note itself was hidden, independent of whether its page is in
    // front, which isVisible() would mix in.
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(),
             QStringLiteral("ZIRiru.ini中的ReadTimeOut=2147483647无效（应为1～60000毫秒），显示默认值100"));
    // Saving without touching a box writes what is shown, so the default replaces the unusable
    // value in the file and the reason for the note is gone.
    child<QPushButton>(&w, "serialSave")->click();
    QCOMPARE(msgs.texts(), QStringList{"设置成功！"});
    QVERIFY(note->isHidden());
    QCOMPARE(CommSettings::readForScale(CommSettings::iniPath()).readTimeOut, 100);
    w.reject();
}

// Closing differs from a navigator move: a row being added is dropped without a question, as the
// empty message list at the end shows.
void TestSettingsWindow::closingWhileAddingWritesNothing()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    {
        // The window lives in an inner block so that it is already destroyed when the rows are
        // counted. A write made by its destructor would be found too.
        SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
        w.show();
        child<QPushButton>(&w, "babyAdd")->click();
        QVERIFY(!child<QPushButton>(&w, "babyAdd")->isEnabled());
        QTest::keyClicks(child<QLineEdit>(&w, "babyName"), QStringLiteral("new"));
        child<QPushButton>(&w, "closeButton")->click();
        QVERIFY(!w.isVisible());
    }
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BBInfor")).toInt(), 0);
    QVERIFY(msgs.shown.isEmpty());
}

// Both pages run through the same steps. Their controls differ only in the prefix, so "Save"
// becomes babySave on one and userSave on the other.
void TestSettingsWindow::typingShowsTheEditAndLeavingAsks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix"); // of the page's control names
    QTest::addColumn<QString>("nameOf"); // the stored name of the row with code :c
    QTest::newRow("babies") << int(SettingsWindowLogic::RegisterMode) << "baby"
                            << "select BBBigName from BBInfor where BBCode=:c";
    QTest::newRow("operators") << int(SettingsWindowLogic::AdministrationMode) << "user"
                               << "select FUserName from TUser where FUserCode=:c";
}

void TestSettingsWindow::typingShowsTheEditAndLeavingAsks()
{
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, nameOf);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    // Both tables are filled whatever the mode. The doubled quote is SQL's way to write O'Brien, a
    // name whose apostrophe must survive showing, editing and saving.
    QVERIFY(
        db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBBirDay,Gender,Feed,FirPage) values "
                               "('A01','O''Brien','2023-05-01 00:00:00','女','否','否'),"
                               "('A02','乙','2022-01-02 00:00:00','男','是','否')")));
    // There is no where clause, so this has to run before the insert below, which would otherwise
    // have its operator renamed too.
    QVERIFY(db.exec(QStringLiteral("update TUser set FUserName='O''Brien'")));
    QVERIFY(db.exec(QStringLiteral("insert into TUser(FUserCode,FUserName) values ('A01','乙')")));
    const bool babies = prefix == QLatin1String("baby");
    // The first and second row as the page lists them: A01 and A02 for babies, Admin and A01 for
    // operators. The moves below rely on this order.
    const QString first = babies ? QStringLiteral("A01") : QStringLiteral("Admin");
    const QString second = babies ? QStringLiteral("A02") : QStringLiteral("A01");
    // Reads the table and not the widgets, so it tells a saved change from one that is only on the
    // screen.
    const auto stored = [&](const QString &code) { return db.scalar(nameOf, {{"c", code}}).toString(); };

    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::Mode(mode));
    w.show();
    const auto control = [&](const char *role) { return (prefix + QLatin1String(role)).toUtf8(); };
    const auto button = [&](const char *role) {
        // Looked up by the common base class, since the navigator buttons are QToolButtons while
        // the others are QPushButtons. The temporary name lives until the end of the statement,
        // long enough for the lookup.
        return child<QAbstractButton>(&w, control(role).constData());
    };
    QLineEdit *name = child<QLineEdit>(&w, control("Name").constData());
    // The three buttons together are how the user sees an edit: save and cancel can be pressed and
    // modify cannot.
    const auto editingShown = [&] {
        return button("Save")->isEnabled() && button("Cancel")->isEnabled() && !button("Modify")->isEnabled();
    };

    // Browsing on the edit tab, as after "取消": typing starts an edit the buttons show.
    button("Modify")->click();
    button("Cancel")->click();
    QVERIFY(!editingShown());
    QTest::keyClicks(name, QStringLiteral("Y"));
    QVERIFY(editingShown());
    button("Cancel")->click();
    // Cancelling puts the stored text back in the box, so the typed "Y" is gone without a
    // question.
    QCOMPARE(name->text(), QStringLiteral("O'Brien"));
    QVERIFY(!editingShown());

    // A navigator move asks; Cancel drops the change and moves on.
    QTest::keyClicks(name, QStringLiteral("Y"));
    // The answer is set before the click because the question is asked and answered while click()
    // is still running.
    msgs.answer(false);
    button("Next")->click();
    QCOMPARE(msgs.texts(), QStringList{"是否保存修改？"});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Confirm);
    QCOMPARE(stored(first), QStringLiteral("O'Brien"));
    QCOMPARE(name->text(), QStringLiteral("乙"));
    QVERIFY(!editingShown());

    // OK saves it.
    button("First")->click();
    QTest::keyClicks(name, QStringLiteral("Y"));
    msgs.answer(true);
    button("Next")->click();
    QCOMPARE(msgs.texts().size(), 2);
    // The key was added at the end of the name, and the save went to the row that was left and not
    // to the one moved to.
    QCOMPARE(stored(first), QStringLiteral("O'BrienY"));

    // "新增" while another row is being edited asks as well; Cancel drops the edit.
    QTest::keyClicks(name, QStringLiteral("Z"));
    msgs.answer(false);
    button("Add")->click();
    QCOMPARE(msgs.texts(), QStringList(3, QStringLiteral("是否保存修改？")));
    QCOMPARE(stored(second), QStringLiteral("乙"));
    QVERIFY(editingShown() && !button("Add")->isEnabled());
    QVERIFY(name->text().isEmpty()); // the new row
}

// The boxes filter while typing, and saving then checks the range. A number can pass the first and
// still be refused by the second.
void TestSettingsWindow::numberBoxesTakeDigitsOnly()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::AdministrationMode);
    w.show();
    for (const char *box : {"baudBox", "readTimeOutBox"}) {
        QLineEdit *e = child<QLineEdit>(&w, box);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QStringLiteral("abc"));
        QCOMPARE(e->text(), QString());
        // Of these ten characters the digits 9, 6, 0, 0 and 5 are kept, while the blank, letter,
        // minus sign, comma and point are dropped one by one without rejecting the rest.
        QTest::keyClicks(e, QStringLiteral(" 9a6-0,0.5"));
        QCOMPARE(e->text(), QStringLiteral("96005"));
    }
    // More digits than a whole number holds are not taken either.
    child<QLineEdit>(&w, "baudBox")->selectAll();
    // Eleven digits are typed and the first nine stay. Nine digits are at most 999999999, which
    // fits a 32-bit int, while ten could exceed its 2147483647.
    QTest::keyClicks(child<QLineEdit>(&w, "baudBox"), QStringLiteral("12345678901"));
    QCOMPARE(child<QLineEdit>(&w, "baudBox")->text(), QStringLiteral("123456789"));
    // Whole numbers still, but no speed and no time-out the port can use:
    // refused, both named, nothing written.
    child<QPushButton>(&w, "serialSave")->click();
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
    QVERIFY(msgs.last().contains(QStringLiteral("[波特率]")));
    QVERIFY(msgs.last().contains(QStringLiteral("[读取超时间隔]")));
    QVERIFY(!QFile::exists(CommSettings::iniPath()));
    // A refused save leaves the typed text in place for the user to correct.
    QCOMPARE(child<QLineEdit>(&w, "baudBox")->text(), QStringLiteral("123456789"));
}

void TestSettingsWindow::gridColumnsFitTheirContent()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    // Two characters and 18 copies of a third make up the full 20 that the name box takes, the
    // widest case for the name column.
    const QString longName = QStringLiteral("欧阳") + QString(18, QChar(0x5a1c)); // 20 characters
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed) "
                                   "values ('A01',:n,'豆豆','2023-05-01 00:00:00','女','是')"),
                    {{"n", longName}}));
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
    w.show();
    // Column widths depend on the final layout, so they are measured after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableView *grid = child<QTableView>(&w, "babyGrid");
    // The width a column needs is the larger of its widest cell and its title, so that neither is
    // cut.
    const auto needed = [grid](int c) {
        const QAbstractItemView *view = grid; // the hint is public there
        return qMax(view->sizeHintForColumn(c), grid->horizontalHeader()->sectionSizeHint(c));
    };
    // Three conditions together: no column is too narrow, those other than the name match their
    // need exactly, and the sum fills the viewport. Thus spare width can be in the name column
    // alone, and no horizontal scrolling is needed.
    const auto check = [&] {
        int total = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            QVERIFY2(grid->columnWidth(c) >= needed(c), qPrintable(QString::number(c)));
            if (c != 1) // only the name column is wider than its content
                QCOMPARE(grid->columnWidth(c), needed(c));
            total += grid->columnWidth(c);
        }
        QCOMPARE(total, grid->viewport()->width()); // the name column takes the spare width
    };
    check();
    // All of the extra 120 pixels must go to the name column, as check() holds the other columns
    // to their exact need.
    w.resize(w.width() + 120, w.height());
    QTRY_COMPARE(grid->viewport()->width() > 0, true);
    check();

    // A longer pet name saved from the edit tab widens its column when the grid shows again.
    child<QPushButton>(&w, "babyModify")->click();
    QTest::keyClicks(child<QLineEdit>(&w, "babyPetName"), QStringLiteral("Doudou the little one"));
    child<QPushButton>(&w, "babySave")->click();
    child<QTabWidget>(&w, "babyTabs")->setCurrentIndex(1);
    check();
    QVERIFY(msgs.shown.isEmpty());
}

void TestSettingsWindow::noEmptyBandAndCodesLookReadOnly()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName) values ('A01','甲')")));
    for (int mode : {int(SettingsWindowLogic::RegisterMode), int(SettingsWindowLogic::AdministrationMode)}) {
        SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::Mode(mode));
        // Set before show() so that the colours grabbed below are drawn with the program's own
        // style sheet.
        w.setStyleSheet(Look::styleSheet());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The page control starts at the window's top margin.
        const int margin = w.layout()->contentsMargins().top();
        QCOMPARE(child<QTabWidget>(&w, "pages")->geometry().top(), margin);

        // A code field is drawn unlike the fields that take typing.
        const char *const prefix = mode == int(SettingsWindowLogic::RegisterMode) ? "baby" : "user";
        // The boxes are on the edit tab, which must be in front for them to be laid out before
        // they are grabbed.
        child<QTabWidget>(&w, (QByteArray(prefix) + "Tabs").constData())->setCurrentIndex(0);
        // Samples one pixel near the right end at half height, inside the border and away from the
        // short text at the left, so that it is plain background.
        const auto background = [&w](const QByteArray &name) {
            QLineEdit *e = child<QLineEdit>(&w, name.constData());
            const QImage shot = e->grab().toImage();
            return shot.pixelColor(shot.width() - 6, shot.height() / 2);
        };
        const QByteArray p(prefix);
        QVERIFY(child<QLineEdit>(&w, (p + "Code").constData())->isReadOnly());
        // Asks for a difference and not for given colours, so the palette can change without
        // touching this test.
        QVERIFY(background(p + "Code") != background(p + "Name"));
        w.reject();
    }
}

void TestSettingsWindow::typedBirthdayIsSaved()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBBirDay,Gender,Feed,FirPage) "
                                   "values ('A01','甲','2023-05-01 00:00:00','女','否','否')")));
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The window opens browsing, with the keyboard in the grid.
    QTRY_COMPARE(QApplication::focusWidget(), child<QTableView>(&w, "babyGrid"));
    child<QTabWidget>(&w, "babyTabs")->setCurrentIndex(0);
    auto *birthday = child<QDateEdit>(&w, "babyBirthday");
    QVERIFY(birthday->isVisible());
    // A QDateEdit holds its text in an inner QLineEdit, and the click and the selection have to be
    // examined there.
    QLineEdit *edit = birthday->findChild<QLineEdit *>();
    // A click selects the whole date; the typed one replaces it at Enter and
    // starts the edit as any typing does.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
    QTRY_COMPARE(edit->selectedText(), QStringLiteral("2023-05-01"));
    // With a null widget, QTest sends the keys to the widget that has the focus, as a real
    // keyboard would. The eight digits need no separators: 20211230 becomes 2021-12-30.
    QTest::keyClicks(nullptr, QStringLiteral("20211230"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(birthday->date(), QDate(2021, 12, 30));
    QVERIFY(child<QPushButton>(&w, "babySave")->isEnabled());
    // "修改" was not clicked: the typed date alone opened the edit that is saved here.
    child<QPushButton>(&w, "babySave")->click();
    QCOMPARE(db.scalar(QStringLiteral("select date(BBBirDay) from BBInfor where BBCode='A01'")).toString(),
             QStringLiteral("2021-12-30"));
    QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
}

void TestSettingsWindow::addStartsTypingInTheName_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("baby") << int(SettingsWindowLogic::RegisterMode) << "baby";
    QTest::newRow("operator") << int(SettingsWindowLogic::AdministrationMode) << "user";
}

// Checks that pressing "新增" moves the keyboard to the name box on both pages, so that typing can
// start without the mouse.
void TestSettingsWindow::addStartsTypingInTheName()
{
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::Mode(mode));
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    child<QPushButton>(&w, (prefix + QStringLiteral("Add")).toUtf8().constData())->click();
    // Not the read-only code: what is typed goes into the name.
    auto *name = child<QLineEdit>(&w, (prefix + QStringLiteral("Name")).toUtf8().constData());
    // Retried for a while, because the focus may arrive only after events have been processed.
    QTRY_COMPARE(QApplication::focusWidget(), name);
    // Sent to whatever has the focus and not to the name box directly. Keys that went astray would
    // show up as a wrong name.
    QTest::keyClicks(nullptr, QStringLiteral("Tom"));
    QCOMPARE(name->text(), QStringLiteral("Tom"));
    QVERIFY(child<QLineEdit>(&w, (prefix + QStringLiteral("Code")).toUtf8().constData())->isReadOnly());
    w.reject();
}

void TestSettingsWindow::textLimitsKeepWholeCharacters_data()
{
    // The name box holds 20 characters; an emoji is one character of two
    // UTF-16 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString ext = QString::fromUtf8("\xF0\xA0\x80\x80"); // a CJK ideograph beyond the BMP
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    // 20 characters but 21 UTF-16 units: all of it stays. A limit counted in units would cut the
    // last pair in half.
    QTest::newRow("19 letters and an emoji") << QString(19, 'a') + emoji << QString(19, 'a') + emoji;
    // Here the emoji is the 21st character, so it goes as a whole and 20 units remain.
    QTest::newRow("20 letters and an emoji") << QString(20, 'a') + emoji << QString(20, 'a');
    // 20 of the 25 stay, which is 40 UTF-16 units, twice what a limit counted in units would
    // leave.
    QTest::newRow("emoji only") << emoji.repeated(25) << emoji.repeated(20);
    // 22 characters are cut to 20: the first and 19 more, 39 units. The single-unit character in
    // front shifts the pairs to odd positions, so a cut at an even unit count would split one.
    QTest::newRow("ideographs beyond the BMP")
        << QStringLiteral("王") + ext.repeated(21) << QStringLiteral("王") + ext.repeated(19);
    // Here a character is one unit: 22 are cut to 20, the plain case.
    QTest::newRow("plain chinese") << QStringLiteral("欧阳").repeated(11)
                                   << QStringLiteral("欧阳").repeated(10);
}

void TestSettingsWindow::textLimitsKeepWholeCharacters()
{
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    QVERIFY(db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBBirDay,Gender,Feed,FirPage) "
                                   "values ('A01','甲','2023-05-01 00:00:00','女','否','否')")));
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
    w.show();
    child<QTabWidget>(&w, "babyTabs")->setCurrentIndex(0);
    auto *name = child<QLineEdit>(&w, "babyName");
    // With the old name selected, insert() replaces it, so the full limit is available to the
    // pasted text.
    name->selectAll();
    name->insert(pasted); // as a paste puts it in
    QCOMPARE(name->text(), stored);
    // A half of a surrogate pair left at the cut would make the text invalid UTF-16.
    QVERIFY(name->text().isValidUtf16());
    // What was cut is said.
    const QStringList warned =
        pasted == stored ? QStringList() : QStringList{"[宝宝姓名]最多只能输入20个字，多出的部分已去掉！"};
    // The warning may come after insert() has returned, so the comparison is retried while events
    // are processed.
    QTRY_COMPARE(msgs.texts(), warned);
    // Cleared so that the check after saving sees only what the save itself shows.
    msgs.clear();
    child<QPushButton>(&w, "babySave")->click();
    QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    // The text has to come back from the database unchanged, including characters made of two
    // units.
    QCOMPARE(db.scalar(QStringLiteral("select BBBigName from BBInfor where BBCode='A01'")).toString(),
             stored);
}

void TestSettingsWindow::textLimitsAreShown_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix"); // of the page's controls
    QTest::addColumn<QString>("box");
    // Counted in whole characters, as shown in the count label and named in the warning.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("field");
    QTest::newRow("baby name") << int(SettingsWindowLogic::RegisterMode) << "baby"
                               << "babyName" << 20 << "宝宝姓名";
    QTest::newRow("pet name") << int(SettingsWindowLogic::RegisterMode) << "baby"
                              << "babyPetName" << 20 << "宝宝乳名";
    QTest::newRow("operator name") << int(SettingsWindowLogic::AdministrationMode) << "user"
                                   << "userName" << 10 << "用户姓名";
    QTest::newRow("operator password") << int(SettingsWindowLogic::AdministrationMode) << "user"
                                       << "userPassword" << 6 << "用户密码";
}

void TestSettingsWindow::textLimitsAreShown()
{
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, box);
    QFETCH(int, limit);
    QFETCH(QString, field);
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    // A name stored longer than the box holds (an older file) shows without a word.
    QVERIFY(db.exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage) "
                       "values ('A01',:n,'豆豆','2023-05-01 00:00:00','女','否','否')"),
        {{"n", QString(25, QLatin1Char('x'))}}));
    QVERIFY(db.exec(QStringLiteral("update TUser set FUserName='管理员'")));
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::Mode(mode));
    w.setStyleSheet(Look::styleSheet());
    w.resize(760, 520);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    child<QTabWidget>(&w, qPrintable(prefix + QStringLiteral("Tabs")))->setCurrentIndex(0);
    auto *edit = child<QLineEdit>(&w, qPrintable(box));
    // The label is a child of the box itself, so it moves with it and its geometry can be compared
    // with the box's own rectangle.
    auto *count = edit->findChild<QLabel *>(QStringLiteral("textLimitCount"));
    QVERIFY(count);

    // The count sits inside the box at its right end, and the text keeps clear of it.
    const auto shows = [&](int n) { return count->text() == QStringLiteral("%1/%2").arg(n).arg(limit); };
    // Only the part after the slash is compared here, because the number in front depends on the
    // stored text, which differs between the data rows.
    QVERIFY2(count->isVisible() && count->text().endsWith(QStringLiteral("/%1").arg(limit)),
             qPrintable(count->text()));
    QVERIFY(edit->rect().contains(count->geometry()));
    QVERIFY(count->geometry().right() > edit->width() - 12);
    // The right text margin is at least as wide as the label, which keeps long text from running
    // underneath it.
    QVERIFY(edit->textMargins().right() >= count->width());
    QCOMPARE(edit->toolTip(), QStringLiteral("最多%1个字").arg(limit));

    // Typing counts whole characters.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QVERIFY2(shows(2), qPrintable(count->text()));
    edit->insert(QString::fromUtf8("\xF0\x9F\x98\x80")); // an emoji is one character
    QVERIFY2(shows(3), qPrintable(count->text()));
    // A warning can arrive with a delay, so the event loop runs briefly before the list is taken
    // to be empty.
    QTest::qWait(10);
    QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));

    // A longer paste is cut and said, naming the field.
    edit->selectAll();
    // Three characters too many: the operator name, for instance, gets 13 and keeps 10.
    edit->insert(QString(limit + 3, QLatin1Char('z')));
    QCOMPARE(edit->text(), QString(limit, QLatin1Char('z')));
    QVERIFY2(shows(limit), qPrintable(count->text()));
    // Comparing the whole list also makes sure that one paste gives one warning and not one per
    // character dropped.
    QTRY_COMPARE(
        msgs.texts(),
        QStringList{QStringLiteral("[%1]最多只能输入%2个字，多出的部分已去掉！").arg(field).arg(limit)});
    QCOMPARE(msgs.shown.first().kind, FakeMessages::Warning);
    // One more key at a full box is said as well.
    msgs.clear();
    // Puts the cursor at the end with nothing selected. With a selection the key would replace
    // text and fit, and no warning would be due.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Z);
    QCOMPARE(edit->text(), QString(limit, QLatin1Char('z')));
    QTRY_COMPARE(msgs.shown.size(), 1);
}

void TestSettingsWindow::calendarStartsOnMonday()
{
    // The program's locale, whose own first day of the week is Sunday.
    const QLocale before;
    // Set before the window is built, since widgets take up the default locale when they are
    // created.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
    const Qt::DayOfWeek first = child<QDateEdit>(&w, "babyBirthday")->calendarWidget()->firstDayOfWeek();
    // Put back before the comparison, because a failing QCOMPARE returns from the slot at once and
    // would leave the changed locale to the tests that follow.
    QLocale::setDefault(before);
    QCOMPARE(first, Qt::Monday);
}

void TestSettingsWindow::mainWindowItemsOpenTheWindow()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    // The registrations are not tied to an object of this test, so they are emptied first. What
    // has() finds afterwards was put there by registerWindows().
    Navigation::clear();
    Records::registerWindows(db.connection(), db.session(), msgs);
    QVERIFY(Navigation::has(Navigation::Item::BabyRegister));
    QVERIFY(Navigation::has(Navigation::Item::UserSettings));

    QString seen;
    // open() does not return until the modal window is closed, so the closing has to be scheduled
    // before it. The timer fires inside the dialog's own event loop, notes the title and rejects
    // the window.
    const auto closeWhenShown = [&seen] {
        QTimer::singleShot(0, [&seen] {
            if (auto *w = qobject_cast<SettingsWindow *>(QApplication::activeModalWidget())) {
                seen = w->windowTitle();
                w->reject();
            }
        });
    };
    closeWhenShown();
    QVERIFY(Navigation::open(Navigation::Item::BabyRegister, nullptr));
    QCOMPARE(seen, QStringLiteral("宝宝基本资料设置"));

    // The right is changed after the items were registered, so it must be read from the session at
    // the moment an item is opened.
    db.session().operatorRight = QStringLiteral("一般用户");
    seen.clear();
    closeWhenShown();
    // The result is true even though no window appears: the item was found and handled, and the
    // refusal shows only in the title that was not recorded.
    QVERIFY(Navigation::open(Navigation::Item::UserSettings, nullptr));
    QVERIFY(seen.isEmpty()); // not for ordinary operators
    db.session().operatorRight = QStringLiteral("系统管理员");
    closeWhenShown();
    QVERIFY(Navigation::open(Navigation::Item::UserSettings, nullptr));
    QCOMPARE(seen, QStringLiteral("用户设置"));
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            !qobject_cast<SettingsWindow *>(QApplication::activeModalWidget()));
}

// A QTableView by default uses Tab to step through its cells, which would trap the keyboard in the
// list. The walk has to leave it, reach the controls in screen order and return, in both
// directions.
void TestSettingsWindow::keyboardLeavesTheGridAndShowsWhereItIs()
{
    TestDb db;
    QVERIFY(db.ok());
    FakeMessages msgs;
    QVERIFY(
        db.exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBBirDay,Gender,Feed,FirPage) values "
                               "('A01','甲','2023-05-01 00:00:00','女','否','否'),"
                               "('A02','乙','2023-06-01 00:00:00','男','是','否')")));
    SettingsWindow w(db.connection(), db.session(), msgs, SettingsWindowLogic::RegisterMode);
    w.setStyleSheet(Look::styleSheet());
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *grid = child<QTableView>(&w, "babyGrid");
    QTRY_COMPARE(QApplication::focusWidget(), grid);

    // Tab leaves the list, goes round the window's controls and comes back.
    const TabWalk forward = TabWalk::from(grid);
    QVERIFY2(forward.stuck.isEmpty(), qPrintable(QStringLiteral("Tab stays in ") + forward.stuck));
    QVERIFY2(forward.cameBack, qPrintable(forward.names().join(QLatin1Char(' '))));
    // In the order of the screen: the list, the buttons under it left to right, "关闭".
    const QStringList names = forward.names();
    const QStringList row{QStringLiteral("babyAdd"),    QStringLiteral("babyModify"),
                          QStringLiteral("babyDelete"), QStringLiteral("babyExport"),
                          QStringLiteral("babyFirst"),  QStringLiteral("babyLast"),
                          QStringLiteral("closeButton")};
    // Position 0 is the grid, where the walk starts, so the first button must come after it. A
    // name that is not found gives -1 and fails the same comparison.
    int at = 0;
    for (const QString &n : row) {
        // The entries carry more text after a slash. The expression has to match an entire entry,
        // so the slash keeps a name from matching a longer one that begins with it.
        const int i =
            int(names.indexOf(QRegularExpression(QRegularExpression::escape(n) + QStringLiteral("/.*"))));
        QVERIFY2(i > at, qPrintable(n + QStringLiteral(" out of order in ") + names.join(QLatin1Char(' '))));
        at = i;
    }
    // Every control it reaches shows that it has the focus.
    QVERIFY2(forward.focusUnseen.isEmpty(), qPrintable(forward.focusUnseen.join(QLatin1Char(' '))));

    // Shift+Tab the other way round, through the same controls.
    const TabWalk back = TabWalk::from(grid, true);
    QVERIFY2(back.stuck.isEmpty(), qPrintable(QStringLiteral("Shift+Tab stays in ") + back.stuck));
    QVERIFY(back.cameBack);
    // Both walks start at the grid, so the backward one has to be turned round and its grid
    // brought to the front. With g, a, b forward, the walk back is g, b, a; reversed it is a, b,
    // g, and moving the last to the front gives g, a, b.
    QList<QWidget *> reversed(back.stops.rbegin(), back.stops.rend());
    reversed.prepend(reversed.takeLast());
    QCOMPARE(reversed, forward.stops);

    // "新增" by keyboard alone: Space on the button starts a new baby in the fields.
    auto *add = child<QPushButton>(&w, "babyAdd");
    // The number of steps is limited to one round, so a button that Tab cannot reach fails the
    // comparison below and does not loop forever.
    for (int i = 0; i < forward.stops.size() && QApplication::focusWidget() != add; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), add);
    QTest::keyClick(add, Qt::Key_Space);
    // The new baby's name box takes the focus from the button, which shows that the add has
    // started and typing can go on without the mouse.
    QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "babyName"));
    w.reject();
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header. Without it the slots would have no meta-object code to be run from.
QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
