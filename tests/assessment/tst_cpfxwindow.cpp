// The assessment window, headless: what it shows on opening, on choosing a
// baby or a date, after a warning, the Enter chain and the chart snapshot.
#include "assessment/assessmentwindows.h"
#include "app/clock.h"
#include "assessment/referencelines.h"
#include "support/fakemessages.h"
#include "app/ui/look.h"
#include "app/ui/navigation.h"
#include "assessment/numberbox.h"
#include "support/testdb.h"
#include "assessment/assessmentwindow.h"
#include "assessment/visitrecords.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Set as the clock's date in init(), so the ages and texts expected below do not depend on the day
// the tests run.
const QDate kToday(2024, 6, 15);
// A01, the front-page girl, 100 days old today with a visit; A02, a boy of
// 200 days with a visit at that age; A03 without visits.
const QDate kBorn1 = kToday.addDays(-100);
// This is 2023-11-28, and kBorn1 is 2024-03-07; the month and day texts expected below follow from
// these dates.
const QDate kBorn2 = kToday.addDays(-200);
} // namespace

// Each test gets a new database, lines and message fake from init(), so it may save and update
// freely. The test makes the window itself through openWindow(), after the changes to the tables
// it needs. A message box is followed by the window's activation, as afterBox arranges, and the
// reload this brings is part of what several tests check.
class TestCpFxWindow : public QObject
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
    void warningReloadsTheBoxes_data();
    void warningReloadsTheBoxes();
    void typingClassifiesAtOnce();
    void weightTextWrittenAsItStands();
    void saveKeepsTheChosenBaby();
    void enterMovesThroughTheFields();
    void snapshotCarriesUnsavedValues();
    void returnFromOwnWindowReloadsButNotFromOthers();
    void opensFromTheNavigation();

private:
    std::unique_ptr<TfrmCpFx> openWindow();
    static void typeInto(NumberBox *box, const QString &text);
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ReferenceLines> m_lines;
    std::unique_ptr<FakeMessages> m_msg;
    TfrmCpFx *m_window = nullptr;
};

void TestCpFxWindow::init()
{
    Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
    m_db = std::make_unique<TestDb>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(m_db->exec(QStringLiteral("insert into BBInfor(BBCode,BBBigName,BBSmallName,BBBirDay,Gender,FirPage) values "
                                      "('A01','王小红','红红',:b1,'女','是'),('A02','李大壮','壮壮',:b2,'男','否'),"
                                      "('A03','张三','三三',:b2,'男','否')"),
                       {{QStringLiteral("b1"), kBorn1}, {QStringLiteral("b2"), kBorn2}}));
    // A02 has two visits on the same date, told apart by the age in Bday: a lookup by baby and
    // date alone could return the 61 cm one. The BMI is stored with three decimals, as in 6.2 /
    // 0.605² = 16.939.
    QVERIFY(m_db->exec(QStringLiteral("insert into CpFx(BBCode,Bday,VistDate,Length,Weight,BMI) values "
                                      "('A01',100,:d,60.5,6.2,16.939),('A02',200,:d,68.3,8.4,18.007),"
                                      "('A02',100,:d,61,6.5,17.468)"),
                       {{QStringLiteral("d"), kToday}}));
    m_lines = std::make_unique<ReferenceLines>(m_db->connection());
    m_msg = std::make_unique<FakeMessages>();
    // The callback stands for the activation a window gets when a message box over it closes; the
    // tests of warnings and saving count on the reload this brings.
    m_msg->afterBox = [this] {
        if (m_window)
            m_window->FormActivate();
    };
}

// Runs after a failed test as well. The lines were made on the database's connection and so go
// before it.
void TestCpFxWindow::cleanup()
{
    m_window = nullptr;
    m_msg.reset();
    m_lines.reset();
    m_db.reset();
    Clock::setFixed(QDateTime());
    // The opener set in snapshotCarriesUnsavedValues refers to that test's local variables, so it
    // must not stay behind for another test to call.
    Assessment::setChartOpener(nullptr);
}

