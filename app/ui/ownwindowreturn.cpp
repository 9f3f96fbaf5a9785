/*
 * Remembers at each deactivation whether the focus went to another window of this application, and
 * reports that once at the next activation.
 */
#include "app/ui/ownwindowreturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

bool OwnWindowReturn::returned(const QWidget *window, const QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowDeactivate: {
        // Another program's window is no window of this application.
        const QWidget *active = QApplication::activeWindow();
        const QWidget *modal = QApplication::activeModalWidget();
        // With another program in front both pointers are normally null, so the following
        // activation gives false.
        m_away = (active && active != window) || (modal && modal != window);
        return false;
    }
    case QEvent::WindowActivate:
        if (!m_away)
            return false;
        m_away = false;
        return true;
    default:
        return false;
    }
}
