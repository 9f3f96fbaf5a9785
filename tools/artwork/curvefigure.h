#pragma once

#include <QImage>

namespace Artwork {

// Boys' length-for-age from birth to 24 months, from the program's own
// reference lines: median, ±2 SD and ±3 SD, the normal band between ±2 SD, and
// one baby's visits. `width` pixels wide (a default when 0); null when the
// reference data cannot be read.
QImage growthCurves(int width);

} // namespace Artwork