std::unique_ptr<TfrmCpFx> TestCpFxWindow::openWindow()
{
    auto w = std::make_unique<TfrmCpFx>(m_db->connection(), *m_lines, m_db->session());
    // Set before show(), so that a message box raised while the window first appears is already
    // followed by its activation.
    m_window = w.get();
    w->show();
    return w;
}

void TestCpFxWindow::typeInto(NumberBox *box, const QString &text)
{
    QLineEdit *edit = box->findChild<QLineEdit *>();
    edit->clear();
    // The keys go one by one to the line edit inside the box, so the window sees each step: "72.5"
    // passes through "7", "72" and "72." after the empty text. typingClassifiesAtOnce checks that
    // these steps raise no message.
    QTest::keyClicks(edit, text);
}

void TestCpFxWindow::controlsAsDesigned()
{
    auto w = openWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("测评分析"));
    QCOMPARE(w->DateTimePicker1->date(), kToday);
    for (NumberBox *box : {w->bsSkinDBSpinEdit7, w->bsSkinDBSpinEdit8}) {
        QCOMPARE(box->decimals(), 2);
        QCOMPARE(box->singleStep(), 0.1);
        QCOMPARE(box->findChild<QLineEdit *>()->maxLength(), 10);
        QCOMPARE(box->minimum(), 1.0);
    }
    QCOMPARE(w->bsSkinDBSpinEdit7->maximum(), 200.0);
    QCOMPARE(w->bsSkinDBSpinEdit8->maximum(), 100.0);
    QCOMPARE(w->btnGetData->text(), QStringLiteral("开串口"));
    QCOMPARE(w->bsSkinButton6->text(), QStringLiteral("保存"));
    QCOMPARE(w->bsSkinButton8->text(), QStringLiteral("删除"));
    QCOMPARE(w->bsSkinButton9->text(), QStringLiteral("关闭"));
    // The four captions are the same; which chart each button asks for is checked in
    // snapshotCarriesUnsavedValues.
    for (QPushButton *b : {w->bsSkinButton1, w->bsSkinButton2, w->bsSkinButton3, w->bsSkinButton4})
        QCOMPARE(b->text(), QStringLiteral("生长发育曲线"));

    QStringList captions;
    for (QLabel *l : w->findChildren<QLabel *>()) {
        captions << l->text();
        QVERIFY2(!Look::showsBrand(l->text()), qPrintable(l->text())); // the logo is blanked
    }
    for (const char *c : {"访问日期", "宝宝生日", "身长/身高(cm)", "体重(kg)", "BMI(Kg/㎡)", "宝宝姓名", "乳名",
                          "性别", "年龄", "发育情况", "偏差值", "身长--年龄", "体重--年龄", "BMI--年龄",
                          "综合发育指标"})
        QVERIFY2(captions.contains(QString::fromUtf8(c)), c);
    QVERIFY(Look::showsBrand(QStringLiteral("瑞...朗")));
    QVERIFY(!Look::showsBrand(QStringLiteral("朗朗")));

    // Tab order: the fields, then the buttons as designed.
    const QList<QWidget *> order{w->bsSkinDBSpinEdit7, w->bsSkinDBSpinEdit8, w->bsSkinDBLookupComboBox1,
                                 w->DateTimePicker1,   w->bsSkinButton1,     w->bsSkinButton9,
                                 w->bsSkinButton2,     w->bsSkinButton3,     w->bsSkinButton4,
                                 w->bsSkinButton6,     w->bsSkinButton8,     w->btnGetData};
    QWidget *at = order.first();
    for (int i = 1; i < order.size(); ++i) {
        // The focus chain also holds widgets Tab does not stop at and ones that pass their focus
        // on to another; these are skipped. The do loop steps at least once, so each round leaves
        // the widget it began on.
        do
            at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus) || at->focusProxy());
        QCOMPARE(at, order.at(i));
    }
}

