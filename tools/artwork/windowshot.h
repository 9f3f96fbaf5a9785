#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QWidget;

namespace Artwork {

// Shows the window off-screen at `size` (its own size when invalid), lets it
// lay itself out and run what it does on showing, calls `ready`, and grabs it.
// The picture gets a title bar with the window's title, a border and a shadow,
// as the window has on a desktop.
QImage shootWindow(QWidget &window, const QSize &size = QSize(), const std::function<void()> &ready = {});

// The picture scaled down to `width` (kept when it is 0 or not narrower).
QImage fitWidth(const QImage &picture, int width);

} // namespace Artwork
