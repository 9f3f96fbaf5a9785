#pragma once

#include <QDateEdit>

class Messages;
class QLineEdit;

// A date box as the operator types into it: the whole date is selected when
// the box gets the focus, and typing always starts a whole date anew, wherever
// the cursor stands ("2022-03-10", "2022/3/10", "2022.3.10", "20220310", or a
// year alone, which keeps the month and day), taking effect when the typing
// ends (Enter, or the focus leaves; Esc drops it). What is no date in the
// box's range is refused with a message (through the window's messages) and
// the date stays as it was. Tab
// leaves the box as it leaves any field. The arrows, the arrow keys on a part
// of the date and the calendar work as in any date box.
class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(Messages &messages, QWidget *parent = nullptr);

    // A typed date in one of the accepted forms; invalid when it is none.
    static QDate parseTyped(const QString &text);

    void stepBy(int steps) override;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A date typed anew is written into a plain text box laid over the
    // date's own, free of the parts of the date, until the typing ends.
    void beginTyping();
    enum class End { Take, Drop };
    void endTyping(End how);
    bool typing() const;
    // Tells the operator why a typed text was not taken.
    void refuse(const QString &typed, const QDate &date);

    Messages &m_messages;
    QWidget *m_typedPanel = nullptr; // holds m_typed over the date
    QLineEdit *m_typed = nullptr;
    bool m_ending = false;
};
