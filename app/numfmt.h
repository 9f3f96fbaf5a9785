#pragma once

#include <QString>

// Number patterns "##0.0", "##0.00", "##0.000": halves rounded away from zero
// on the decimal value as the operator sees it.
namespace NumFmt {
QString fixed(double v, int decimals);
}
