/*
 * Makes Enter step along the window's focus chain as Tab would. install() hangs one shared filter
 * on the fields; passBy() marks a widget with a dynamic property that eventFilter() reads when it
 * looks for the next stop.
 */
#include "app/ui/enterfocus.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

void EnterMovesFocus::install(std::initializer_list<QWidget *> widgets)
{
    if (widgets.size() == 0)
        return;
    // The first widget's window owns the filter, so the widgets should already sit in their window
    // when this runs.
    auto *filter = new EnterMovesFocus((*widgets.begin())->window());
    for (QWidget *w : widgets)
        w->installEventFilter(filter);
}

namespace {
constexpr char kPassedBy[] = "enterPassesBy";
}

void EnterMovesFocus::passBy(QWidget *widget)
{
    widget->setProperty(kPassedBy, true);
}

QPushButton *EnterMovesFocus::button(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false); // Enter belongs to the fields
    return b;
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                // The inner editor of a spin box or date edit hands its focus
                // back to the box (its focus proxy): skip such widgets.
                QWidget *next = w->nextInFocusChain();
                // The focus chain is a ring: arriving back at w means no other widget qualifies,
                // and the focus stays.
                while (next && next != w &&
                       (!next->isEnabled() || !next->isVisible() || !(next->focusPolicy() & Qt::TabFocus) ||
                        next->focusProxy() || next->property(kPassedBy).toBool()))
                    next = next->nextInFocusChain();
                if (next && next != w)
                    next->setFocus(Qt::TabFocusReason);
                // Consumed even when the focus stays, so the field itself never sees this Enter.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
