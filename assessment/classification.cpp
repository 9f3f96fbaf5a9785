/*
 * Judges one measure of a visit (length, weight or BMI) against the reference row for the baby's
 * sex and age in days. Classify parses the box texts, has the row read, corrects the length for
 * how it was measured, and passes the value on for a word, a deviation, a z-score and a
 * percentile. The MeasureFlags belong to the caller and outlive a call: each call that gets past
 * its input checks and the lookup rewrites its own flag alone. The overall word therefore
 * describes one visit only once all three measures have been classified for it.
 */
#include "assessment/classification.h"

#include <QRegularExpression>

#include "assessment/age.h"
#include "assessment/referencequery.h"
#include "assessment/zscore.h"
#include "core/numfmt.h"

#include <cmath>

namespace Growth {

const char *const kOutOfRange = "超出参考范围";
const char *const kLengthNotANumber = "[身长]不是有效的数字！";
const char *const kWeightNotANumber = "[体重]不是有效的数字！";
const char *const kLengthZero = "[身长]不能为0！";

namespace {
// Filled by position in wordsOf, so the field order matters. highIsOk covers both high words.
struct Words
{
    const char *veryHigh, *high, *normal, *low, *veryLow;
    bool highIsOk;
};

const Words &wordsOf(MeasureKind kind)
{
    static const Words length{"非常高大", "高大", "正常", "矮小", "严重矮小", true};
    static const Words weight{"严重超重", "体重过重", "正常", "体重不足", "严重体重不足", false};
    static const Words bmi{"肥胖", "超重", "正常", "消瘦", "严重消瘦", false};
    return kind == mkLength ? length : kind == mkWeight ? weight : bmi;
}

// Returns a reference into the caller's flags, so assigning to the result changes them.
bool &flagOf(MeasureFlags &flags, MeasureKind kind)
{
    return kind == mkLength ? flags.lengthOk : kind == mkWeight ? flags.weightOk : flags.bmiOk;
}

const Band &bandOf(const ReferenceRow &row, MeasureKind kind)
{
    return kind == mkLength ? row.length : kind == mkWeight ? row.weight : row.bmi;
}
} // namespace

double measureZScore(MeasureKind kind, double value, const Lms &lms)
{
    return zScore(value, lms, kind != mkLength);
}

// The returned pointer is to a string literal and stays valid for the whole run.
const char *classifyWord(MeasureKind kind, double v, const Band &band)
{
    const Words &w = wordsOf(kind);
    if (v > band.sd2)
        return v > band.sd3 ? w.veryHigh : w.high;
    if (v < band.sd2neg)
        return v < band.sd3neg ? w.veryLow : w.low;
    return w.normal;
}

// Outside the ±2 SD lines the deviation is the distance past the line crossed, inside them the
// signed distance from the median. With sd0 75 and sd2 80, 81.5 gives 1.5 but the normal 79 gives
// 4.0, so its size alone does not tell how unusual a value is.
MeasureResult classifyValue(MeasureKind kind, double v, const Band &band)
{
    MeasureResult r;
    r.word = QString::fromUtf8(classifyWord(kind, v, band));
    if (v > band.sd2) {
        r.deviation = v - band.sd2;
        r.ok = wordsOf(kind).highIsOk;
    } else if (v < band.sd2neg) {
        r.deviation = v - band.sd2neg;
        r.ok = false;
    } else {
        r.deviation = v - band.sd0;
        r.ok = true;
    }
    return r;
}

QString deviationText(MeasureKind kind, double deviation)
{
    return NumFmt::fixed(deviation, kind == mkBmi ? 2 : 1);
}

QString overallWord(const MeasureFlags &flags)
{
    return flags.lengthOk && flags.weightOk && flags.bmiOk ? QStringLiteral("正常") : QStringLiteral("异常");
}

bool parseMeasure(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool isNumberBeginning(const QString &text)
{
    double ignored = 0;
    const QString t = text.trimmed();
    if (t.isEmpty() || parseMeasure(t, &ignored))
        return false;
    // Complete numbers were turned away above, so "1e" matches here while "1e5" never arrives.
    static const QRegularExpression beginning(
        QStringLiteral("^[+-]?(\\.|(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d*)?)?$"));
    return beginning.match(t).hasMatch();
}

bool bmiOf(const QString &lengthText, const QString &weightText, double *bmi)
{
    double length = 0, weight = 0;
    if (!parseMeasure(lengthText, &length) || !parseMeasure(weightText, &weight) || length == 0)
        return false;
    *bmi = weight / ((length / 100) * (length / 100));
    // A tiny length can overflow the quotient; *bmi is then already written, so callers must go by
    // the result.
    return std::isfinite(*bmi);
}

QString bmiText(const QString &lengthText, const QString &weightText)
{
    double bmi = 0;
    return bmiOf(lengthText, weightText, &bmi) ? NumFmt::fixed(bmi, 2) : QString();
}

Classification Classify(ReferenceLines &lines, MeasureFlags &flags, MeasureKind kind, const ClassifyInput &in)
{
    Classification c;
    double weight = 0, length = 0;
    // Weight is checked first: with both boxes unreadable, the message names the weight. These
    // early returns leave the flags untouched.
    if (!parseMeasure(in.weightText, &weight)) {
        c.status = Classification::NotANumber;
        c.message = QString::fromUtf8(kWeightNotANumber);
        return c;
    }
    if (!parseMeasure(in.lengthText, &length)) {
        c.status = Classification::NotANumber;
        c.message = QString::fromUtf8(kLengthNotANumber);
        return c;
    }
    if (length == 0) {
        c.status = Classification::ZeroLength;
        c.message = QString::fromUtf8(kLengthZero);
        return c;
    }
    c.bmi = bmiText(in.lengthText, in.weightText);

    // Without a baby there is no age to look up.
    bool found = false;
    ReferenceRow row;
    std::optional<int> age;
    if (in.birthday.isValid() && in.visitDate.isValid()) {
        const int day = AgeDays(in.birthday, in.visitDate);
        age = day;
        if (!lines.row(ReferenceQuery::sexOf(in.sex), day, &row, &found, &c.message)) {
            c.status = Classification::DatabaseError;
            return c;
        }
    }
    if (!found) {
        // Lines of zeros would call any baby "非常高大": say instead that the
        // age has no reference lines.
        flagOf(flags, kind) = false;
        // Deviation, z and its texts keep their empty defaults here.
        c.status = Classification::OutOfRange;
        c.word = QString::fromUtf8(kOutOfRange);
        c.overall = QString::fromUtf8(kOutOfRange);
        c.state = c.overallState = ResultState::OutOfRange;
        return c;
    }

    // The length as the lines were measured (lying below 731 days, standing
    // from then on). The BMI classified is the one on show, to two decimals
    // (from the corrected length when it differs from the one measured); its
    // z-score and percentile, as WHO computes them, come from the unrounded
    // weight / length².
    const double compared = correctedLength(length, in.position, age);
    const double bmi = weight / ((compared / 100) * (compared / 100));
    // An unrounded 18.004 against a line at 18 is judged as 18.00, on the line and so normal.
    const double v = kind == mkLength     ? compared
                     : kind == mkWeight   ? weight
                     : compared == length ? c.bmi.toDouble()
                                          : NumFmt::fixed(bmi, 2).toDouble();
    const MeasureResult r = classifyValue(kind, v, bandOf(row, kind));
    // Must come before overallWord below, which reads this flag with the other two.
    flagOf(flags, kind) = r.ok;
    c.word = r.word;
    c.deviation = deviationText(kind, r.deviation);
    // A tall length counts as Normal, and zState copies that beyond ±3.
    c.state = r.ok ? ResultState::Normal : ResultState::NotNormal;
    c.z = measureZScore(kind, kind == mkBmi ? bmi : v,
                        kind == mkLength   ? row.lengthLms
                        : kind == mkWeight ? row.weightLms
                                           : row.bmiLms);
    c.zText = zText(c.z);
    c.percentileText = percentileText(c.z);
    // Coloured when what is shown lies beyond ±3.
    if (std::fabs(zPlain(c.z).toDouble()) > 3)
        c.zState = c.state;
    c.overall = overallWord(flags);
    // Repeats the condition in overallWord; change both together, or word and state disagree.
    c.overallState =
        flags.lengthOk && flags.weightOk && flags.bmiOk ? ResultState::Normal : ResultState::NotNormal;
    return c;
}

} // namespace Growth