void TestCpFxWindow::frontPageBabyVisitShownAtOnce()
{
    auto w = openWindow();
    QCOMPARE(w->bsSkinDBLookupComboBox1->currentText(), QStringLiteral("王小红"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lok_BBSmallName"))->text(), QStringLiteral("红红"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lok_Gender"))->text(), QStringLiteral("女"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lok_BBBirDay"))->text(), kBorn1.toString(Qt::ISODate));
    // From 2024-03-07 three months lead to 06-07, and 8 days more to 06-15.
    QCOMPARE(w->bsSkinStdLabel18->text(), QStringLiteral("3月8天  (共100天)"));
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("60.50"));
    QCOMPARE(w->bsSkinDBSpinEdit8->text(), QStringLiteral("6.20"));
    // The stored 16.939 is 6.2 / 0.605², shown here with two decimals; length and weight are
    // filled out to two as well.
    QCOMPARE(w->LabBMi->text(), QStringLiteral("16.94"));
    QVERIFY(w->Llen->isVisible() && w->Ltog->isVisible() && w->VBmi->isVisible());
    QCOMPARE(w->Llen->text(), QStringLiteral("正常"));
    QVERIFY(!w->Vlen->text().isEmpty());
    QVERIFY(!w->Ltog->text().isEmpty());
    QCOMPARE(w->logic().currentAgeDays, 100);
    QCOMPARE(m_db->session().currentBaby.Code, QStringLiteral("A01"));
    QCOMPARE(m_db->session().currentBaby.AgeDisplay, w->bsSkinStdLabel18->text());
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    // The focus is checked when the window is active; on a platform that does not activate it, the
    // check passes without looking at the focus.
    QCOMPARE(QApplication::focusWidget() == w->bsSkinDBSpinEdit7 || !w->isActiveWindow(), true);
}

void TestCpFxWindow::anotherBabyReloadsAtItsOwnAge()
{
    auto w = openWindow();
    // A02 also has a visit at 100 days; on this date it is 200 days old.
    w->bsSkinDBLookupComboBox1->setCurrentIndex(w->logic().babyIndex(QStringLiteral("A02")));
    QCOMPARE(w->logic().currentAgeDays, 200);
    // 68.30 and not 61.00: the visit has to be looked up by the age as well as the date.
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("68.30"));
    QCOMPARE(w->bsSkinDBSpinEdit8->text(), QStringLiteral("8.40"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lok_Gender"))->text(), QStringLiteral("男"));
    // Six months from 2023-11-28 end on 05-28, and 18 days more reach 06-15.
    QCOMPARE(w->bsSkinStdLabel18->text(), QStringLiteral("6月18天  (共200天)"));
    QVERIFY(w->Llen->isVisible());
    QCOMPARE(m_db->session().currentBaby.Code, QStringLiteral("A02"));
    QCOMPARE(m_db->session().currentBaby.SmallName, QStringLiteral("壮壮"));
    QCOMPARE(m_db->session().currentBaby.Sex, QStringLiteral("男"));
    QCOMPARE(m_db->session().currentBaby.Birthday, kBorn2.startOfDay());
    // A baby without visits.
    w->bsSkinDBLookupComboBox1->setCurrentIndex(w->logic().babyIndex(QStringLiteral("A03")));
    // A03 has the birthday of A02, so the age stays 200 and the change of baby alone has to bring
    // the reload; 50.00 is the length shown without a visit.
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("50.00"));
    QVERIFY(!w->Llen->isVisible());
}

