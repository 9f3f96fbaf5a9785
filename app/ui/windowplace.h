#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QWidget;

// Where a window that opens over the main window stands, so that all of it,
// frame and title bar too, is within the screen's work area (the screen less
// its panels), on the smallest screen and on a larger one it makes use of.
namespace WindowPlace {
// The window's own geometry (without its frame): the designed size, grown
// on a larger screen to `share` of the work area (0 keeps that side at its
// design), never below `minimum` where the room allows it and never beyond
// the work area once the frame is added; centred over `over` (the parent's
// frame; the work area's centre when invalid) and moved into the work area.
QRect place(const QSize &designed, const QSizeF &share, const QSize &minimum, const QRect &workArea,
            const QMargins &frame, const QRect &over);

// The frame a window manager puts round a window not yet shown: its title
// bar and borders, taken generously (the style's figures are those of a
// window inside the program, not of the desktop's frame).
QMargins expectedFrame(const QWidget *w);

// Gives w its place (above) when it shows the first time (from its
// showEvent), and takes it again with the real frame once the window
// manager has framed it. Later shows keep where the operator put it.
void openWithin(QWidget *w, const QSize &designed, const QSizeF &share);
} // namespace WindowPlace
