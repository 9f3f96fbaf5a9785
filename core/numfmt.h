#pragma once

#include <QString>

// Number patterns "##0.0", "##0.00", "##0.000": at least one digit before
// the point, the given number of decimals, no grouping, a minus sign only for
// a value that does not round to zero. Halves are rounded away from zero on
// the decimal value as the operator sees it, taken to 12 significant digits
// (2.675 gives 2.68, 10 / 0.8² gives 15.63, 8.45 - 8 gives 0.5), not on the
// binary double (which printf would round to 2.67, 15.62 and 0.4).
namespace NumFmt {
QString fixed(double v, int decimals);

// The shortest general form of a measurement: 75.50 gives "75.5", 75 gives "75".
QString general(double v);
} // namespace NumFmt