void TestCpFxWindow::dateWithoutVisitHidesResults()
{
    auto w = openWindow();
    w->DateTimePicker1->setDate(kToday.addDays(1));
    QCOMPARE(w->logic().currentAgeDays, 101);
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("50.00"));
    QCOMPARE(w->bsSkinDBSpinEdit8->text(), QStringLiteral("5.00"));
    // The BMI follows the default values, 5 / 0.50² = 20.00, and stays in view while the words and
    // deviations are hidden.
    QCOMPARE(w->LabBMi->text(), QStringLiteral("20.00"));
    for (QLabel *l : {w->Llen, w->Vlen, w->LWei, w->VWei, w->LBmi, w->VBmi, w->Ltog})
        QVERIFY(!l->isVisible());
    QCOMPARE(w->bsSkinStdLabel18->text(), QStringLiteral("3月9天  (共101天)"));
    // Back to the visit's date.
    w->DateTimePicker1->setDate(kToday);
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("60.50"));
    QVERIFY(w->Ltog->isVisible());
}

void TestCpFxWindow::noFrontPageBaby()
{
    QVERIFY(m_db->exec(QStringLiteral("update BBInfor set FirPage='否'")));
    auto w = openWindow();
    // Index -1 means no choice: no other baby takes the place of the missing front-page one, and
    // the boxes hold the same values as for a date without a visit.
    QCOMPARE(w->bsSkinDBLookupComboBox1->currentIndex(), -1);
    QCOMPARE(w->bsSkinStdLabel18->text(), QString());
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("50.00"));
    QCOMPARE(w->bsSkinDBSpinEdit8->text(), QStringLiteral("5.00"));
    QVERIFY(!w->Llen->isVisible());
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    // Choosing a baby afterwards loads its visit.
    w->bsSkinDBLookupComboBox1->setCurrentIndex(w->logic().babyIndex(QStringLiteral("A01")));
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("60.50"));
}

void TestCpFxWindow::warningReloadsTheBoxes_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("weight");
    QTest::newRow("stored visit") << kToday << "60.50" << "6.20";
    // Five days on, the baby is 105 days old and has no visit, so the boxes come back to the
    // defaults instead.
    QTest::newRow("no visit") << kToday.addDays(5) << "50.00" << "5.00";
}

// Saving without a length gives the warning; when it closes, afterBox activates the window, which
// fills both boxes anew. The weight of 7.7 is typed to show that the reload also covers the box
// the warning was not about.
void TestCpFxWindow::warningReloadsTheBoxes()
{
    QFETCH(QDate, date);
    QFETCH(QString, length);
    QFETCH(QString, weight);
    auto w = openWindow();
    w->DateTimePicker1->setDate(date);
    typeInto(w->bsSkinDBSpinEdit8, QStringLiteral("7.7"));
    w->bsSkinDBSpinEdit7->findChild<QLineEdit *>()->clear();
    // The cleared box counts as empty text and not as its minimum of 1.00.
    QCOMPARE(w->logic().lengthText(), QString());
    w->bsSkinButton6->click();
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kNoLength)});
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), length);
    QCOMPARE(w->bsSkinDBSpinEdit8->text(), weight);
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from CpFx")).toInt(), 3);
}

void TestCpFxWindow::typingClassifiesAtOnce()
{
    // The lines are read once per connection: the test lines go in first.
    QVERIFY(m_db->exec(QStringLiteral("update GirLen set sd3neg=60,sd2neg=62,sd0=66,sd2=70,sd3=72 where day=100")));
    auto w = openWindow();
    typeInto(w->bsSkinDBSpinEdit7, QStringLiteral("72.5"));
    QCOMPARE(w->Llen->text(), QStringLiteral("非常高大"));
    QCOMPARE(w->Vlen->text(), QStringLiteral("2.5"));
    QCOMPARE(w->LabBMi->text(), QStringLiteral("11.80")); // 6.2 / 0.725²
    // 61 lies between 60 and 62, so the word is the milder one, with 61 - 62 = -1.0; one measure
    // out of its band is enough for the overall 异常.
    typeInto(w->bsSkinDBSpinEdit7, QStringLiteral("61"));
    QCOMPARE(w->Llen->text(), QStringLiteral("矮小"));
    QCOMPARE(w->Vlen->text(), QStringLiteral("-1.0"));
    QCOMPARE(w->Ltog->text(), QStringLiteral("异常"));
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
}

