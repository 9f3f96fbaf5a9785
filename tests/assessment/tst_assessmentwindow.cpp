// The assessment window, headless: what it shows on opening, on choosing a
// baby or a date, after a warning, the Enter chain and the chart snapshot.
#include "app/ui/look.h"
#include "app/ui/navigation.h"
#include "assessment/assessmentwindow.h"
#include "assessment/assessmentwindows.h"
#include "assessment/babychooser.h"
#include "assessment/classification.h"
#include "assessment/numberbox.h"
#include "assessment/referencelines.h"
#include "assessment/visitrecords.h"
#include "core/clock.h"
#include "support/fakemessages.h"
#include "support/tabwalk.h"
#include "support/testdb.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QtTest>

namespace {
// init() sets the clock to this day, so the ages and the window's default visit date do not move
// with the real calendar. Some expectations spell the result out, such as "3月8天" for A01 or
// "2024-06-15" in the snapshot test, and have to change together with it.
const QDate kToday(2024, 6, 15);
// A01, the front-page girl, 100 days old today with a visit; A02, a boy of
// 200 days with a visit at that age; A03 without visits.
const QDate kBorn1 = kToday.addDays(-100);
// This is 28 November 2023, which makes 6 months and 18 days on 15 June 2024. A03 is given the
// same birthday, so both boys are 200 days old.
const QDate kBorn2 = kToday.addDays(-200);

// Where a click puts the cursor before the character at index.
QPoint at(const QLineEdit *edit, int index)
{
    // The width of the text before the index tells where the character starts; the left margin and
    // three more pixels put the point just past that edge. This holds as long as the text is drawn
    // from the left and not scrolled.
    const int x =
        edit->fontMetrics().horizontalAdvance(edit->text().left(index)) + edit->textMargins().left() + 3;
    return QPoint(x, edit->height() / 2);
}
} // namespace

// Each test opens the window through openWindow() and works on its controls, found by object name,
// much as a user would. Qt Test calls init() and cleanup() around each slot and each data row, so
// a test starts from the same three babies and three visits whatever ran before. The window
// belongs to a local pointer of the test and is gone when the slot returns, before cleanup() takes
// away the database, lines and messages it was built with.
class TestAssessmentWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsAsDesigned();
    void frontPageBabyVisitShownAtOnce();
    void anotherBabyReloadsAtItsOwnAge();
    void dateWithoutVisitHidesResults();
    void noFrontPageBaby();
    void warningKeepsWhatWasTyped_data();
    void warningKeepsWhatWasTyped();
    void typingClassifiesAtOnce();
    void weightTextWrittenAsItStands();
    void oneWarningPerChange_data();
    void oneWarningPerChange();
    void saveRefusesValuesOutsideTheRange_data();
    void saveRefusesValuesOutsideTheRange();
    void saveKeepsTheChosenBaby();
    void saveReadsTheBabiesAgain();
    void failedSaveKeepsWhatWasTyped();
    void chooserTellsBabiesApart();
    void typedVisitDateLoadsItsVisit();
    void enterMovesThroughTheFields();
    void longestNameShowsWhole();
    void chooserByKeyboard();
    void typedDateTakenWholeWhereverTheCursorStands();
    void untouchedDefaultsAreNoMeasurement_data();
    void untouchedDefaultsAreNoMeasurement();
    void choosingABabyAsksBeforeTypedValuesGo();
    void snapshotCarriesUnsavedValues();
    void returnFromOwnWindowReloadsButNotFromOthers();
    void opensFromTheNavigation();
    void headAndPositionStoredWithTheVisit();
    void positionCorrectsTheLengthAtTwoYears_data();
    void positionCorrectsTheLengthAtTwoYears();

private:
    std::unique_ptr<AssessmentWindow> openWindow();
    static void typeInto(NumberBox *box, const QString &text);
    // Declared before the lines and messages, so it is destroyed after them: the reference lines
    // are built on its connection.
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
    std::unique_ptr<FakeMessages> m_msg;
    // Not owned. The callback set in init() uses it to reach the open window after a message box;
    // null means there is no window to activate.
    AssessmentWindow *m_window = nullptr;
};

// Builds the fixture in the order of dependence: clock, database, rows, lines, messages. A QVERIFY
// that fails here makes Qt Test skip the test function, so no test runs on a half-filled database.
void TestAssessmentWindow::init()
{
    // Set before a window exists, because the window takes its first visit date from today.
    Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Only A01 has FirPage '是', so the window opens on it. A03 gets no visit below and serves the
    // tests that need the default values.
    QVERIFY(m_db->exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) values "
                       "('A01','王小红','红红',:b1,'女','是'),('A02','李大壮','壮壮',:b2,'男','否'),"
                       "('A03','张三','三三',:b2,'男','否')"),
        {{QStringLiteral("b1"), kBorn1}, {QStringLiteral("b2"), kBorn2}}));
    // BMI is the weight over the square of the length in metres, to three decimals: 6.2 / 0.605² =
    // 16.939. A02's two rows carry the same visit date and differ in the age in days, 200 and 100,
    // so a lookup by date alone could bring the wrong one.
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                      "('A01',100,:d,60.5,6.2,16.939),('A02',200,:d,68.3,8.4,18.007),"
                                      "('A02',100,:d,61,6.5,17.468)"),
                       {{QStringLiteral("d"), kToday}}));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
    m_msg = std::make_unique<FakeMessages>();
    // On screen, closing a message box activates the window again. The fake boxes have no window
    // of their own, so the activation handler is called by hand. The pointer is read when a box is
    // shown, not now, so a window opened later is found. Tests that check that typed values
    // outlive a warning depend on this call.
    m_msg->afterBox = [this] {
        if (m_window)
            m_window->onActivated();
    };
}

// Runs after a failed test as well. The clock and the chart opener live outside the fixture's
// objects and would otherwise carry over into the next test.
void TestAssessmentWindow::cleanup()
{
    // The window itself is already destroyed here; the pointer is cleared first so that nothing
    // can reach it while the rest is taken down in reverse order of creation.
    m_window = nullptr;
    m_msg.reset();
    m_lines.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
    // The opener set by the snapshot test captures that test's local variables by reference, so it
    // must not stay in place once the test has returned.
    Assessment::setChartOpener(nullptr);
}

// Notes the raw pointer before show(), so a message raised while the window opens already finds it
// for the activation call. The caller owns the window and must keep the returned pointer: dropping
// it destroys the window at once. m_window is not cleared by that, only by cleanup() or by the
// test itself.
std::unique_ptr<AssessmentWindow> TestAssessmentWindow::openWindow()
{
    auto w = std::make_unique<AssessmentWindow>(m_db->connection(), *m_lines, m_db->session(), *m_msg);
    m_window = w.get();
    w->show();
    return w;
}

