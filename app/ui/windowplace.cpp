/*
 * Fits a window and its frame into the screen's work area in two passes. openWithin places the
 * window once, using guessed margins, then installs a Refit filter on it. At the first activation
 * or move where the frame differs from the bare geometry, the filter reruns place() with measured
 * margins if the window sticks out, then retires. place() works from its arguments alone, so both
 * passes follow the same rules.
 */
#include "app/ui/windowplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {
// No frame seen yet: a title bar of this height and borders of this width
// at most, as the common desktops draw them.
constexpr int kTitleAllowance = 40;
constexpr int kBorderAllowance = 6;

// A share of zero or less keeps the designed length, which covers the -1 sides of a default
// QSizeF. Designed 800 with share 0.8 of a room of 1908 gives 1526.
int grown(int designed, double share, int room)
{
    return share > 0 ? std::max(designed, int(room * share)) : designed;
}

const QScreen *screenOf(const QWidget *w)
{
    const QScreen *s = w->parentWidget() ? w->parentWidget()->screen() : w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

QRect parentFrame(const QWidget *w)
{
    const QWidget *p = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return p && p->isVisible() ? p->frameGeometry() : QRect();
}

// Places the window again once it has its real frame; then it is done.
class Refit : public QObject
{
public:
    explicit Refit(QWidget *w) : QObject(w), m_window(w) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_window && (e->type() == QEvent::WindowActivate || e->type() == QEvent::Move)) {
            const QRect g = m_window->geometry();
            const QRect f = m_window->frameGeometry();
            if (f != g) { // framed: its margins are known now
                const QScreen *s = screenOf(m_window);
                const QRect area = s ? s->availableGeometry() : QRect();
                if (area.isValid() && !area.contains(f)) {
                    // Both rectangles count right and bottom as the last pixel inside, so the
                    // differences are the exact border widths.
                    const QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                                         f.bottom() - g.bottom());
                    // Where it stands now is kept as far as the room allows.
                    const QRect placed =
                        WindowPlace::place(g.size(), QSizeF(), m_window->minimumSize(), area, frame, f);
                    m_window->setGeometry(placed);
                }
                // Goes at the first framed event even when nothing was moved, so later moves by
                // the operator are not corrected. Deletion is deferred because this object's own
                // handler is still running.
                m_window->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};
} // namespace

QRect WindowPlace::place(const QSize &designed, const QSizeF &share, const QSize &minimum,
                         const QRect &workArea, const QMargins &frame, const QRect &over)
{
    const QRect room = workArea.marginsRemoved(frame);
    if (!room.isValid())
        return QRect(QPoint(0, 0), designed);
    QSize size(grown(designed.width(), share.width(), room.width()),
               grown(designed.height(), share.height(), room.height()));
    // Bounding comes last, so a minimum larger than the room gives way to the room.
    size = size.expandedTo(minimum).boundedTo(room.size());
    const QPoint centre = over.isValid() ? over.center() : workArea.center();
    QRect g(QPoint(0, 0), size);
    g.moveCenter(centre);
    // The size already fits the room, so the upper limit cannot fall below the lower one, as
    // std::clamp requires. With room from 6 to 1913 and width 800, left is at most 1114.
    g.moveLeft(std::clamp(g.left(), room.left(), room.right() - g.width() + 1));
    g.moveTop(std::clamp(g.top(), room.top(), room.bottom() - g.height() + 1));
    return g;
}

QMargins WindowPlace::expectedFrame(const QWidget *w)
{
    const int border =
        std::max(kBorderAllowance, w->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w));
    const int title =
        std::max(kTitleAllowance, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w));
    return QMargins(border, title, border, border);
}

void WindowPlace::openWithin(QWidget *w, const QSize &designed, const QSizeF &share)
{
    static const char placed[] = "windowPlaced";
    const QScreen *s = screenOf(w);
    if (!s || w->property(placed).toBool())
        return; // the operator's own moves and sizes stay
    w->setProperty(placed, true);
    // The style must be applied before the minimum size hint is read, since it can change it.
    w->ensurePolished();
    const QSize minimum = w->minimumSize().expandedTo(w->minimumSizeHint());
    w->setGeometry(place(designed, share, minimum, s->availableGeometry(), expectedFrame(w), parentFrame(w)));
    // Installed after setGeometry, so the filter does not meet this first placement; the window
    // owns it.
    w->installEventFilter(new Refit(w));
}