void TestCpFxWindow::weightTextWrittenAsItStands()
{
    // A scale reading may lie outside the box's range; it is shown and classified as it is.
    auto w = openWindow();
    // The box's minimum is 1.0, yet the text is neither raised to it nor refused, and a negative
    // BMI follows from it.
    w->setWeightText(QStringLiteral("-0.62"));
    QCOMPARE(w->bsSkinDBSpinEdit8->text(), QStringLiteral("-0.62"));
    QCOMPARE(w->LWei->text(), QStringLiteral("严重体重不足"));
    QCOMPARE(w->LabBMi->text(), QStringLiteral("-1.69")); // -0.62 / 0.605²
    QVERIFY(m_msg->shown.isEmpty());
}

void TestCpFxWindow::saveKeepsTheChosenBaby()
{
    auto w = openWindow();
    w->bsSkinDBLookupComboBox1->setCurrentIndex(w->logic().babyIndex(QStringLiteral("A03")));
    typeInto(w->bsSkinDBSpinEdit7, QStringLiteral("70.2"));
    typeInto(w->bsSkinDBSpinEdit8, QStringLiteral("8.15"));
    w->bsSkinButton6->click();
    // When this message closes, the window is activated and loads again, so the values checked
    // below have to come back from the database.
    QCOMPARE(m_msg->texts(), QStringList{QString::fromUtf8(Visits::kSaved)});
    // The baby list was read again; the chooser stays on the baby.
    QCOMPARE(w->bsSkinDBLookupComboBox1->currentText(), QStringLiteral("张三"));
    QCOMPARE(w->logic().babyCode(), QStringLiteral("A03"));
    QCOMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("70.20"));
    QCOMPARE(w->bsSkinDBSpinEdit8->text(), QStringLiteral("8.15"));
    QVERIFY(w->Ltog->isVisible());
    // Stored under the age on the chosen date, 200 days, with the BMI rounded to three decimals.
    QCOMPARE(m_db->scalar(QStringLiteral("select BMI from CpFx where BBCode='A03' and Bday=200")).toDouble(),
             16.538); // 8.15 / 0.702² = 16.5380…
}

void TestCpFxWindow::enterMovesThroughTheFields()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    // Keyboard focus belongs to the active window, so the test waits for the activation before it
    // sets a focus.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->bsSkinDBSpinEdit7->setFocus();
    const QList<QWidget *> chain{w->bsSkinDBSpinEdit7, w->bsSkinDBSpinEdit8, w->bsSkinDBLookupComboBox1,
                                 w->DateTimePicker1};
    // Enter on one field has to bring the focus to the next; the date is reached last and gets no
    // Enter itself. The waiting form of the checks allows for a focus that moves with the event
    // loop.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QTRY_COMPARE(QApplication::focusWidget(), chain.at(i));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), chain.at(i + 1));
    }
    // Enter moved the focus and nothing else: no save, no message.
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    QCOMPARE(w->bsSkinDBLookupComboBox1->currentText(), QStringLiteral("王小红"));
}

