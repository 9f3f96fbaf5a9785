#pragma once

#include <QImage>

namespace Artwork {

// The main window's picture (Main.jpg): sky, hills, growth bands and a title.
QImage mainPicture();

} // namespace Artwork
