#pragma once

#include <QObject>

// In data-entry fields Enter moves the focus to the next control in tab order.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs one filter (parented to the first widget's window) on each widget.
    static void install(std::initializer_list<class QWidget *> widgets);
    // A control that Tab stops at and Enter passes by (a choice rarely changed
    // between two typed fields).
    static void passBy(QWidget *widget);
    // A push button that Enter in a field of its window never presses.
    static class QPushButton *button(const QString &text, const QString &objectName, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