void TestCpFxWindow::snapshotCarriesUnsavedValues()
{
    Assessment::ChartButton button = Assessment::ChartButton::Length;
    ChartSnapshot snap;
    int opened = 0;
    // Takes the place of the chart window: a click hands over the button and the snapshot, which
    // are kept for the checks.
    Assessment::setChartOpener([&](QWidget *, Assessment::ChartButton b, const ChartSnapshot &s) {
        ++opened;
        button = b;
        snap = s;
    });
    auto w = openWindow();
    typeInto(w->bsSkinDBSpinEdit7, QStringLiteral("75.50"));
    typeInto(w->bsSkinDBSpinEdit8, QStringLiteral("9.2"));
    w->bsSkinButton4->click();
    QCOMPARE(opened, 1);
    QCOMPARE(button, Assessment::ChartButton::Overall);
    QCOMPARE(snap.CPDate, QStringLiteral("2024-06-15"));
    QCOMPARE(snap.BBName, QStringLiteral("王小红"));
    QCOMPARE(snap.BBSName, QStringLiteral("红红"));
    QCOMPARE(snap.BBArge, QStringLiteral("3月8天  (共100天)"));
    QCOMPARE(snap.BBSex, QStringLiteral("女"));
    QCOMPARE(snap.BBDay, QStringLiteral("100"));
    // Typed as 75.50 and handed over without the trailing zero; the BMI below is 9.2 / 0.755² =
    // 16.14.
    QCOMPARE(snap.BBLen, QStringLiteral("75.5"));
    QCOMPARE(snap.BBWei, QStringLiteral("9.2"));
    QCOMPARE(snap.BBBmi, QStringLiteral("16.14"));
    QCOMPARE(snap.LLen, w->Llen->text());
    QCOMPARE(snap.LWei, w->LWei->text());
    QCOMPARE(snap.LBmi, w->LBmi->text());
    QCOMPARE(snap.LTog, w->Ltog->text());
    QCOMPARE(snap.VLen, w->Vlen->text());
    QCOMPARE(snap.VWei, w->VWei->text());
    QCOMPARE(snap.VBmi, w->VBmi->text());
    QVERIFY(!snap.LLen.isEmpty() && !snap.VBmi.isEmpty());
    // The checks above cover 16 fields, one for each variable, so a variable added later fails
    // here until it is looked at.
    QCOMPARE(snap.variables().size(), 16);
    // The stored visit is untouched.
    QCOMPARE(m_db->scalar(QStringLiteral("select Length from CpFx where BBCode='A01'")).toDouble(), 60.5);

    // The enum values have to follow the order of these buttons from 0; bsSkinButton4, for
    // Overall, was clicked above.
    const QList<QPushButton *> buttons{w->bsSkinButton1, w->bsSkinButton2, w->bsSkinButton3};
    for (int i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->click();
        QCOMPARE(int(button), i);
    }
}

void TestCpFxWindow::returnFromOwnWindowReloadsButNotFromOthers()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    typeInto(w->bsSkinDBSpinEdit7, QStringLiteral("66"));

    // Another program takes the focus and gives it back: the typing stays.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(w.get());
    // 60.50 here would mean that the return had loaded the stored visit over the unsaved 66.
    QCOMPARE(w->bsSkinDBSpinEdit7->value(), 66.0);

    // A window of this program opens over it and closes: the stored visit is back.
    QDialog child(w.get());
    // A modal child of the window, active in its place, so that the focus comes back from within
    // the program when it closes.
    child.setModal(true);
    child.show();
    QApplication::setActiveWindow(&child);
    QTRY_VERIFY(child.isActiveWindow());
    child.close();
    QApplication::setActiveWindow(w.get());
    // The typed 66 is gone; the reload may come with the event loop, hence the waiting form.
    QTRY_COMPARE(w->bsSkinDBSpinEdit7->text(), QStringLiteral("60.50"));
}

void TestCpFxWindow::opensFromTheNavigation()
{
    Navigation::clear();
    Assessment::registerWindows(m_db->connection(), m_db->session());
    QVERIFY(Navigation::has(Navigation::Item::Assessment));
    bool seen = false;
    // open() does not return until the window has closed, so the check is queued beforehand and
    // runs from the event loop inside it. The click on the close button is what lets open()
    // return.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *w = qobject_cast<TfrmCpFx *>(top); w && w->isVisible()) {
                seen = w->bsSkinDBSpinEdit7->text() == QStringLiteral("60.50");
                w->bsSkinButton9->click();
            }
        }
    });
    QVERIFY(Navigation::open(Navigation::Item::Assessment, nullptr));
    QVERIFY(seen);
    // Destroyed when it closed.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmCpFx *>(top));
}

// Widgets need a QApplication, which this macro makes.
QTEST_MAIN(TestCpFxWindow)
#include "tst_cpfxwindow.moc"
