#include "app/numfmt.h"

#include <cmath>

QString NumFmt::fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return QString::number(v);
    if (decimals < 0)
        decimals = 0;

    // The value to 12 significant digits, in scientific form: "d.ddd…e±x".
    // That is the decimal value the operator has in mind: 2.675 stays 2.675,
    // and a deviation 8.45 - 8 (0.44999999999999929 in binary, the subtraction
    // having cost three of the double's digits) reads 0.45.
    const QString sci = QString::number(std::fabs(v), 'e', 11);
    const int e = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(e);
    digits.remove(QLatin1Char('.'));
    const int exponent = sci.mid(e + 1).toInt();

    // value = 0.<digits> * 10^(exponent + 1); keep the digits down to the last
    // decimal wanted and round on the first digit dropped.
    const int intDigits = exponent + 1;
    const int keep = intDigits + decimals; // digits of `digits` that survive
    QString kept;                          // integer scaled by 10^decimals
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && !digits.isEmpty() && digits.at(0) >= QLatin1Char('5');
        kept = QStringLiteral("0");
    } else {
        if (digits.size() > keep) {
            roundUp = digits.at(keep) >= QLatin1Char('5');
            kept = digits.left(keep);
        } else {
            kept = digits + QString(keep - digits.size(), QLatin1Char('0'));
        }
    }
    if (roundUp) {
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) {
            kept[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
        else
            kept[i] = QChar(kept.at(i).unicode() + 1);
    }

    if (kept.size() <= decimals)
        kept.prepend(QString(decimals + 1 - kept.size(), QLatin1Char('0')));
    QString out = kept.left(kept.size() - decimals);
    // Leading zeros of the integer part ("007" when keep counted them).
    int lead = 0;
    while (lead < out.size() - 1 && out.at(lead) == QLatin1Char('0'))
        ++lead;
    out.remove(0, lead);
    if (decimals > 0)
        out += QLatin1Char('.') + kept.right(decimals);

    bool zero = true;
    for (const QChar c : kept)
        zero = zero && c == QLatin1Char('0');
    if (v < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString NumFmt::general(double v)
{
    return QString::number(v, 'g', 15);
}