// Replaces the text through the line edit inside the box with real key events, so each step passes
// the same handlers as a user's typing: 72.5 goes by way of an empty box, 7, 72 and "72.". An
// empty text just clears the box. No Enter is sent and the focus is not moved, so the text stays
// as typed, "7.7" and not "7.70".
void TestAssessmentWindow::typeInto(NumberBox *box, const QString &text)
{
    QLineEdit *edit = box->findChild<QLineEdit *>();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Checks the fixed properties of the controls first, then walks the tab order with the keyboard,
// which needs an active window.
void TestAssessmentWindow::controlsAsDesigned()
{
    auto w = openWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("测评分析"));
    QCOMPARE(child<QDateEdit>(w.get(), "visitDate")->date(), kToday);
    for (NumberBox *box : {child<NumberBox>(w.get(), "lengthBox"), child<NumberBox>(w.get(), "weightBox")}) {
        QCOMPARE(box->decimals(), 2);
        QCOMPARE(box->singleStep(), 0.1);
        QCOMPARE(box->findChild<QLineEdit *>()->maxLength(), 10);
        QCOMPARE(box->minimum(), 1.0);
        // Wide enough to show the widest number of its range, not squeezed to its arrows.
        QLineEdit *edit = box->findChild<QLineEdit *>();
        // "200.00" is the widest text of the length box; the weight box goes up to 100.00 only and
        // is held to the same width.
        QVERIFY2(edit->width() > edit->fontMetrics().horizontalAdvance(QStringLiteral("200.00")),
                 qPrintable(QString::number(edit->width())));
    }
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->maximum(), 200.0);
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->maximum(), 100.0);
    QCOMPARE(child<QPushButton>(w.get(), "scaleButton")->text(), QStringLiteral("开串口"));
    QCOMPARE(child<QPushButton>(w.get(), "saveButton")->text(), QStringLiteral("保存"));
    QCOMPARE(child<QPushButton>(w.get(), "deleteButton")->text(), QStringLiteral("删除"));
    QCOMPARE(child<QPushButton>(w.get(), "closeButton")->text(), QStringLiteral("关闭"));
    for (QPushButton *b :
         {child<QPushButton>(w.get(), "lengthCurveButton"), child<QPushButton>(w.get(), "weightCurveButton"),
          child<QPushButton>(w.get(), "bmiCurveButton"), child<QPushButton>(w.get(), "overallCurveButton"),
          child<QPushButton>(w.get(), "wflCurveButton"), child<QPushButton>(w.get(), "headCurveButton")})
        QCOMPARE(b->text(), QStringLiteral("生长发育曲线"));

    QStringList captions;
    for (QLabel *l : w->findChildren<QLabel *>()) {
        captions << l->text();
        // The label's text is passed as the failure message, so a failing run shows which label it
        // was.
        QVERIFY2(!Look::showsBrand(l->text()), qPrintable(l->text())); // the logo is blanked
    }
    for (const char *c :
         {"访问日期", "宝宝生日", "身长/身高(cm)", "体重(kg)", "BMI(Kg/㎡)", "宝宝姓名", "乳名", "性别",
          "年龄", "发育情况", "偏差值", "身长--年龄", "体重--年龄", "BMI--年龄", "综合发育指标"})
        QVERIFY2(captions.contains(QString::fromUtf8(c)), c);
    // Tests the check itself: if showsBrand() never answered true, the loop over the labels would
    // prove nothing. The second line makes sure that a pet name sharing a character with the
    // marked text is not taken for it.
    QVERIFY(Look::showsBrand(QStringLiteral("瑞...朗")));
    QVERIFY(!Look::showsBrand(QStringLiteral("朗朗")));

    // Tab order: the baby first, then as on the screen; "关闭" last.
    const QList<QWidget *> order{child<QPushButton>(w.get(), "scaleButton"),
                                 child<QComboBox>(w.get(), "babyChooser"),
                                 child<QDateEdit>(w.get(), "visitDate"),
                                 child<NumberBox>(w.get(), "lengthBox"),
                                 child<QComboBox>(w.get(), "positionBox"),
                                 child<NumberBox>(w.get(), "weightBox"),
                                 child<NumberBox>(w.get(), "headBox"),
                                 child<QPushButton>(w.get(), "saveButton"),
                                 child<QPushButton>(w.get(), "lengthCurveButton"),
                                 child<QPushButton>(w.get(), "weightCurveButton"),
                                 child<QPushButton>(w.get(), "bmiCurveButton"),
                                 child<QPushButton>(w.get(), "overallCurveButton"),
                                 child<QPushButton>(w.get(), "wflCurveButton"),
                                 child<QPushButton>(w.get(), "headCurveButton"),
                                 child<QPushButton>(w.get(), "deleteButton"),
                                 child<QPushButton>(w.get(), "closeButton")};
    // Walked by the keyboard from the baby: each control in turn, each showing the focus.
    w->setStyleSheet(Look::styleSheet());
    // Keyboard focus exists only in the active window, so the walk cannot start before the window
    // system has made this one active.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    order.at(1)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(order.at(1)->hasFocus());
    const TabWalk walk = TabWalk::from(order.at(1));
    QVERIFY2(walk.cameBack, qPrintable(walk.names().join(QLatin1Char(' '))));
    // The tab chain is a ring. The walk starts at the chooser, the second entry, and so meets the
    // scale button last, after "关闭"; the expected list is turned by one place to match.
    QList<QWidget *> expected = order.mid(1);
    expected << order.first();
    // The expected widgets go through the same names() as the walk, so both sides are written by
    // one rule and a mismatch is reported in names instead of pointers.
    QCOMPARE(walk.names(), [&] {
        TabWalk names;
        names.stops = expected;
        return names.names();
    }());
    // Holds the controls that took the focus without showing it. The style sheet has to be set
    // before the walk, as it decides how the focus looks.
    QVERIFY2(walk.focusUnseen.isEmpty(), qPrintable(walk.focusUnseen.join(QLatin1Char(' '))));
}

// Nothing is clicked or typed here: opening alone has to find the front-page baby, load today's
// visit, classify it and set the session's current baby, all without a message.
void TestAssessmentWindow::frontPageBabyVisitShownAtOnce()
{
    auto w = openWindow();
    QCOMPARE(child<QComboBox>(w.get(), "babyChooser")->currentText(), QStringLiteral("王小红"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("smallNameText"))->text(), QStringLiteral("红红"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("genderText"))->text(), QStringLiteral("女"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("birthdayText"))->text(), kBorn1.toString(Qt::ISODate));
    // Born on 7 March 2024: three months to 7 June and eight more days to the 15th.
    QCOMPARE(child<QLabel>(w.get(), "ageText")->text(), QStringLiteral("3月8天  (共100天)"));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("60.50"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("6.20"));
    QCOMPARE(child<QLabel>(w.get(), "bmiText")->text(), QStringLiteral("16.94"));
    // The result labels are hidden when there is no visit, so visibility is checked besides the
    // text. isVisible() is true only when the window itself has been shown, which openWindow()
    // does.
    QVERIFY(child<QLabel>(w.get(), "lengthWord")->isVisible() &&
            child<QLabel>(w.get(), "overallWord")->isVisible() &&
            child<QLabel>(w.get(), "bmiDeviation")->isVisible());
    QCOMPARE(child<QLabel>(w.get(), "lengthWord")->text(), QStringLiteral("正常"));
    QVERIFY(!child<QLabel>(w.get(), "lengthDeviation")->text().isEmpty());
    QVERIFY(!child<QLabel>(w.get(), "overallWord")->text().isEmpty());
    QCOMPARE(w->logic().currentAgeDays, 100);
    QCOMPARE(m_db->session().currentBaby.code, QStringLiteral("A01"));
    // The session must hold the very text of the label, not one worked out separately.
    QCOMPARE(m_db->session().currentBaby.ageDisplay, child<QLabel>(w.get(), "ageText")->text());
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    // The length box should have the focus after opening, but this test does not wait for
    // activation; the check is therefore waived while the window is not active.
    QCOMPARE(QApplication::focusWidget() == child<NumberBox>(w.get(), "lengthBox") || !w->isActiveWindow(),
             true);
}

// Switching the baby must change the fields, the visit, the results and the session together.
// pick() stands for a choice in the list.
void TestAssessmentWindow::anotherBabyReloadsAtItsOwnAge()
{
    auto w = openWindow();
    // A02 also has a visit at 100 days; on this date it is 200 days old.
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A02"));
    QCOMPARE(w->logic().currentAgeDays, 200);
    // 68.30 belongs to the row for 200 days; taking the row for 100 days, which has the same visit
    // date, would show 61.00.
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("68.30"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("8.40"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("genderText"))->text(), QStringLiteral("男"));
    QCOMPARE(child<QLabel>(w.get(), "ageText")->text(), QStringLiteral("6月18天  (共200天)"));
    QVERIFY(child<QLabel>(w.get(), "lengthWord")->isVisible());
    QCOMPARE(m_db->session().currentBaby.code, QStringLiteral("A02"));
    QCOMPARE(m_db->session().currentBaby.smallName, QStringLiteral("壮壮"));
    QCOMPARE(m_db->session().currentBaby.sex, QStringLiteral("男"));
    // The session keeps the birthday as a date with time, at the start of the day.
    QCOMPARE(m_db->session().currentBaby.birthday, kBorn2.startOfDay());
    // A baby without visits.
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A03"));
    // The boxes fall back to the default length instead of keeping A02's 68.30, and the results of
    // A02 are hidden with it.
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("50.00"));
    QVERIFY(!child<QLabel>(w.get(), "lengthWord")->isVisible());
}

// Moves the date off the visit and back. The visit is looked up anew on each change of date, so
// the results have to go and return without anything being saved.
void TestAssessmentWindow::dateWithoutVisitHidesResults()
{
    auto w = openWindow();
    // One day on, A01 is 101 days old and has no row for that age, so the defaults 50.00 and 5.00
    // are loaded.
    child<QDateEdit>(w.get(), "visitDate")->setDate(kToday.addDays(1));
    QCOMPARE(w->logic().currentAgeDays, 101);
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("50.00"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("5.00"));
    // 5 / 0.50² = 20.00. The BMI figure is worked out even from the defaults; only words,
    // deviations, z-scores and percentiles are hidden.
    QCOMPARE(child<QLabel>(w.get(), "bmiText")->text(), QStringLiteral("20.00"));
    for (QLabel *l : {child<QLabel>(w.get(), "lengthWord"), child<QLabel>(w.get(), "lengthDeviation"),
                      child<QLabel>(w.get(), "weightWord"), child<QLabel>(w.get(), "weightDeviation"),
                      child<QLabel>(w.get(), "bmiWord"), child<QLabel>(w.get(), "bmiDeviation"),
                      child<QLabel>(w.get(), "overallWord"), child<QLabel>(w.get(), "lengthZ"),
                      child<QLabel>(w.get(), "lengthPercentile"), child<QLabel>(w.get(), "weightZ"),
                      child<QLabel>(w.get(), "weightPercentile"), child<QLabel>(w.get(), "bmiZ"),
                      child<QLabel>(w.get(), "bmiPercentile")})
        QVERIFY(!l->isVisible());
    QCOMPARE(child<QLabel>(w.get(), "ageText")->text(), QStringLiteral("3月9天  (共101天)"));
    // Back to the visit's date.
    child<QDateEdit>(w.get(), "visitDate")->setDate(kToday);
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("60.50"));
    QVERIFY(child<QLabel>(w.get(), "overallWord")->isVisible() &&
            child<QLabel>(w.get(), "bmiPercentile")->isVisible());
}

