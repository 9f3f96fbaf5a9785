/*
 * Converts a measurement to a z-score and back under given L, M and S, and writes z-scores and
 * percentiles as text. zScore relies on lmsValue for the SD lines beyond ±3. NaN stands for "no
 * result" throughout, and the text functions turn it into an empty string.
 */
#include "assessment/zscore.h"

#include "core/numfmt.h"

#include <cmath>
#include <limits>

namespace Growth {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QChar kMinus(0x2212);
} // namespace

double lmsValue(const Lms &lms, double z)
{
    if (lms.L == 0)
        return lms.M * std::exp(lms.S * z);
    const double base = 1 + lms.L * lms.S * z;
    // A base that is not positive has no usable real power, so that line does not exist.
    if (base <= 0)
        return kNaN;
    return lms.M * std::pow(base, 1 / lms.L);
}

double zScore(double y, const Lms &lms, bool restricted)
{
    // The negated comparisons also catch NaN, which y <= 0 would let through.
    if (!(y > 0) || !(lms.M > 0) || !(lms.S > 0) || !std::isfinite(y) || !std::isfinite(lms.L))
        return kNaN;
    const double z =
        lms.L == 0 ? std::log(y / lms.M) / lms.S : (std::pow(y / lms.M, lms.L) - 1) / (lms.L * lms.S);
    if (!restricted || std::fabs(z) <= 3)
        return std::isfinite(z) ? z : kNaN;
    double r = kNaN;
    if (z > 3) {
        const double sd3 = lmsValue(lms, 3), sd2 = lmsValue(lms, 2);
        // With SD2 at 12 and SD3 at 13, a y of 14.5 gives 3 + 1.5 / 1 = 4.5.
        r = 3 + (y - sd3) / (sd3 - sd2);
    } else {
        const double sd3 = lmsValue(lms, -3), sd2 = lmsValue(lms, -2);
        r = -3 + (y - sd3) / (sd2 - sd3);
    }
    return std::isfinite(r) ? r : kNaN;
}

double percentile(double z)
{
    return 50 * std::erfc(-z / std::sqrt(2.0));
}

QString zPlain(double z)
{
    return std::isnan(z) ? QString() : NumFmt::fixed(z, 2);
}

QString percentilePlain(double z)
{
    return std::isnan(z) ? QString() : NumFmt::fixed(percentile(z), 2);
}

QString zText(double z)
{
    QString t = zPlain(z);
    if (t.isEmpty() || t == QLatin1String("0.00"))
        return t;
    if (t.startsWith(QLatin1Char('-')))
        t[0] = kMinus;
    else
        t.prepend(QLatin1Char('+'));
    return t;
}

QString percentileText(double z)
{
    if (std::isnan(z))
        return QString();
    const QString t = NumFmt::fixed(percentile(z), 1);
    // The rounded text decides, so a percentile of 0.04 becomes "<0.1".
    if (t == QLatin1String("0.0"))
        return QStringLiteral("<0.1");
    if (t == QLatin1String("100.0"))
        return QStringLiteral(">99.9");
    return t;
}

} // namespace Growth
