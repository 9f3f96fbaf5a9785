#include "core/numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// The twelve significant digits of a (non-negative, finite) value, halves
// rounded up, and the decimal exponent of the first: 2.675 gives
// "267500000000" and 0.
void twelveDigits(double a, std::string *digits, int *exponent)
{
    // Seventeen digits, correctly rounded (and independent of the locale).
    char buf[40];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 16);
    char *e = std::find(buf, r.ptr, 'e');
    std::string d17(1, buf[0]);
    d17.append(buf + 2, e);
    const char *x = e + 1;
    if (*x == '+')
        ++x;
    std::from_chars(x, r.ptr, *exponent);
    // Digits 13 to 17 near a half ("50000", "49999") may hide which side of
    // it the exact value lies: then the exact decimal expansion decides.
    const std::string tail = d17.substr(12);
    if (tail == "50000" || tail == "49999") {
        const QByteArray sci = QByteArray::number(a, 'e', 11);
        const qsizetype at = sci.indexOf('e');
        *digits = std::string(1, sci.at(0)) + std::string(sci.constData() + 2, size_t(at - 2));
        *exponent = sci.mid(at + 1).toInt();
        return;
    }
    *digits = d17.substr(0, 12);
    if (d17[12] < '5')
        return;
    int i = 11;
    while (i >= 0 && (*digits)[size_t(i)] == '9')
        (*digits)[size_t(i--)] = '0';
    if (i >= 0) {
        ++(*digits)[size_t(i)];
    } else { // 999…9.5 became 1000…0
        *digits = "1" + std::string(11, '0');
        ++*exponent;
    }
}
} // namespace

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
    std::string digits;
    int exponent = 0;
    twelveDigits(std::fabs(v), &digits, &exponent);

    // value = 0.<digits> * 10^(exponent + 1); keep the digits down to the last
    // decimal wanted and round on the first digit dropped.
    const int intDigits = exponent + 1;
    const int keep = intDigits + decimals; // digits of `digits` that survive
    std::string kept;                      // integer scaled by 10^decimals
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && digits.at(0) >= '5';
        kept = "0";
    } else if (int(digits.size()) > keep) {
        roundUp = digits.at(size_t(keep)) >= '5';
        kept = digits.substr(0, size_t(keep));
    } else {
        kept = digits + std::string(size_t(keep) - digits.size(), '0');
    }
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }

    if (int(kept.size()) <= decimals)
        kept.insert(0, size_t(decimals + 1) - kept.size(), '0');
    const size_t intEnd = kept.size() - size_t(decimals);
    // Leading zeros of the integer part ("007" when keep counted them).
    size_t lead = 0;
    while (lead + 1 < intEnd && kept[lead] == '0')
        ++lead;
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    std::string out;
    out.reserve(kept.size() + 2);
    if (v < 0 && !zero)
        out += '-';
    out.append(kept, lead, intEnd - lead);
    if (decimals > 0) {
        out += '.';
        out.append(kept, intEnd, std::string::npos);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString NumFmt::general(double v)
{
    return QString::number(v, 'g', 15);
}