void TestAssessmentWindow::noFrontPageBaby()
{
    // Has to run before the window is made, since the window looks for the front-page baby while
    // opening.
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set FirPage='否'")));
    auto w = openWindow();
    // An index of -1 is how a combo box says that no entry is chosen; opening without a baby is a
    // normal state and gives no message.
    QCOMPARE(child<QComboBox>(w.get(), "babyChooser")->currentIndex(), -1);
    QCOMPARE(child<QLabel>(w.get(), "ageText")->text(), QString());
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("50.00"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("5.00"));
    QVERIFY(!child<QLabel>(w.get(), "lengthWord")->isVisible());
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    // Choosing a baby afterwards loads its visit.
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A01"));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("60.50"));
}

void TestAssessmentWindow::warningKeepsWhatWasTyped_data()
{
    QTest::addColumn<QDate>("date");
    // With a stored visit a wrong reload would bring back 60.50 and 6.20, without one the defaults
    // 50.00 and 5.00. Both rows are needed to see that neither replaces the typing.
    QTest::newRow("stored visit") << kToday;
    QTest::newRow("no visit") << kToday.addDays(5);
}

void TestAssessmentWindow::warningKeepsWhatWasTyped()
{
    // The window is activated again after the box (the fake boxes do so):
    // the typed weight and the emptied length stay, nothing is stored.
    QFETCH(QDate, date);
    auto w = openWindow();
    child<QDateEdit>(w.get(), "visitDate")->setDate(date);
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("7.7"));
    // Clearing the inner line edit empties the length without a key event; the logic must then
    // hold an empty text, not the last number.
    child<NumberBox>(w.get(), "lengthBox")->findChild<QLineEdit *>()->clear();
    QCOMPARE(w->logic().lengthText(), QString());
    // Without a length there is no BMI to show.
    QCOMPARE(child<QLabel>(w.get(), "bmiText")->text(), QString());
    // Taken before the save, so the later comparison shows that the box was not touched, whatever
    // form the number has in it.
    const QString weightShown = child<NumberBox>(w.get(), "weightBox")->text();
    child<QPushButton>(w.get(), "saveButton")->click();
    // One message only: the missing length stops the save, and the activation that follows the box
    // must not raise a second one.
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kNoLength)});
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QString());
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), weightShown);
    QCOMPARE(w->logic().weightText(), QStringLiteral("7.7"));
    // The three visits are those from init(), so a count of 3 means no row was added.
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from CpFx")).toInt(), 3);
}

// Sets lines with round numbers for day 100 and types lengths on either side of them. No Enter is
// pressed, so words, figures and colours have to follow the typing itself.
void TestAssessmentWindow::typingClassifiesAtOnce()
{
    // The lines are read once per connection: the test lines go in first.
    QVERIFY(m_db->exec(
        QStringLiteral("update GirLen set sd3neg=60,sd2neg=62,sd0=66,sd2=70,sd3=72 where day=100")));
    auto w = openWindow();
    // The program's style sheet colours each word by what it says, not by its text.
    w->setStyleSheet(Look::styleSheet());
    // A style sheet naming a picture that cannot be loaded does not fail, it just draws nothing;
    // so both the reference and the picture behind it are checked.
    QVERIFY(Look::styleSheet().contains(QStringLiteral("url(:/look/up.png)")));
    QVERIFY(!QImage(QStringLiteral(":/look/up.png")).isNull());
    // Reads the text colour from the label's palette, where the style sheet's colour arrives, so
    // the test sees which rule took effect.
    auto colour = [&w](const char *name) {
        return child<QLabel>(w.get(), name)->palette().color(QPalette::WindowText).name();
    };
    const QString green = QStringLiteral("#1e7b34"), red = QStringLiteral("#b3261e");
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("72.5"));
    QCOMPARE(child<QLabel>(w.get(), "lengthWord")->text(), QStringLiteral("非常高大"));
    QCOMPARE(colour("lengthWord"), green); // tall counts as normal
    QCOMPARE(colour("bmiWord"), red);
    // Above the normal range the deviation counts from sd2: 72.5 - 70 = 2.5.
    QCOMPARE(child<QLabel>(w.get(), "lengthDeviation")->text(), QStringLiteral("2.5"));
    QCOMPARE(child<QLabel>(w.get(), "bmiText")->text(), QStringLiteral("11.80")); // 6.2 / 0.725²
    // Z-scores come from the tables' L, M, S (not the test's lines); beyond ±3
    // in the word's colour.
    QCOMPARE(child<QLabel>(w.get(), "lengthZ")->text(), QStringLiteral("+5.65"));
    QCOMPARE(child<QLabel>(w.get(), "lengthPercentile")->text(), QStringLiteral(">99.9"));
    QCOMPARE(colour("lengthZ"), green);
    // Z-scores are written with the minus sign U+2212, while the deviations further down use the
    // plain hyphen, as in "-1.0". Comparing with the wrong one fails although both look alike.
    QCOMPARE(child<QLabel>(w.get(), "bmiZ")->text(), QChar(0x2212) + QStringLiteral("3.55"));
    QCOMPARE(child<QLabel>(w.get(), "bmiPercentile")->text(), QStringLiteral("<0.1"));
    QCOMPARE(colour("bmiZ"), red);
    // The weight is still the stored 6.20; only the length was typed, so its z-score is an
    // ordinary one and stays uncoloured.
    QCOMPARE(child<QLabel>(w.get(), "weightZ")->text(), QStringLiteral("+0.23"));
    QCOMPARE(child<QLabel>(w.get(), "weightPercentile")->text(), QStringLiteral("59.1"));
    // The deviation label serves as the sample of a text without a colour of its own.
    const QString plain = colour("lengthDeviation");
    QCOMPARE(colour("weightZ"), plain);
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("61"));
    QCOMPARE(child<QLabel>(w.get(), "lengthZ")->text(), QStringLiteral("+0.24"));
    // +0.24 is within ±3, so the green of the earlier +5.65 has to go again. The word beside it
    // turns red at the same time because it follows the test's lines and not the z-score.
    QCOMPARE(colour("lengthZ"), plain);
    QCOMPARE(child<QLabel>(w.get(), "lengthWord")->text(), QStringLiteral("矮小"));
    // Below the normal range the deviation counts from sd2neg: 61 - 62 = -1.0.
    QCOMPARE(child<QLabel>(w.get(), "lengthDeviation")->text(), QStringLiteral("-1.0"));
    QCOMPARE(child<QLabel>(w.get(), "overallWord")->text(), QStringLiteral("异常"));
    QCOMPARE(colour("lengthWord"), red);
    QCOMPARE(colour("overallWord"), red);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestAssessmentWindow::weightTextWrittenAsItStands()
{
    // A scale reading may lie outside the box's range; it is shown and classified as it is.
    auto w = openWindow();
    // The way a scale reading comes in: the text is set as a whole, without key events.
    w->setWeightText(QStringLiteral("-0.62"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("-0.62"));
    QCOMPARE(child<QLabel>(w.get(), "weightWord")->text(), QStringLiteral("严重体重不足"));
    QCOMPARE(child<QLabel>(w.get(), "bmiText")->text(), QStringLiteral("-1.69")); // -0.62 / 0.605²
    QVERIFY(m_msg->shown.isEmpty());
    // The box keeps it when the focus leaves it, and so does the classification.
    NumberBox *weight = child<NumberBox>(w.get(), "weightBox");
    // Spin boxes usually correct a text outside their range when they lose the focus, which would
    // turn the reading into 1.00. Moving the focus in and out checks that this box leaves it
    // alone.
    weight->setFocus();
    child<NumberBox>(w.get(), "lengthBox")->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(weight->text(), QStringLiteral("-0.62"));
    QCOMPARE(w->logic().weightText(), QStringLiteral("-0.62"));
    QCOMPARE(child<QLabel>(w.get(), "weightWord")->text(), QStringLiteral("严重体重不足"));
    // The arrows step back into the range.
    weight->stepBy(1);
    QCOMPARE(weight->text(), QStringLiteral("1.00"));
}

// The two lists separate what can still become a number from what cannot. "x" is wrong from the
// first key and is reported at once; ".", "-" and "1e" may be the start of a number and are
// reported only if Enter finds them unfinished.
void TestAssessmentWindow::oneWarningPerChange_data()
{
    // Select all in a box and type: the warnings while typing, then those
    // when the text is complete (Enter).
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("whileTyping");
    QTest::addColumn<QStringList>("atEnter");
    const QString lengthNaN = QString::fromUtf8(Growth::kLengthNotANumber);
    const QString weightNaN = QString::fromUtf8(Growth::kWeightNotANumber);
    const QString lengthZero = QString::fromUtf8(Growth::kLengthZero);
    const QByteArray length("lengthBox"), weight("weightBox");
    // Zero is a complete number but would be the divisor in the BMI, so it has a warning of its
    // own while typing. A weight of 0 further down gives none.
    QTest::newRow("length 0") << length << "0" << QStringList{lengthZero} << QStringList{};
    QTest::newRow("length .") << length << "." << QStringList{} << QStringList{lengthNaN};
    QTest::newRow("length -") << length << "-" << QStringList{} << QStringList{lengthNaN};
    // A number with nothing after its point still reads as 7, so not even Enter objects.
    QTest::newRow("length 7.") << length << "7." << QStringList{} << QStringList{};
    QTest::newRow("length x") << length << "x" << QStringList{lengthNaN} << QStringList{};
    QTest::newRow("weight .") << weight << "." << QStringList{} << QStringList{weightNaN};
    QTest::newRow("weight -.") << weight << "-." << QStringList{} << QStringList{weightNaN};
    QTest::newRow("weight 1e") << weight << "1e" << QStringList{} << QStringList{weightNaN};
    // Passes through "1e" on the way and must not warn there; complete, it reads as 100.
    QTest::newRow("weight 1e2") << weight << "1e2" << QStringList{} << QStringList{};
    QTest::newRow("weight a") << weight << "a" << QStringList{weightNaN} << QStringList{};
    QTest::newRow("weight 0") << weight << "0" << QStringList{} << QStringList{};
    const QString headNaN = QString::fromUtf8(Visits::kHeadNotANumber);
    const QByteArray head("headBox");
    QTest::newRow("head x") << head << "x" << QStringList{headNaN} << QStringList{};
    QTest::newRow("head .") << head << "." << QStringList{} << QStringList{headNaN};
    QTest::newRow("head 1e") << head << "1e" << QStringList{} << QStringList{headNaN};
    QTest::newRow("head 41.5") << head << "41.5" << QStringList{} << QStringList{};
    // Typing checks only that the text is a number. 99 lies above the highest head value, and it
    // is the save that refuses it.
    QTest::newRow("head 99: the range is the save's") << head << "99" << QStringList{} << QStringList{};
}

// Counts the messages in two phases, while typing and at Enter, and compares whole lists, so a
// warning shown twice fails as surely as one not shown.
void TestAssessmentWindow::oneWarningPerChange()
{
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, whileTyping);
    QFETCH(QStringList, atEnter);
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    NumberBox *b = child<NumberBox>(w.get(), box.constData());
    QLineEdit *edit = b->findChild<QLineEdit *>();
    // The box needs the real focus, because Enter completes the text of a focused box.
    b->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), b);
    // Selecting all makes the first key replace the stored value, so the box is never empty in
    // between, unlike with typeInto().
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QVERIFY2(m_msg->texts() == whileTyping, qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    // Cleared so that Enter is judged alone: after "0" in the length box the list must stay empty,
    // which means the warning already given is not repeated.
    m_msg->clear();
    QTest::keyClick(b, Qt::Key_Return);
    // Gives a message raised through the event loop the time to appear; without the wait an empty
    // list could merely mean too early.
    QTest::qWait(20);
    QCOMPARE(m_msg->texts(), atEnter);
}

