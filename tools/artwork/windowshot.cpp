/*
 * Turns a live widget into a picture of a desktop window. The widget is shown without appearing on
 * screen, given time to handle its events, optionally prepared by the caller, and grabbed. The
 * grab holds only the window's contents, so the title bar, border and shadow are then painted
 * around it, with buttons chosen from the window's flags. A separate helper shrinks finished
 * pictures.
 */
#include "tools/artwork/windowshot.h"

#include "app/ui/look.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace Artwork {

namespace {
// One round is not enough, because handling an event may post new ones. processEvents() does not
// wait, so a timer that is not yet due stays pending.
void settle()
{
    // Posted layout requests, single-shot timers of the first activation, repaints.
    for (int i = 0; i < 5; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The buttons of the title bar, as the window asks for them: a window of its
// own gets all three unless it chooses, a dialog only what it names.
struct TitleButtons
{
    bool minimise = false;
    bool maximise = false;
};

TitleButtons titleButtons(const QWidget &window)
{
    const Qt::WindowFlags f = window.windowFlags();
    // A plain window without CustomizeWindowHint gets both boxes. A dialog has another window
    // type, so it gets a box only if its flag is set.
    const bool defaults = window.windowType() == Qt::Window && !f.testFlag(Qt::CustomizeWindowHint);
    return {defaults || f.testFlag(Qt::WindowMinimizeButtonHint),
            defaults || f.testFlag(Qt::WindowMaximizeButtonHint)};
}

QImage framed(const QImage &shot, const QString &title, const TitleButtons &buttons)
{
    const int bar = 30, border = 1, shadow = 8;
    // A shot of 800 by 600 gives a frame of 802 by 631 and, with the shadow margin, an image of
    // 810 by 639.
    const QSize inner(shot.width() + 2 * border, shot.height() + bar + border);
    QImage img(inner.width() + shadow, inner.height() + shadow, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the rounded corners and the shadow margin are never
    // fully painted.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A soft shadow down and to the right.
    for (int i = shadow; i > 0; --i) {
        // The eight faint shapes overlap most next to the frame, so the shadow is darkest there
        // and fades outwards.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(QRectF(i, i, inner.width(), inner.height()), 6, 6);
    }
    const QRectF frame(0, 0, inner.width(), inner.height());
    QPainterPath outline;
    // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the border
    // sharp.
    outline.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(outline, Look::window());
    p.save();
    // The clip cuts the square corners of the bar and the shot to the rounded outline. It is
    // lifted again before the border is stroked, as it would cut away the outer half of the line.
    p.setClipPath(outline);
    QLinearGradient g(0, 0, 0, bar);
    g.setColorAt(0, Look::accent().lighter(118));
    g.setColorAt(1, Look::accent());
    p.fillRect(QRectF(0, 0, inner.width(), bar), g);
    p.drawImage(border, bar, shot);
    p.restore();
    p.setPen(QPen(Look::accent().darker(115), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    p.drawPixmap(8, (bar - 20) / 2, Look::glyphTile(QStringLiteral("育"), QColor(0x3a, 0x9a, 0x6c), 20));
    QFont f(Look::familyFor(QStringLiteral("微软雅黑")));
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Room kept free at the right: 36 for close and 28 for each further box, so 92 with all three.
    const int boxes = 36 + 28 * (int(buttons.minimise) + int(buttons.maximise));
    p.drawText(QRect(36, 0, inner.width() - 36 - boxes, bar), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The boxes of the frame, right to left: close, maximise, minimise.
    p.setPen(QPen(Qt::white, 1.6));
    QPointF x(inner.width() - 18, bar / 2.0);
    p.drawLine(x + QPointF(-5, -5), x + QPointF(5, 5));
    p.drawLine(x + QPointF(-5, 5), x + QPointF(5, -5));
    if (buttons.maximise) {
        x.rx() -= 28;
        p.drawRect(QRectF(x + QPointF(-5, -5), QSizeF(10, 10)));
    }
    if (buttons.minimise) {
        // The position moves only for boxes that are drawn, so minimise sits right beside close
        // when there is no maximise.
        x.rx() -= 28;
        p.drawLine(x + QPointF(-5, 0.5), x + QPointF(5, 0.5));
    }
    p.end();
    return img;
}
} // namespace

QImage shootWindow(QWidget &window, const QSize &size, const std::function<void()> &ready)
{
    // Must be set before show(), or the window would appear on the desktop.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    if (size.isValid())
        window.resize(size);
    window.show();
    settle();
    if (ready) {
        ready();
        settle();
    }
    const QImage shot = window.grab().toImage();
    // The events caused by hiding are handled here, while the window still exists; the caller may
    // destroy it straight after.
    window.hide();
    settle();
    return framed(shot, window.windowTitle(), titleButtons(window));
}

QImage fitWidth(const QImage &picture, int width)
{
    if (width <= 0 || width >= picture.width())
        return picture;
    return picture.scaledToWidth(width, Qt::SmoothTransformation);
}

} // namespace Artwork
