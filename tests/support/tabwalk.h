#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// Where Tab (or Shift+Tab) takes the keyboard in a window, as the operator
// meets it: from the control that has the focus, key by key, until the focus
// comes back to it. Each control left is drawn again without the focus and
// must look different: a control whose focus does not show is named.
struct TabWalk
{
    QList<QWidget *> stops; // the first is where the walk began
    bool cameBack = false;  // the focus reached the first control again
    QString stuck;          // a control Tab did not leave
    QStringList focusUnseen;

    static TabWalk from(QWidget *start, bool backwards = false, int limit = 80);
    static QString nameOf(const QWidget *w);
    QStringList names() const;
};