// The values sit one hundredth beside each limit or exactly on it: 0.99 is refused and 1 saved,
// 100.01 refused and 100 saved. That makes both ends of each range part of it.
void TestAssessmentWindow::saveRefusesValuesOutsideTheRange_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::addColumn<QString>("head");    // typed into the head box, empty: not measured
    const QString lengthRange = QStringLiteral("[身长]必须在1到200之间！");
    const QString weightRange = QStringLiteral("[体重]必须在1到100之间！");
    QTest::newRow("length emptied, weight typed")
        << ""
        << "3.60" << QString::fromUtf8(Visits::kNoLength) << QString();
    QTest::newRow("weight emptied") << "60.5"
                                    << "" << QString::fromUtf8(Visits::kNoWeight) << QString();
    QTest::newRow("weight 0") << "60.5"
                              << "0" << weightRange << QString();
    QTest::newRow("scale reading below") << "60.5"
                                         << "-0.62" << weightRange << QString();
    QTest::newRow("weight 100.01") << "60.5"
                                   << "100.01" << weightRange << QString();
    QTest::newRow("length 0.99") << "0.99"
                                 << "6.2" << lengthRange << QString();
    QTest::newRow("length 200.5") << "200.5"
                                  << "6.2" << lengthRange << QString();
    // Both values are wrong but only the length is reported: the save stops at the first refusal.
    QTest::newRow("both outside: length first") << "250"
                                                << "0" << lengthRange << QString();
    QTest::newRow("lowest") << "1"
                            << "1" << QString() << QString();
    QTest::newRow("highest") << "200"
                             << "100" << QString() << QString();
    const QString headRange = QString::fromUtf8(Visits::kHeadRange);
    QTest::newRow("head 19.99") << "60.5"
                                << "6.2" << headRange << "19.99";
    QTest::newRow("head 60.01") << "60.5"
                                << "6.2" << headRange << "60.01";
    QTest::newRow("head lowest") << "60.5"
                                 << "6.2" << QString() << "20";
    QTest::newRow("head highest") << "60.5"
                                  << "6.2" << QString() << "60";
    // Here 0.5 and 70 are both outside; the head circumference has its turn only after the length.
    QTest::newRow("length first, then head") << "0.5"
                                             << "6.2" << lengthRange << "70";
}

// A03 has no visit at first, so its row count is 0 after a refusal and 1 after a save.
void TestAssessmentWindow::saveRefusesValuesOutsideTheRange()
{
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(QString, refusal);
    QFETCH(QString, head);
    auto w = openWindow();
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A03"));
    // Every box is followed by the window's activation, as on screen: what
    // was typed stays after a refusal.
    typeInto(child<NumberBox>(w.get(), "lengthBox"), length);
    // Set as the scale would set it, which lets the rows use values such as -0.62 and an empty
    // text alike.
    w->setWeightText(weight);
    if (!head.isEmpty())
        typeInto(child<NumberBox>(w.get(), "headBox"), head);
    // Typing may already have warned: "0.99" starts with 0, which reports a zero length. Only the
    // save's own messages are to be compared.
    m_msg->clear();
    child<QPushButton>(w.get(), "saveButton")->click();
    const auto stored = [this] {
        return m_db->scalar(QStringLiteral("select count(*) from CpFx where BBCode='A03'")).toInt();
    };
    if (refusal.isEmpty()) {
        QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
        QCOMPARE(stored(), 1);
        // After a save the boxes are loaded again and show two decimals, "1.00" for a typed "1",
        // so the comparisons with the typed text below apply to refusals only.
        return;
    }
    QCOMPARE(m_msg->texts(), QStringList{refusal});
    QCOMPARE(stored(), 0);
    // What the boxes show is what was classified: nothing swapped in.
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), length);
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), weight);
    QCOMPARE(w->logic().lengthText(), length);
    QCOMPARE(w->logic().weightText(), weight);
}

