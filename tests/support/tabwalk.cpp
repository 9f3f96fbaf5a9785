/*
 * Presses Tab from control to control in a live window and notes each stop, until the focus is
 * back at the start, does not move, is lost, or the limit is reached.
 */
#include "support/tabwalk.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QtTest>

QString TabWalk::nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return w->objectName().isEmpty() ? cls : w->objectName() + QLatin1Char('/') + cls;
}

QStringList TabWalk::names() const
{
    QStringList n;
    for (const QWidget *w : stops)
        n << nameOf(w);
    return n;
}

TabWalk TabWalk::from(QWidget *start, bool backwards, int limit)
{
    TabWalk walk;
    QWidget *at = start;
    for (int i = 0; i < limit && at; ++i) {
        walk.stops << at;
        // Taken while the control has the focus; the second picture, after the key press, must
        // differ or the control goes into focusUnseen.
        const QImage focused = at->grab().toImage();
        if (backwards)
            QTest::keyClick(at, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(at, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        // Checked before the pictures are compared, as a control that kept the focus would look
        // the same.
        if (next == at) {
            walk.stuck = nameOf(at);
            return walk;
        }
        if (at->grab().toImage() == focused)
            walk.focusUnseen << nameOf(at);
        if (next == start) {
            walk.cameBack = true;
            return walk;
        }
        at = next;
    }
    return walk;
}
