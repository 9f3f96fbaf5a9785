// The date box as the operator types into it: the whole date selected on
// focus, a typed full date in several forms, and the arrows still working.
#include "app/ui/datebox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const QDate kStart(2026, 3, 10);
}

class TestDateBox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void focusSelectsTheWholeDate();
    void typedDate_data();
    void typedDate();
    void typingEndsWhenTheFocusLeaves();
    void arrowsAndCalendarStillWork();
    void tabLeavesTheBox();

private:
    QWidget *m_window = nullptr;
    DateBox *m_box = nullptr;
    QLineEdit *m_other = nullptr;
};

void TestDateBox::init()
{
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_box = new DateBox(m_window);
    m_box->setDate(kStart);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_box);
    layout->addWidget(m_other);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
}

void TestDateBox::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestDateBox::focusSelectsTheWholeDate()
{
    // By the keyboard and by a click into the middle of the date.
    QTest::keyClick(m_other, Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_VERIFY(m_box->hasFocus());
    QTRY_COMPARE(m_box->findChild<QLineEdit *>()->selectedText(), QStringLiteral("2026-03-10"));
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    QLineEdit *edit = m_box->findChild<QLineEdit *>();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 3, edit->height() / 2));
    QTRY_COMPARE(edit->selectedText(), QStringLiteral("2026-03-10"));
}

void TestDateBox::typedDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    const QDate march10(2022, 3, 10);
    QTest::newRow("iso") << "2022-03-10" << march10;
    QTest::newRow("slashes") << "2022/3/10" << march10;
    QTest::newRow("points") << "2022.3.10" << march10;
    QTest::newRow("compact") << "20220310" << march10;
    QTest::newRow("single digits") << "2022-3-1" << QDate(2022, 3, 1);
    QTest::newRow("year alone") << "2022" << QDate(2022, 3, 10);
    QTest::newRow("no such day") << "2022-02-30" << kStart;
    QTest::newRow("incomplete") << "2022-03" << kStart;
    QTest::newRow("letters refused") << "abc" << kStart;
    QTest::newRow("before the earliest") << "1700-01-01" << kStart;
}

void TestDateBox::typedDate()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QSignalSpy changed(m_box, &QDateEdit::dateChanged);
    m_box->setFocus();
    QLineEdit *edit = m_box->findChild<QLineEdit *>();
    QTRY_COMPARE(edit->selectedText(), QStringLiteral("2026-03-10"));
    QTest::keyClicks(nullptr, typed); // to the focus, as the keyboard does
    // Nothing is taken while the date is being typed.
    QCOMPARE(m_box->date(), kStart);
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_box->date(), date);
    QCOMPARE(changed.count(), date == kStart ? 0 : 1);
    QCOMPARE(edit->text(), date.toString(Qt::ISODate));
}

void TestDateBox::typingEndsWhenTheFocusLeaves()
{
    m_box->setFocus();
    QTRY_COMPARE(m_box->findChild<QLineEdit *>()->selectedText(), QStringLiteral("2026-03-10"));
    QTest::keyClicks(nullptr, QStringLiteral("2023/12/1"));
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    QTRY_COMPARE(m_box->date(), QDate(2023, 12, 1));
    QCOMPARE(m_box->text(), QStringLiteral("2023-12-01"));
}

void TestDateBox::arrowsAndCalendarStillWork()
{
    m_box->setFocus();
    QLineEdit *edit = m_box->findChild<QLineEdit *>();
    QTRY_COMPARE(edit->selectedText(), QStringLiteral("2026-03-10"));
    // The arrow key steps the part under the cursor: the day.
    edit->setCursorPosition(edit->text().size());
    QTest::keyClick(m_box, Qt::Key_Up);
    QCOMPARE(m_box->date(), kStart.addDays(1));
    // An arrow in the middle of typing takes what was typed first.
    m_box->selectAll();
    QTest::keyClicks(nullptr, QStringLiteral("20220310"));
    m_box->stepBy(1);
    QVERIFY(m_box->date() > QDate(2022, 3, 9) && m_box->date().year() <= 2023);
    // The calendar sets the date.
    QVERIFY(m_box->calendarPopup());
    QCalendarWidget *calendar = m_box->calendarWidget();
    QVERIFY(calendar);
    calendar->setSelectedDate(QDate(2025, 1, 2));
    emit calendar->clicked(QDate(2025, 1, 2));
    QCOMPARE(m_box->date(), QDate(2025, 1, 2));
}

void TestDateBox::tabLeavesTheBox()
{
    // Not part by part: one Tab goes on to the next field, also in the middle of typing.
    m_box->setFocus();
    QTRY_VERIFY(m_box->hasFocus());
    QTest::keyClick(m_box, Qt::Key_Tab);
    QTRY_VERIFY(m_other->hasFocus());
    QTest::keyClick(m_other, Qt::Key_Backtab);
    QTRY_COMPARE(m_box->findChild<QLineEdit *>()->selectedText(), QStringLiteral("2026-03-10"));
    QTest::keyClicks(nullptr, QStringLiteral("2024-1-2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_box->date(), QDate(2024, 1, 2));
}

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