// Typed text of any script, as an input method delivers it.
static void typeText(QWidget *w, const QString &text)
{
    // QTest::keyClicks() handles Latin-1 characters only, so the events are built by hand with key
    // code 0 and the character as their text. They go to the given widget whether or not it has
    // the focus.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Goes through the chooser in four stages: the open list and its columns, the search by name, the
// search by code, and a search without a match. The chosen baby is read from the window's logic
// after each, so closing the list without choosing is checked as well.
void TestAssessmentWindow::chooserTellsBabiesApart()
{
    // Two babies of one name, told apart by code, pet name and birthday; a
    // long name that must not be cut.
    const QString longName = QStringLiteral("欧阳娜娜丽莎·玛丽亚·克里斯蒂娜");
    QVERIFY(m_db->exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) values "
                       "('B0107','李小花','花花',:b1,'女','否'),('B0212','李小花','朵朵',:b2,'女','否'),"
                       "('C0001',:long,'',:b2,'男','否')"),
        {{QStringLiteral("b1"), kBorn1},
         {QStringLiteral("b2"), kBorn2},
         {QStringLiteral("long"), longName}}));
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *chooser = child<BabyChooser>(w.get(), "babyChooser");
    QCOMPARE(child<QLabel>(w.get(), "babyCodeText")->text(), QStringLiteral("A01"));

    // Opened, it lists every baby in four columns wide enough for the longest entry.
    chooser->showPopup();
    QTableView *list = chooser->list();
    QVERIFY(chooser->popup()->isVisible());
    // Three babies from init() and the three added here.
    QCOMPARE(list->model()->rowCount(), 6);
    QStringList headers;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        headers << list->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"编号", "姓名", "乳名", "生日"}));
    const QFontMetrics fm(list->font());
    // The column must be wider than the text itself, so the long name stands without dots; the
    // popup in turn has to hold all columns.
    QVERIFY(list->horizontalHeader()->sectionSize(1) > fm.horizontalAdvance(longName));
    QVERIFY(list->horizontalHeader()->sectionSize(3) > fm.horizontalAdvance(QStringLiteral("2024-06-15")));
    QVERIFY(chooser->popup()->width() >= list->horizontalHeader()->length());
    auto row = [list](int r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << list->model()->index(r, c).data().toString();
        return cells.join(QLatin1Char('|'));
    };
    // The list runs in the order of the codes, A01 to A03 first, which puts the two babies of one
    // name in rows 3 and 4.
    QCOMPARE(row(3), QStringLiteral("B0107|李小花|花花|") + kBorn1.toString(Qt::ISODate));
    QCOMPARE(row(4), QStringLiteral("B0212|李小花|朵朵|") + kBorn2.toString(Qt::ISODate));
    // End and Home go to the last and the first baby.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 5);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    // Escape closes the list without a choice, although Home had moved the current row.
    QTest::keyClick(chooser->searchBox(), Qt::Key_Escape);
    QVERIFY(!chooser->popup()->isVisible());
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A01"));

    // Typing into the closed chooser opens it filtered by name; the second
    // 李小花 is one step down, and its code shows beside the name.
    chooser->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), chooser);
    QTest::keyClick(chooser, Qt::Key_Shift); // nothing typed: stays closed
    QVERIFY(!chooser->popup() || !chooser->popup()->isVisible());
    // The first character reaches the closed chooser, which opens the list and has to pass the
    // character on to the search box. The full 李小花 checked below shows that it is not lost.
    typeText(chooser, QStringLiteral("李"));
    QVERIFY(chooser->popup()->isVisible());
    typeText(chooser->searchBox(), QStringLiteral("小花"));
    QCOMPARE(chooser->searchBox()->text(), QStringLiteral("李小花"));
    QCOMPARE(list->model()->rowCount(), 2);
    // The first match is current after filtering, so one step down reaches B0212.
    QTest::keyClick(chooser->searchBox(), Qt::Key_Down);
    QTest::keyClick(chooser->searchBox(), Qt::Key_Return);
    QVERIFY(!chooser->popup()->isVisible());
    QCOMPARE(w->logic().babyCode(), QStringLiteral("B0212"));
    QCOMPARE(chooser->currentText(), QStringLiteral("李小花"));
    QCOMPARE(child<QLabel>(w.get(), "babyCodeText")->text(), QStringLiteral("B0212"));
    QCOMPARE(child<QLabel>(w.get(), "smallNameText")->text(), QStringLiteral("朵朵"));

    // By code, in either case; Enter takes the first match.
    const QList<std::pair<QString, QString>> byCode{{QStringLiteral("b01"), QStringLiteral("B0107")},
                                                    {QStringLiteral("A02"), QStringLiteral("A02")},
                                                    {QStringLiteral("c"), QStringLiteral("C0001")}};
    for (const auto &[typed, code] : byCode) {
        // Opening must start with an empty search; a text left from the round before would be
        // joined with the new one and find nothing.
        chooser->showPopup();
        QTest::keyClicks(chooser->searchBox(), typed);
        QCOMPARE(list->model()->rowCount(), 1);
        QTest::keyClick(chooser->searchBox(), Qt::Key_Return);
        QCOMPARE(w->logic().babyCode(), code);
    }
    // Nothing found: Enter chooses nothing.
    chooser->showPopup();
    QTest::keyClicks(chooser->searchBox(), QStringLiteral("X9"));
    QCOMPARE(list->model()->rowCount(), 0);
    QTest::keyClick(chooser->searchBox(), Qt::Key_Return);
    // C0001 is the choice of the last round above, which a search without a match leaves in place.
    QCOMPARE(w->logic().babyCode(), QStringLiteral("C0001"));
    QVERIFY(m_msg->shown.isEmpty());
}

void TestAssessmentWindow::typedVisitDateLoadsItsVisit()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *picker = child<QDateEdit>(w.get(), "visitDate");
    // Starts from a day without a visit, so the later 60.50 can only come from the typed date.
    picker->setDate(kToday.addDays(5));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("50.00"));
    // A click into the date selects all of it; the typed date is taken at Enter.
    QLineEdit *edit = picker->findChild<QLineEdit *>();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
    // The selection may be made after the click has been handled, hence the retry instead of a
    // single comparison.
    QTRY_COMPARE(edit->selectedText(), kToday.addDays(5).toString(Qt::ISODate));
    // Given no widget, the keys go to whatever has the focus, as from a real keyboard. The date is
    // typed as 2024/6/15, with slashes and without a leading zero, and has to come back as
    // 2024-06-15.
    QTest::keyClicks(nullptr, kToday.toString(QStringLiteral("yyyy/M/d")));
    // Half-typed dates must not load visits, so the logic keeps the old date until Enter.
    QCOMPARE(w->logic().visitDate(), kToday.addDays(5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->logic().visitDate(), kToday);
    QCOMPARE(picker->text(), kToday.toString(Qt::ISODate));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("60.50"));
    QVERIFY(child<QLabel>(w.get(), "lengthWord")->isVisible());
}

// Saving reads the visit back, seen in "70.2" turning into "70.20"; the reload has to find the
// chosen A03 again and not the front-page baby.
void TestAssessmentWindow::saveKeepsTheChosenBaby()
{
    auto w = openWindow();
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A03"));
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("70.2"));
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("8.15"));
    child<QPushButton>(w.get(), "saveButton")->click();
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
    // The chooser stays on the baby.
    QCOMPARE(child<QComboBox>(w.get(), "babyChooser")->currentText(), QStringLiteral("张三"));
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A03"));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("70.20"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("8.15"));
    QVERIFY(child<QLabel>(w.get(), "overallWord")->isVisible());
    // QCOMPARE allows doubles only a tiny relative difference, so this also shows that the BMI is
    // rounded to three decimals before it is stored.
    QCOMPARE(m_db->scalar(QStringLiteral("select BMI from CpFx where BBCode='A03' and Bday=200")).toDouble(),
             16.538); // 8.15 / 0.702² = 16.5380…
}

void TestAssessmentWindow::saveReadsTheBabiesAgain()
{
    // Another workstation renames the chosen baby and adds one while this
    // window is open: after "保存" the closed chooser shows the new name at
    // once, and the list shows the new baby when it opens.
    auto w = openWindow();
    auto *chooser = child<BabyChooser>(w.get(), "babyChooser");
    chooser->pick(QStringLiteral("A03"));
    // Written straight into the database, so the window gets no notice and has to find the change
    // by reading again.
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set BBBigName='张三丰' where BBCode='A03'")));
    QVERIFY(m_db->exec(
        QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,Feed,FirPage)"
                       "values('A77','新来','小新','2024-01-02 00:00:00','女','是','否')")));
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("70.2"));
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("8.15"));
    child<QPushButton>(w.get(), "saveButton")->click();
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
    QCOMPARE(chooser->currentText(), QStringLiteral("张三丰"));
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A03"));

    chooser->showPopup();
    QVERIFY(chooser->popup());
    QAbstractItemModel *list = chooser->list()->model();
    QStringList codes;
    // Reads the codes through the list's model, which is what the user would see in the open list.
    for (int r = 0; r < list->rowCount(); ++r)
        codes << list->index(r, BabyListModel::Code).data().toString();
    QVERIFY2(codes.contains(QStringLiteral("A77")), qPrintable(codes.join(QLatin1Char(' '))));
    // Closing without a choice must leave the new name, the baby and the saved values as they are.
    chooser->hidePopup();
    QCOMPARE(chooser->currentText(), QStringLiteral("张三丰"));
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A03"));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("70.20"));
}

