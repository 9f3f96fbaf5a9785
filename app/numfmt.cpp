#include "numfmt.h"

QString NumFmt::fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals); // replaced by the decimal rounding rule
}
