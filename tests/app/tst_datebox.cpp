// The date box as the operator types into it: the whole date selected on
// focus, a typed full date in several forms, and the arrows still working.
#include "app/ui/datebox.h"
#include "app/ui/look.h"
#include "support/fakemessages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const QDate kStart(2026, 3, 10);

// Where a click puts the cursor before the character at index.
QPoint at(const QLineEdit *edit, int index)
{
    const int x =
        edit->fontMetrics().horizontalAdvance(edit->text().left(index)) + edit->textMargins().left() + 3;
    return QPoint(x, edit->height() / 2);
}
} // namespace

class TestDateBox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void focusSelectsTheWholeDate();
    void typedDate_data();
    void typedDate();
    void typedDateWhereverTheCursorStands_data();
    void typedDateWhereverTheCursorStands();
    void typingHidesTheOldDate_data();
    void typingHidesTheOldDate();
    void typingEndsWhenTheFocusLeaves();
    void arrowsAndCalendarStillWork();
    void tabLeavesTheBox();

private:
    QWidget *m_window = nullptr;
    DateBox *m_box = nullptr;
    QLineEdit *m_other = nullptr;
    std::unique_ptr<FakeMessages> m_msg;
};

void TestDateBox::init()
{
    m_msg = std::make_unique<FakeMessages>();
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_box = new DateBox(*m_msg, m_window);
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
    m_msg.reset();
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
    QTest::addColumn<QString>("message"); // the beginning of the warning, empty for none
    const QDate march10(2022, 3, 10);
    const QString badForm = QStringLiteral("日期格式不对：");
    QTest::newRow("iso") << "2022-03-10" << march10 << QString();
    QTest::newRow("slashes") << "2022/3/10" << march10 << QString();
    QTest::newRow("points") << "2022.3.10" << march10 << QString();
    QTest::newRow("compact") << "20220310" << march10 << QString();
    QTest::newRow("single digits") << "2022-3-1" << QDate(2022, 3, 1) << QString();
    QTest::newRow("year alone") << "2022" << QDate(2022, 3, 10) << QString();
    QTest::newRow("no such day") << "2024-02-30" << kStart << badForm + QStringLiteral("2024-02-30");
    QTest::newRow("no such month") << "2024-13-01" << kStart << badForm + QStringLiteral("2024-13-01");
    QTest::newRow("incomplete") << "2022-03" << kStart << badForm + QStringLiteral("2022-03");
    QTest::newRow("letters cannot be typed") << "abc" << kStart << QString();
    QTest::newRow("before the earliest")
        << "1700-01-01" << kStart << QStringLiteral("日期超出范围：1700-01-01");
}

void TestDateBox::typedDate()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, message);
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
    // A refused text is said, never dropped without a word.
    if (message.isEmpty()) {
        QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    } else {
        QCOMPARE(m_msg->shown.size(), 1);
        QCOMPARE(m_msg->shown.first().kind, FakeMessages::Warning);
        QVERIFY2(m_msg->last().startsWith(message), qPrintable(m_msg->last()));
    }
    // The box keeps the focus with its date selected for the next try.
    QVERIFY(m_box->hasFocus());
    QTRY_COMPARE(edit->selectedText(), edit->text());
}