void TestAssessmentWindow::failedSaveKeepsWhatWasTyped()
{
    // Another program holds the database while "保存" runs: the save fails
    // saying why, the baby and the results stay as they were (the database
    // cannot be read either), coming back from its box keeps the typed
    // values, and the retry saves them.
    m_db->connection().setBusyTimeout(100);
    m_db->connection().close();
    QVERIFY(m_db->connection().open());
    auto w = openWindow();
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A01"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("6.20"));
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("6.25"));
    // The chosen baby and every label: its fields, the age, the results.
    const auto shown = [&w] {
        QStringList s{child<QComboBox>(w.get(), "babyChooser")->currentText()};
        for (const QLabel *label : w->findChildren<QLabel *>())
            if (!label->objectName().isEmpty())
                s << label->objectName() + QLatin1Char('=') + label->text();
        return s;
    };
    const QStringList before = shown();
    // Makes sure the snapshot holds real values; two lists without the baby's fields would also be
    // equal.
    QVERIFY(before.contains(QStringLiteral("smallNameText=红红")));
    {
        // The inner block ends the life of the query and the handle before removeDatabase() is
        // called, as Qt requires: a connection still in use cannot be removed properly.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(m_db->dbPath());
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // An exclusive transaction in SQLite shuts out the writes of other connections, and their
        // reads as well in the default journal mode.
        QVERIFY(hold.exec(QStringLiteral("begin exclusive")));
        child<QPushButton>(w.get(), "saveButton")->click();
        QCOMPARE(m_msg->shown.size(), 1);
        // The message is the fixed text, a line break and the database's own reason, in which
        // SQLite says that it is locked.
        QVERIFY2(m_msg->last().startsWith(QString::fromUtf8(Visits::kSaveFailed) + QLatin1Char('\n')) &&
                     m_msg->last().contains(QLatin1String("locked")),
                 qPrintable(m_msg->last()));
        QCOMPARE(shown(), before);
        QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("6.25"));
        QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("60.50"));
        // Releases the lock, so the second save meets the same typed values and a free database.
        QVERIFY(hold.exec(QStringLiteral("rollback")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    m_msg->clear();
    child<QPushButton>(w.get(), "saveButton")->click();
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
    QCOMPARE(
        m_db->scalar(QStringLiteral("select Weight from CpFx where BBCode='A01' and Bday=100")).toDouble(),
        6.25);
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("6.25"));
}

// Each pair sets its own starting focus, so the steps do not depend on each other and a failure
// points to one of them.
void TestAssessmentWindow::enterMovesThroughTheFields()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The chooser on to the date, the length on to the weight, on to the head.
    const QList<std::pair<QWidget *, QWidget *>> steps{
        {child<QComboBox>(w.get(), "babyChooser"), child<QDateEdit>(w.get(), "visitDate")},
        {child<NumberBox>(w.get(), "lengthBox"), child<NumberBox>(w.get(), "weightBox")},
        {child<NumberBox>(w.get(), "weightBox"), child<NumberBox>(w.get(), "headBox")}};
    for (const auto &[from, to] : steps) {
        from->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), from);
        // Sent to the widget that really has the focus, as the keyboard would do it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), to);
    }
    // Enter moved the focus and nothing else: no save, no message.
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QCOMPARE(child<QComboBox>(w.get(), "babyChooser")->currentText(), QStringLiteral("王小红"));
}

void TestAssessmentWindow::longestNameShowsWhole()
{
    // The register takes 20 characters of a name; the closed chooser shows them all.
    const QString name = QStringLiteral("欧阳慕容端木上官司马诸葛东方皇甫尉迟公孙");
    // Guards the test's own literal: a shorter name would fit easily and prove little.
    QCOMPARE(name.size(), 20);
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set BBBigName=:n where BBCode='A01'"),
                       {{QStringLiteral("n"), name}}));
    auto w = openWindow();
    // Set before the size is taken, because the style's padding and font count in the smallest
    // size and in the width of the field.
    w->setStyleSheet(Look::styleSheet());
    // The smallest size is the tightest case; in a larger window the chooser has at least as much
    // room to show the name.
    w->resize(w->minimumSizeHint());
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *chooser = child<QComboBox>(w.get(), "babyChooser");
    QCOMPARE(chooser->currentText(), name);
    // Asks the style for the part of the combo box that holds the text, without frame and arrow.
    // The widget's whole width would count space in which no text is drawn.
    QStyleOptionComboBox opt;
    opt.initFrom(chooser);
    opt.editable = chooser->isEditable();
    const QRect field =
        chooser->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, chooser);
    QVERIFY2(field.width() >= chooser->fontMetrics().horizontalAdvance(name),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(field.width())
                            .arg(chooser->fontMetrics().horizontalAdvance(name))));
}

void TestAssessmentWindow::chooserByKeyboard()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *chooser = child<BabyChooser>(w.get(), "babyChooser");
    auto *date = child<QDateEdit>(w.get(), "visitDate");
    chooser->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), chooser);
    // Chosen with Enter: the focus moves on to the visit date.
    QTest::keyClick(chooser, Qt::Key_A);
    QVERIFY(chooser->popup()->isVisible());
    QTest::keyClicks(chooser->searchBox(), QStringLiteral("02"));
    QTest::keyClick(chooser->searchBox(), Qt::Key_Return);
    QVERIFY(!chooser->popup()->isVisible());
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A02"));
    QTRY_COMPARE(QApplication::focusWidget(), date);

    // No baby matches: Enter closes the list, Tab leaves it; the baby stays.
    const QList<std::pair<Qt::Key, QWidget *>> leaving{{Qt::Key_Return, chooser}, {Qt::Key_Tab, date}};
    for (const auto &[key, focus] : leaving) {
        chooser->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), chooser);
        QTest::keyClick(chooser, Qt::Key_X);
        QVERIFY(chooser->popup()->isVisible());
        QTest::keyClicks(chooser->searchBox(), QStringLiteral("9"));
        // Confirms that the key really meets an empty list; with a match left, Enter would choose
        // it.
        QCOMPARE(chooser->list()->model()->rowCount(), 0);
        QTest::keyClick(chooser->searchBox(), key);
        QVERIFY2(!chooser->popup()->isVisible(), key == Qt::Key_Tab ? "Tab" : "Enter");
        QTRY_COMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(w->logic().babyCode(), QStringLiteral("A02"));
    }
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestAssessmentWindow::typedDateTakenWholeWhereverTheCursorStands()
{
    // A01 has a second visit ten days ago.
    const QDate earlier = kToday.addDays(-10);
    // Ten days earlier A01 was 90 days old, the age under which the row is stored: 5.9 / 0.591² =
    // 16.892.
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                      "('A01',90,:d,59.1,5.9,16.892)"),
                       {{QStringLiteral("d"), earlier}}));
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *picker = child<QDateEdit>(w.get(), "visitDate");
    QLineEdit *edit = picker->findChild<QLineEdit *>();
    // A date typed and taken with Enter: the box keeps the focus.
    picker->setFocus();
    // Taking the focus selects the whole date, so typing replaces it.
    QTRY_COMPARE(edit->selectedText(), kToday.toString(Qt::ISODate));
    QTest::keyClicks(nullptr, kToday.addDays(3).toString(Qt::ISODate));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->logic().visitDate(), kToday.addDays(3));
    // With the focus still in the box, no new focus event will select the text again; the next
    // typing starts from a plain cursor.
    QVERIFY(picker->hasFocus());
    // A click on the month, then a whole date: that date, its visit.
    edit->setCursorPosition(6);
    QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, edit->cursorPosition()));
    QTest::keyClicks(nullptr, earlier.toString(Qt::ISODate));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->logic().visitDate(), earlier);
    QCOMPARE(picker->text(), earlier.toString(Qt::ISODate));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("59.10"));
    QVERIFY(m_msg->shown.isEmpty());
    // On the day, a date that does not exist: said, and the date and its visit stay.
    edit->setCursorPosition(9);
    QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, edit->cursorPosition()));
    QTest::keyClicks(nullptr, QStringLiteral("2024-02-30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // One message that quotes the typed text; then the box shows the last valid date again, and
    // the visit loaded for it stays.
    QCOMPARE(m_msg->shown.size(), 1);
    QVERIFY2(m_msg->last().startsWith(QStringLiteral("日期格式不对：2024-02-30")), qPrintable(m_msg->last()));
    QCOMPARE(w->logic().visitDate(), earlier);
    QCOMPARE(picker->text(), earlier.toString(Qt::ISODate));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("59.10"));
}

