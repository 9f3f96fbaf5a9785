#include "assessment/classification.h"

#include "assessment/age.h"
#include "app/numfmt.h"
#include "app/query.h"
#include "assessment/referencequery.h"

#include <cmath>

namespace Growth {

bool LengthOk = false;
bool WeightOk = false;
bool BmiOk = false;

const char *const kOutOfRange = "超出参考范围";
const char *const kLengthNotANumber = "[身长]不是有效的数字！";
const char *const kWeightNotANumber = "[体重]不是有效的数字！";
const char *const kLengthZero = "[身长]不能为0！";

namespace {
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

bool &flagOf(MeasureKind kind)
{
    return kind == mkLength ? LengthOk : kind == mkWeight ? WeightOk : BmiOk;
}

Band bandOf(const Query &q, MeasureKind kind)
{
    const QString m = kind == mkLength   ? QStringLiteral("len")
                      : kind == mkWeight ? QStringLiteral("wei")
                                         : QStringLiteral("bmi");
    Band b;
    b.sd3neg = q.asDouble(QStringLiteral("sd3neg") + m);
    b.sd2neg = q.asDouble(QStringLiteral("sd2neg") + m);
    b.sd0 = q.asDouble(QStringLiteral("sd0") + m);
    b.sd2 = q.asDouble(QStringLiteral("sd2") + m);
    b.sd3 = q.asDouble(QStringLiteral("sd3") + m);
    return b;
}

const QString &daySql(ReferenceQuery::Sex sex)
{
    using namespace ReferenceQuery;
    static const QString boys = variant(Variant::Day, Sex::Boys, Form::Day);
    static const QString girls = variant(Variant::Day, Sex::Girls, Form::Day);
    return sex == Sex::Boys ? boys : girls;
}
} // namespace

MeasureResult classifyValue(MeasureKind kind, double v, const Band &band)
{
    const Words &w = wordsOf(kind);
    MeasureResult r;
    if (v > band.sd2) {
        r.word = QString::fromUtf8(v > band.sd3 ? w.veryHigh : w.high);
        r.deviation = v - band.sd2;
        r.ok = w.highIsOk;
    } else if (v < band.sd2neg) {
        r.word = QString::fromUtf8(v < band.sd3neg ? w.veryLow : w.low);
        r.deviation = v - band.sd2neg;
        r.ok = false;
    } else {
        r.word = QString::fromUtf8(w.normal);
        r.deviation = v - band.sd0;
        r.ok = true;
    }
    return r;
}

QString deviationText(MeasureKind kind, double deviation)
{
    return NumFmt::fixed(deviation, kind == mkBmi ? 2 : 1);
}

QString overallWord()
{
    return LengthOk && WeightOk && BmiOk ? QStringLiteral("正常") : QStringLiteral("异常");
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

bool bmiOf(const QString &lengthText, const QString &weightText, double *bmi)
{
    double length = 0, weight = 0;
    if (!parseMeasure(lengthText, &length) || !parseMeasure(weightText, &weight) || length == 0)
        return false;
    *bmi = weight / ((length / 100) * (length / 100));
    return std::isfinite(*bmi);
}

Classification Classify(Query &q, MeasureKind kind, const ClassifyInput &in)
{
    Classification c;
    double weight = 0, length = 0;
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
    const double bmi = weight / ((length / 100) * (length / 100));
    c.bmi = NumFmt::fixed(bmi, 2);

    // Without a baby there is no age to look up.
    bool found = false;
    if (in.birthday.isValid() && in.visitDate.isValid()) {
        const int day = AgeDays(in.birthday, in.visitDate);
        q.close();
        q.setSql(daySql(ReferenceQuery::sexOf(in.sex)));
        q.setParam(QStringLiteral("BBCode"), in.babyCode);
        q.setParam(QStringLiteral("day"), day);
        if (!q.open()) {
            c.status = Classification::DatabaseError;
            c.message = q.lastError();
            return c;
        }
        found = !q.isEmpty();
    }
    if (!found) {
        // A reference row of zeros would call any baby "非常高大": say instead
        // that the age has no reference lines.
        flagOf(kind) = false;
        c.status = Classification::OutOfRange;
        c.word = QString::fromUtf8(kOutOfRange);
        c.overall = QString::fromUtf8(kOutOfRange);
        return c;
    }

    const Band band = bandOf(q, kind);
    q.close();
    // The BMI classified is the one on show.
    const double v = kind == mkLength ? length : kind == mkWeight ? weight : c.bmi.toDouble();
    const MeasureResult r = classifyValue(kind, v, band);
    flagOf(kind) = r.ok;
    c.word = r.word;
    c.deviation = deviationText(kind, r.deviation);
    c.overall = overallWord();
    return c;
}

} // namespace Growth
