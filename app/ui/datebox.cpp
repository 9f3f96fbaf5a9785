#include "app/ui/datebox.h"

#include "app/ui/messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>

DateBox::DateBox(Messages &messages, QWidget *parent) : QDateEdit(parent), m_messages(messages)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday); // as calendars in China are read
}

QDate DateBox::parseTyped(const QString &text)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool DateBox::typing() const
{
    return m_typedPanel && !m_typedPanel->isHidden();
}

void DateBox::beginTyping()
{
    if (!m_typed) {
        // An opaque panel over the date's own text holds the typing. The line
        // edit is not the box's child: a style sheet draws a spin box's line
        // edits without their ground, and the old date would show through.
        m_typedPanel = new QWidget(this);
        m_typedPanel->setObjectName(QStringLiteral("dateTypedPanel"));
        m_typedPanel->setAutoFillBackground(true);
        m_typedPanel->setBackgroundRole(QPalette::Base);
        auto *fill = new QHBoxLayout(m_typedPanel);
        fill->setContentsMargins(0, 0, 0, 0);
        m_typed = new QLineEdit(m_typedPanel);
        fill->addWidget(m_typed);
        m_typed->setObjectName(QStringLiteral("dateTyped"));
        m_typed->setFrame(false);
        // Flat and opaque, whatever the style sheet gives line edits.
        m_typed->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 0px; margin: 0px; "
                                              "padding: 0px; min-height: 0px; background: palette(base); }"));
        m_typed->setAutoFillBackground(true);
        m_typed->setMaxLength(10);
        // Only what can still become a date can be typed.
        m_typed->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\s*\\d{0,8}([-/.]\\d{0,2}([-/.]\\d{0,2})?)?\\s*")), m_typed));
        m_typed->installEventFilter(this);
    }
    m_typed->setFont(lineEdit()->font());
    m_typed->setAlignment(lineEdit()->alignment());
    m_typedPanel->setGeometry(lineEdit()->geometry());
    m_typed->clear();
    m_typedPanel->show();
    m_typedPanel->raise();
    m_typed->setFocus(Qt::OtherFocusReason);
}

void DateBox::endTyping(End how)
{
    if (!typing() || m_ending)
        return;
    m_ending = true;
    const QString text = m_typed->text().trimmed();
    // The focus comes back to the box before the typing goes, so it never
    // passes through the next field on the way.
    const bool hadFocus = m_typed->hasFocus();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    m_typedPanel->hide();
    m_ending = false;
    if (how == End::Drop || text.isEmpty()) {
        if (hadFocus)
            selectAll();
        return;
    }
    QDate d = parseTyped(text);
    // A year alone keeps the month and day (the 29th of February becomes the 28th).
    static const QRegularExpression yearOnly(QStringLiteral("^(\\d{4})$"));
    const QRegularExpressionMatch year = yearOnly.match(text);
    if (year.hasMatch()) {
        const QDate first(year.captured(1).toInt(), date().month(), 1);
        d = QDate(first.year(), first.month(), qMin(date().day(), first.daysInMonth()));
    }
    if (d.isValid() && d >= minimumDate() && d <= maximumDate())
        setDate(d);
    else
        refuse(text, d);
    if (hasFocus())
        selectAll();
}

void DateBox::refuse(const QString &typed, const QDate &date)
{
    // A window closing under the typing has no one left to tell.
    if (!isVisible())
        return;
    if (date.isValid())
        m_messages.warning(
            QStringLiteral("日期超出范围：%1（%2 至 %3）")
                .arg(typed, minimumDate().toString(Qt::ISODate), maximumDate().toString(Qt::ISODate)));
    else
        m_messages.warning(QStringLiteral("日期格式不对：%1（应如2024-06-01）").arg(typed));
}

void DateBox::stepBy(int steps)
{
    endTyping(End::Take);
    QDateEdit::stepBy(steps);
}

void DateBox::focusInEvent(QFocusEvent *e)
{
    QDateEdit::focusInEvent(e);
    // After the click that brought the focus has placed the cursor.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab leaves the box, as in every other field, instead of stepping through
    // the parts of the date; those are reached with the left and right keys.
    return QWidget::focusNextPrevChild(next);
}

void DateBox::mousePressEvent(QMouseEvent *e)
{
    endTyping(End::Take);
    QDateEdit::mousePressEvent(e);
}

void DateBox::resizeEvent(QResizeEvent *e)
{
    QDateEdit::resizeEvent(e);
    if (m_typedPanel)
        m_typedPanel->setGeometry(lineEdit()->geometry());
}

void DateBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter takes what is in the box; the date is said to have changed
        // only when it did.
        const QDateTime before = dateTime();
        {
            const QSignalBlocker quiet(this);
            QDateEdit::keyPressEvent(e);
        }
        if (dateTime() != before) {
            emit dateTimeChanged(dateTime());
            emit dateChanged(date());
        }
        emit editingFinished();
        return;
    }
    // Typing starts a whole date anew wherever the cursor stands: a digit
    // never goes into one part of the date, nor a separator to the next part.
    const QString t = e->text();
    const bool typed =
        !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool erase = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    if (typed || erase || e->matches(QKeySequence::Paste)) {
        beginTyping();
        if (!erase)
            QApplication::sendEvent(m_typed, e);
        return;
    }
    QDateEdit::keyPressEvent(e);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_typed)
        return QDateEdit::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // The focus went to another field (a click on "保存" included): the
        // date is taken before that field does anything with it. The window
        // going to the back or a popup keeps the typing.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            endTyping(End::Take);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The key goes on to the box, as it would have without the typing.
        endTyping(End::Take);
        QApplication::sendEvent(this, event);
        return true;
    case Qt::Key_Escape:
        endTyping(End::Drop);
        return true;
    default:
        return false;
    }
}