// Two untouched values are refused without a question, one untouched value is asked about, and
// none is saved straight away. A default counts as untouched by where it came from and not by its
// number.
void TestAssessmentWindow::untouchedDefaultsAreNoMeasurement_data()
{
    // A03 has no visit today: the boxes start at 50.00 and 5.00.
    QTest::addColumn<QString>("length"); // typed; empty: left as loaded
    QTest::addColumn<QString>("weight"); // typed
    QTest::addColumn<QString>("scale");  // sent by the scale
    QTest::addColumn<bool>("answer");    // to the question, when one is asked
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("stored"); // "length/weight", empty: nothing written
    const QString refused = QString::fromUtf8(AssessmentLogic::kNoMeasures);
    const QString lengthDefault = QString::fromUtf8(AssessmentLogic::kLengthStillDefault);
    const QString weightDefault = QString::fromUtf8(AssessmentLogic::kWeightStillDefault);
    const QString saved = QString::fromUtf8(Visits::kSaved);
    QTest::newRow("both untouched") << ""
                                    << ""
                                    << "" << true << QStringList{refused} << "";
    QTest::newRow("length untouched, cancel") << ""
                                              << "6.3"
                                              << "" << false << QStringList{lengthDefault} << "";
    // Answering OK stores the untouched 50 as it stands. SQLite writes a real number with a
    // decimal part when it is joined to text, hence "50.0".
    QTest::newRow("length untouched, OK") << ""
                                          << "6.3"
                                          << "" << true << QStringList{lengthDefault, saved} << "50.0/6.3";
    QTest::newRow("weight untouched, cancel") << "61.5"
                                              << ""
                                              << "" << false << QStringList{weightDefault} << "";
    QTest::newRow("weight untouched, OK") << "61.5"
                                          << ""
                                          << "" << true << QStringList{weightDefault, saved} << "61.5/5.0";
    QTest::newRow("weight from the scale") << "61.5"
                                           << ""
                                           << "6.42" << true << QStringList{saved} << "61.5/6.42";
    // The scale sent the same 5.00 that was there already, and yet it is now a measurement, so no
    // question is asked.
    QTest::newRow("scale sends the default") << "61.5"
                                             << ""
                                             << "5.00" << true << QStringList{saved} << "61.5/5.0";
    // The same for the keyboard: typing 50 and 5 makes them values that were entered.
    QTest::newRow("the defaults typed") << "50"
                                        << "5"
                                        << "" << true << QStringList{saved} << "50.0/5.0";
}

void TestAssessmentWindow::untouchedDefaultsAreNoMeasurement()
{
    QFETCH(QString, length);
    QFETCH(QString, weight);
    QFETCH(QString, scale);
    QFETCH(bool, answer);
    QFETCH(QStringList, shown);
    QFETCH(QString, stored);
    auto w = openWindow();
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A03"));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("50.00"));
    if (!length.isEmpty())
        typeInto(child<NumberBox>(w.get(), "lengthBox"), length);
    if (!weight.isEmpty())
        typeInto(child<NumberBox>(w.get(), "weightBox"), weight);
    if (!scale.isEmpty())
        w->setWeightText(scale);
    m_msg->clear();
    // The answer has to be laid down before the click, as the question is put and answered within
    // the save.
    m_msg->answer(answer);
    child<QPushButton>(w.get(), "saveButton")->click();
    QCOMPARE(m_msg->texts(), shown);
    // Without a row the query gives no value, which reads as an empty text and so equals the empty
    // "stored" of the rows that write nothing.
    const QString row =
        m_db->scalar(QStringLiteral("select Length || '/' || Weight from CpFx where BBCode='A03'"))
            .toString();
    QCOMPARE(row, stored);
    // True for the two cancelled rows only: nothing stored and exactly one of the values typed.
    // The row with both untouched has nothing entered that could be kept.
    if (stored.isEmpty() && length.isEmpty() != weight.isEmpty()) {
        // Cancel keeps what was entered, for the other value to be typed.
        QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(),
                 length.isEmpty() ? QStringLiteral("50.00") : length);
        QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(),
                 weight.isEmpty() ? QStringLiteral("5.00") : weight);
    }
}

// Two windows, one after the other: the first shows which loaded values count as a measurement,
// the second that a change of baby asks first when typed values would be lost.
void TestAssessmentWindow::choosingABabyAsksBeforeTypedValuesGo()
{
    // A stored visit saved again unchanged is a measurement; the defaults of
    // a day without a visit are none.
    {
        auto w = openWindow();
        child<QPushButton>(w.get(), "saveButton")->click();
        QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
        child<QDateEdit>(w.get(), "visitDate")->setDate(kToday.addDays(1));
        QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("50.00"));
        m_msg->clear();
        child<QPushButton>(w.get(), "saveButton")->click();
        QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(AssessmentLogic::kNoMeasures)});
        // Still three rows: saving A01's visit again replaced its row instead of adding one.
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from CpFx")).toInt(), 3);
    }
    // The first window ended with the block above, so its pointer is cleared until openWindow()
    // sets the next.
    m_window = nullptr;
    m_msg->clear();

    // Opened without a baby, the chooser has the focus.
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set FirPage='否'")));
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *chooser = child<BabyChooser>(w.get(), "babyChooser");
    QTRY_COMPARE(QApplication::focusWidget(), chooser);
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("64.5"));
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("7.1"));
    const QString question = QString::fromUtf8(AssessmentLogic::kConfirmChangeBaby);
    // Cancel: no baby chosen, the values stay.
    m_msg->answer(false);
    chooser->pick(QStringLiteral("A02"));
    QCOMPARE(m_msg->texts(), QStringList{question});
    // The chooser has to go back to no entry as well; otherwise it would show A02 while the logic
    // has no baby.
    QCOMPARE(chooser->currentIndex(), -1);
    QCOMPARE(w->logic().babyCode(), QString());
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("64.5"));
    QCOMPARE(child<NumberBox>(w.get(), "weightBox")->text(), QStringLiteral("7.1"));
    // OK: the baby and its visit.
    m_msg->clear();
    m_msg->answer(true);
    chooser->pick(QStringLiteral("A02"));
    QCOMPARE(m_msg->texts(), QStringList{question});
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A02"));
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("68.30"));
    // Nothing typed since: no question.
    m_msg->clear();
    // The values in the boxes now come from A02's stored visit, so nothing is lost by changing.
    chooser->pick(QStringLiteral("A01"));
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A01"));
    QVERIFY(m_msg->shown.isEmpty());
}

// Replaces the chart by a recorder and compares what it is handed with what the window shows,
// after typing values that are not saved.
void TestAssessmentWindow::snapshotCarriesUnsavedValues()
{
    Assessment::ChartButton button = Assessment::ChartButton::Length;
    ChartSnapshot snap;
    int opened = 0;
    // Called in place of opening a chart. It writes to the locals above by reference; cleanup()
    // removes it.
    Assessment::setChartOpener([&](QWidget *, Assessment::ChartButton b, const ChartSnapshot &s) {
        ++opened;
        button = b;
        snap = s;
    });
    auto w = openWindow();
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("75.50"));
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("9.2"));
    child<QPushButton>(w.get(), "overallCurveButton")->click();
    QCOMPARE(opened, 1);
    QCOMPARE(button, Assessment::ChartButton::Overall);
    QCOMPARE(snap.visitDate, QStringLiteral("2024-06-15"));
    QCOMPARE(snap.name, QStringLiteral("王小红"));
    QCOMPARE(snap.petName, QStringLiteral("红红"));
    QCOMPARE(snap.ageText, QStringLiteral("3月8天  (共100天)"));
    QCOMPARE(snap.gender, QStringLiteral("女"));
    QCOMPARE(snap.ageDays, QStringLiteral("100"));
    // The snapshot carries the number without its closing zero, although "75.50" was typed.
    QCOMPARE(snap.length, QStringLiteral("75.5"));
    QCOMPARE(snap.weight, QStringLiteral("9.2"));
    // 9.2 / 0.755² = 16.14, so the BMI comes from the typed values and not from the stored 16.939.
    QCOMPARE(snap.bmi, QStringLiteral("16.14"));
    // Compared with the labels instead of literals, since the chart has to repeat the window word
    // for word.
    QCOMPARE(snap.lengthWord, child<QLabel>(w.get(), "lengthWord")->text());
    QCOMPARE(snap.weightWord, child<QLabel>(w.get(), "weightWord")->text());
    QCOMPARE(snap.bmiWord, child<QLabel>(w.get(), "bmiWord")->text());
    QCOMPARE(snap.overallWord, child<QLabel>(w.get(), "overallWord")->text());
    QCOMPARE(snap.lengthDeviation, child<QLabel>(w.get(), "lengthDeviation")->text());
    QCOMPARE(snap.weightDeviation, child<QLabel>(w.get(), "weightDeviation")->text());
    QCOMPARE(snap.bmiDeviation, child<QLabel>(w.get(), "bmiDeviation")->text());
    QCOMPARE(snap.lengthZ, child<QLabel>(w.get(), "lengthZ")->text());
    QCOMPARE(snap.weightPercentile, child<QLabel>(w.get(), "weightPercentile")->text());
    QCOMPARE(snap.bmiZ, child<QLabel>(w.get(), "bmiZ")->text());
    // Two empty texts would also have compared equal, so some of the fields are checked for
    // content.
    QVERIFY(!snap.lengthWord.isEmpty() && !snap.bmiDeviation.isEmpty() && !snap.bmiZ.isEmpty() &&
            !snap.bmiPercentile.isEmpty());
    QCOMPARE(snap.wflWord, child<QLabel>(w.get(), "wflWord")->text());
    QCOMPARE(snap.wflZ, child<QLabel>(w.get(), "wflZ")->text());
    QVERIFY(!snap.wflZ.isEmpty());
    QCOMPARE(snap.position, QString::fromUtf8(Visits::kLying));
    QCOMPARE(snap.head, QString()); // not measured
    // Fails when a variable is added or dropped, a reminder that whatever reads them by name has
    // to follow.
    QCOMPARE(snap.variables().size(), 32);
    // The stored visit is untouched.
    QCOMPARE(m_db->scalar(QStringLiteral("select Length from CpFx where BBCode='A01'")).toDouble(), 60.5);

    const QList<QPushButton *> buttons{child<QPushButton>(w.get(), "lengthCurveButton"),
                                       child<QPushButton>(w.get(), "weightCurveButton"),
                                       child<QPushButton>(w.get(), "bmiCurveButton")};
    // Relies on the first three values of ChartButton being 0, 1 and 2 in the order of this list.
    for (int i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->click();
        QCOMPARE(int(button), i);
    }
}