void TestDateBox::typedDateWhereverTheCursorStands_data()
{
    QTest::addColumn<int>("part"); // 0 year, 1 month, 2 day: where the click puts the cursor
    QTest::addColumn<bool>("focusedBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    const QDate june1(2023, 6, 1);
    QTest::newRow("year, clicked into") << 0 << false << "2023-06-01" << june1;
    QTest::newRow("month, clicked into") << 1 << false << "2023-06-01" << june1;
    QTest::newRow("day, clicked into") << 2 << false << "2023-06-01" << june1;
    QTest::newRow("month, after a date and Enter") << 1 << true << "2023-06-01" << june1;
    QTest::newRow("day, after a date and Enter") << 2 << true << "2023-06-01" << june1;
    QTest::newRow("year, after a date and Enter") << 0 << true << "2023/6/1" << june1;
    QTest::newRow("day, compact") << 2 << true << "20230601" << june1;
    QTest::newRow("month, no such day") << 1 << true << "2024-02-30" << QDate();
}

void TestDateBox::typedDateWhereverTheCursorStands()
{
    QFETCH(int, part);
    QFETCH(bool, focusedBefore);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QLineEdit *edit = m_box->findChild<QLineEdit *>();
    QDate before = kStart;
    if (focusedBefore) {
        // A date was just typed and taken with Enter: the box keeps the focus.
        m_box->setFocus();
        QTRY_COMPARE(edit->selectedText(), QStringLiteral("2026-03-10"));
        QTest::keyClicks(nullptr, QStringLiteral("2025-01-02"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        before = QDate(2025, 1, 2);
        QCOMPARE(m_box->date(), before);
        QVERIFY(m_box->hasFocus());
    }
    // "yyyy-MM-dd": the middle of the year, month or day.
    const int index = part == 0 ? 2 : part == 1 ? 6 : 9;
    edit->setCursorPosition(index);
    QTest::mouseClick(edit, Qt::LeftButton, {}, at(edit, edit->cursorPosition()));
    QTest::qWait(20); // the focus' own selection, when the click brought it
    // The click puts the cursor into that part; the typing still takes the whole date.
    edit->deselect();
    edit->setCursorPosition(index);
    QTest::keyClicks(nullptr, typed);
    QVERIFY2(m_box->hasFocus() || m_box->isAncestorOf(QApplication::focusWidget()),
             "the typing left the box");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (date.isValid()) {
        QCOMPARE(m_box->date(), date);
        QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->texts().join(QLatin1Char('|'))));
    } else {
        QCOMPARE(m_box->date(), before);
        QCOMPARE(m_msg->shown.size(), 1);
        QVERIFY2(m_msg->last().startsWith(QStringLiteral("日期格式不对：") + typed),
                 qPrintable(m_msg->last()));
    }
    QCOMPARE(edit->text(), m_box->date().toString(Qt::ISODate));
}

void TestDateBox::typingHidesTheOldDate_data()
{
    QTest::addColumn<bool>("styled"); // with the program's style sheet
    QTest::addColumn<bool>("erase");  // Backspace in the middle, or typing over the whole date
    QTest::newRow("erased, plain") << false << true;
    QTest::newRow("erased, program's look") << true << true;
    QTest::newRow("typed over, program's look") << true << false;
}

void TestDateBox::typingHidesTheOldDate()
{
    // Typing starts an empty date: none of the old date's text may show
    // through what is typed.
    QFETCH(bool, styled);
    QFETCH(bool, erase);
    if (styled)
        qApp->setStyleSheet(Look::styleSheet());
    const auto plainAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    m_box->setFocus();
    QLineEdit *edit = m_box->findChild<QLineEdit *>();
    QTRY_COMPARE(edit->selectedText(), QStringLiteral("2026-03-10"));
    if (erase) {
        edit->deselect();
        edit->setCursorPosition(6);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    } else {
        QTest::keyClicks(nullptr, QStringLiteral("1999"));
    }
    QCOMPARE(m_box->date(), kStart);
    QLineEdit *typed = m_box->findChild<QLineEdit *>(QStringLiteral("dateTyped"));
    QVERIFY(typed && typed->isVisible());
    QCOMPARE(typed->text(), erase ? QString() : QStringLiteral("1999"));
    // Only what is typed is drawn: the same box drawn with nothing behind the
    // typing (the date cleared) looks the same.
    const QImage shot = m_box->grab().toImage();
    const QString old = edit->text();
    edit->setText(QString());
    const QImage bare = m_box->grab().toImage();
    edit->setText(old);
    const QRect field = edit->geometry();
    QCOMPARE(shot.copy(field), bare.copy(field));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(m_box->date(), kStart);
    QVERIFY(m_msg->shown.isEmpty());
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