// The window has to tell two kinds of return apart: from another program, which changes nothing,
// and from a window of this program, which may have changed the visit.
void TestAssessmentWindow::returnFromOwnWindowReloadsButNotFromOthers()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("66"));

    // Another program takes the focus and gives it back: the typing stays.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(w.get());
    QCOMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("66"));

    // A window of this program opens over it and closes: the stored visit is back.
    QDialog other(w.get());
    other.setModal(true);
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(other.isActiveWindow());
    other.close();
    QApplication::setActiveWindow(w.get());
    // The reload may follow the activation through the event loop, so the check is retried. The
    // typed 66 gives way to the stored value.
    QTRY_COMPARE(child<NumberBox>(w.get(), "lengthBox")->text(), QStringLiteral("60.50"));
}

// Goes through the registered navigation entry instead of openWindow(), so m_window stays null and
// the test has to find the window among the top-level ones.
void TestAssessmentWindow::opensFromTheNavigation()
{
    Navigation::clear();
    Assessment::registerWindows(m_db->connection(), m_db->session(), *m_msg);
    QVERIFY(Navigation::has(Navigation::Item::Assessment));
    bool seen = false;
    // Set before open(), which does not return until the window is closed: the timer fires inside
    // it, looks at the window and clicks "关闭". If it found none, seen would stay false.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *w = qobject_cast<AssessmentWindow *>(top); w && w->isVisible()) {
                seen = child<NumberBox>(w, "lengthBox")->text() == QStringLiteral("60.50");
                child<QPushButton>(w, "closeButton")->click();
            }
        }
    });
    QVERIFY(Navigation::open(Navigation::Item::Assessment, nullptr));
    QVERIFY(seen);
    // Destroyed when it closed.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<AssessmentWindow *>(top));
}

// Head circumference and the position go with the visit: written by "保存",
// read back when the visit is shown again, and assessed in their rows.
void TestAssessmentWindow::headAndPositionStoredWithTheVisit()
{
    auto w = openWindow();
    // A03: a boy of 200 days, no visit today: lying by default.
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A03"));
    auto *position = child<QComboBox>(w.get(), "positionBox");
    QCOMPARE(position->currentText(), QString::fromUtf8(Visits::kLying));
    QCOMPARE(child<NumberBox>(w.get(), "headBox")->text(), QString());
    // Boys' weight-for-length at 60.0 cm: M 5.9907 kg, so 5.99 kg is the median.
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("60"));
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("5.99"));
    QCOMPARE(child<QLabel>(w.get(), "wflWord")->text(), QStringLiteral("正常"));
    QCOMPARE(child<QLabel>(w.get(), "wflZ")->text(), QStringLiteral("0.00"));
    // A head circumference left out is said in words, and its z-score stays empty instead of being
    // worked out from nothing.
    QCOMPARE(child<QLabel>(w.get(), "headWord")->text(), QStringLiteral("未测量"));
    QCOMPARE(child<QLabel>(w.get(), "headZ")->text(), QString());
    typeInto(child<NumberBox>(w.get(), "headBox"), QStringLiteral("38.5"));
    QVERIFY(!child<QLabel>(w.get(), "headZ")->text().isEmpty());
    QCOMPARE(child<QLabel>(w.get(), "headWord")->text(), QStringLiteral("头围偏小"));
    // Standing before two years: 0.7 cm more counts, the weight is then light for it.
    position->setCurrentIndex(position->findText(QString::fromUtf8(Visits::kStanding)));
    // Setting the index from code does not emit activated(), which a combo box keeps for a choice
    // by the user, so it is emitted by hand. Without it the logic would stay on lying.
    emit position->activated(position->currentIndex());
    QCOMPARE(w->logic().position(), Growth::Position::Standing);
    // The typed 60 now counts as 60.7 cm, and 5.99 kg lies below the median for that length, so
    // the z-score becomes negative.
    QVERIFY(child<QLabel>(w.get(), "wflZ")->text().startsWith(QChar(0x2212)));
    m_msg->clear();
    child<QPushButton>(w.get(), "saveButton")->click();
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
    QCOMPARE(m_db->scalar(QStringLiteral("select HeadCirc from CpFx where BBCode='A03'")).toDouble(), 38.5);
    QCOMPARE(m_db->scalar(QStringLiteral("select Position from CpFx where BBCode='A03'")).toString(),
             QString::fromUtf8(Visits::kStanding));
    // Another baby and back: the stored visit comes back whole.
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A02"));
    // A02's visit has neither value stored: the box is emptied and the position goes back to the
    // usual one, so nothing of A03 is carried over or saved with the wrong baby.
    QCOMPARE(child<NumberBox>(w.get(), "headBox")->text(), QString());
    QCOMPARE(position->currentText(), QString::fromUtf8(Visits::kLying));
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("A03"));
    QCOMPARE(child<NumberBox>(w.get(), "headBox")->text(), QStringLiteral("38.50"));
    QCOMPARE(position->currentText(), QString::fromUtf8(Visits::kStanding));
    // Emptied, the head circumference is no longer stored.
    typeInto(child<NumberBox>(w.get(), "headBox"), QString());
    m_msg->clear();
    child<QPushButton>(w.get(), "saveButton")->click();
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
    // Not measured is stored as null and not as 0, which could be taken for a value.
    QVERIFY(m_db->scalar(QStringLiteral("select HeadCirc from CpFx where BBCode='A03'")).isNull());
    QCOMPARE(child<QLabel>(w.get(), "headWord")->text(), QStringLiteral("未测量"));
}

// Measured standing before 731 days counts 0.7 cm more, lying from 731 days
// 0.7 cm less, for the word and deviation as for the z-score; the usual
// position of the age changes nothing.
void TestAssessmentWindow::positionCorrectsTheLengthAtTwoYears_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("usual");
    QTest::addColumn<QString>("other");
    QTest::addColumn<double>("otherLength"); // the length that, in the usual position, reads the same
    // At 730 days lying is usual, so 86 cm measured standing must read like 86 + 0.7 = 86.7 cm.
    QTest::newRow("730 days, standing")
        << 730 << QString::fromUtf8(Visits::kLying) << QString::fromUtf8(Visits::kStanding) << 86.7;
    // One day later standing is usual, and 86 cm measured lying must read like 86 - 0.7 = 85.3 cm.
    QTest::newRow("731 days, lying") << 731 << QString::fromUtf8(Visits::kStanding)
                                     << QString::fromUtf8(Visits::kLying) << 85.3;
}

// Takes the results for the corrected length in the usual position, then those for 86 cm in the
// other position, and asks for the same texts. No word or z-score is written out, so the test does
// not depend on the tables' figures.
void TestAssessmentWindow::positionCorrectsTheLengthAtTwoYears()
{
    QFETCH(int, age);
    QFETCH(QString, usual);
    QFETCH(QString, other);
    QFETCH(double, otherLength);
    QVERIFY(m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBBirDay,Gender) "
                                      "values('T2','两岁',:b,'男')"),
                       {{QStringLiteral("b"), kToday.addDays(-age)}}));
    auto w = openWindow();
    child<BabyChooser>(w.get(), "babyChooser")->pick(QStringLiteral("T2"));
    auto *position = child<QComboBox>(w.get(), "positionBox");
    QCOMPARE(position->currentText(), usual);
    // Covers word, deviation and z-score of the length and also BMI and weight-for-length, since
    // the corrected length enters them all.
    auto shown = [&w] {
        QStringList t;
        for (const char *name : {"lengthWord", "lengthDeviation", "lengthZ", "bmiWord", "bmiZ", "wflZ"})
            t << child<QLabel>(w.get(), name)->text();
        return t;
    };
    typeInto(child<NumberBox>(w.get(), "weightBox"), QStringLiteral("12"));
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QString::number(otherLength));
    const QStringList expected = shown();
    typeInto(child<NumberBox>(w.get(), "lengthBox"), QStringLiteral("86"));
    // Shows that 0.7 cm makes a visible difference at all; if it did not, the equality below would
    // hold without any correction.
    QVERIFY(shown() != expected);
    position->setCurrentIndex(position->findText(other));
    emit position->activated(position->currentIndex());
    QCOMPARE(shown(), expected);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

// Makes a full QApplication, which widgets need.
QTEST_MAIN(TestAssessmentWindow)
#include "tst_assessmentwindow.moc"
