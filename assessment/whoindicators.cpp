/*
 * Scores one visit's weight, length, BMI and head circumference against reference parameters
 * handed in by the caller. Each indicator function first turns away input that cannot be scored,
 * and that result carries a status and sometimes a word but no z-score. Otherwise it corrects the
 * length where one is used, takes or looks up L, M and S, and lets scored() fill in the numbers.
 * Nothing is kept between calls, so the results depend on the arguments alone.
 */
#include "assessment/whoindicators.h"

#include "assessment/classification.h"
#include "assessment/zscore.h"
#include "core/numfmt.h"

#include <cmath>

namespace Growth {

const char *const kSevereWasting = "重度消瘦";
const char *const kWasting = "消瘦";
const char *const kNormal = "正常";
const char *const kOverweight = "超重";
const char *const kObese = "肥胖";
const char *const kSmallHead = "头围偏小";
const char *const kLargeHead = "头围偏大";
const char *const kLengthOutside = "身长超出参考范围";
const char *const kHeightOutside = "身高超出参考范围";
const char *const kOedemaWord = "有水肿，不计算Z值";
const char *const kNoTableWord = "无年龄且未记录测量姿势";

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// How far from a row a key may lie and still be that row, in key units: well
// above the error of a sum such as 64.3 + 0.7 times 10, far below any
// difference a measurement makes.
constexpr double kOnRow = 1e-6;

// An infinite value counts as not taken, just like NaN, zero or a negative one.
bool taken(double v)
{
    return std::isfinite(v) && v > 0;
}

Lms mix(const Lms &a, const Lms &b, double t)
{
    return Lms{a.L + t * (b.L - a.L), a.M + t * (b.M - a.M), a.S + t * (b.S - a.S)};
}

// Fills in the z-score, its reported form, percentile and flag.
IndicatorResult scored(Indicator indicator, double value, const Lms &lms, bool restricted)
{
    IndicatorResult r;
    r.comparedValue = value;
    r.z = zScore(value, lms, restricted);
    if (std::isnan(r.z))
        return r; // NoMeasurement: the value or the parameters give none
    r.status = IndicatorResult::Done;
    r.reportedZ = roundZ(r.z);
    // The percentile comes from the unrounded z, while isImplausible rounds for itself, so the
    // flag agrees with reportedZ.
    r.percentile = percentile(r.z);
    r.implausible = isImplausible(indicator, r.z);
    return r;
}

// The z-scores and the percentile keep their NaN defaults, and without a word r.word stays empty.
IndicatorResult without(IndicatorResult::Status status, const char *word = nullptr)
{
    IndicatorResult r;
    r.status = status;
    if (word)
        r.word = QString::fromUtf8(word);
    return r;
}
} // namespace

LmsTable::Lookup LmsTable::at(double key) const
{
    Lookup r;
    // NaN has to leave here: it would pass both range tests below, since comparisons with NaN are
    // false, and reach the cast to a row index.
    if (m_rows.isEmpty() || std::isnan(key))
        return r;
    double pos = key - m_first;
    const double nearest = std::round(pos);
    // Without this snap a pos of -1e-13 would count as below the table, and one a hair past the
    // last row as above it.
    if (std::fabs(pos - nearest) <= kOnRow)
        pos = nearest;
    const qsizetype last = m_rows.size() - 1;
    if (pos < 0) {
        r.place = Place::Below;
    } else if (pos > double(last)) {
        r.place = Place::Above;
    } else {
        const qsizetype i = qsizetype(std::floor(pos));
        const double t = pos - double(i);
        r.place = Place::Inside;
        // With a first key of 450, key 453.4 gives pos 3.4, so rows 3 and 4 are mixed with t about
        // 0.4. On the last row t is 0, and testing for that keeps m_rows.at(i + 1) from reading
        // past the end.
        r.lms = t == 0 ? m_rows.at(i) : mix(m_rows.at(i), m_rows.at(i + 1), t);
    }
    return r;
}

Position measuredPosition(Position recorded, std::optional<int> ageDays)
{
    if (recorded != Position::NotRecorded || !ageDays)
        return recorded;
    return *ageDays < kHeightFromDay ? Position::Lying : Position::Standing;
}

double correctedLength(double measuredCm, Position recorded, std::optional<int> ageDays)
{
    if (!ageDays)
        return measuredCm;
    const bool lyingAge = *ageDays < kHeightFromDay;
    // A length of 80.0 recorded standing at 700 days becomes 80.7, and one recorded lying at 731
    // days becomes 79.3. NotRecorded matches neither test and changes nothing.
    if (lyingAge && recorded == Position::Standing)
        return measuredCm + kStandingOffset;
    if (!lyingAge && recorded == Position::Lying)
        return measuredCm - kStandingOffset;
    return measuredCm;
}

WeightTable weightTableFor(Position recorded, std::optional<int> ageDays)
{
    // With an age the corrected length is a length below 731 days and a
    // height from then on, whatever the position measured.
    if (ageDays)
        return *ageDays < kHeightFromDay ? WeightTable::ForLength : WeightTable::ForHeight;
    // Without an age correctedLength leaves the value alone, so the recorded position itself tells
    // whether it is a length or a height.
    switch (recorded) {
    case Position::Lying:
        return WeightTable::ForLength;
    case Position::Standing:
        return WeightTable::ForHeight;
    case Position::NotRecorded:
        break;
    }
    return WeightTable::Unknown;
}

FlagLimits flagLimits(Indicator indicator)
{
    switch (indicator) {
    case Indicator::LengthForAge:
        return {-6, 6};
    case Indicator::WeightForAge:
        return {-6, 5};
    case Indicator::WeightForLength:
    case Indicator::BmiForAge:
    case Indicator::HeadForAge:
        break;
    }
    return {-5, 5};
}

bool isImplausible(Indicator indicator, double z)
{
    // Rounding comes before the comparison: with a limit of 5, a z of 5.004 becomes 5.00 and
    // passes, while 5.006 becomes 5.01 and is flagged.
    const double r = roundZ(z);
    if (std::isnan(r))
        return false;
    const FlagLimits limits = flagLimits(indicator);
    return r < limits.low || r > limits.high;
}

double roundZ(double z)
{
    if (!std::isfinite(z))
        return z;
    // The text "-1.01", "0.00": rounded on the decimal value, no negative zero.
    return NumFmt::fixed(z, 2).toDouble();
}

double bmiOf(double weightKg, double lengthCm)
{
    if (!taken(weightKg) || !taken(lengthCm))
        return kNaN;
    // The formula needs metres: 9.2 kg at 75.5 cm is 9.2 / 0.570025, about 16.14.
    const double m = lengthCm / 100;
    return weightKg / (m * m);
}

IndicatorResult lengthForAge(const Measurement &m, const Lms &day)
{
    // Oedema is not consulted here, because it distorts the weight and not the length.
    if (!taken(m.lengthCm))
        return without(IndicatorResult::NoMeasurement);
    return scored(Indicator::LengthForAge, correctedLength(m.lengthCm, m.position, m.ageDays), day, false);
}

IndicatorResult weightForAge(const Measurement &m, const Lms &day)
{
    // The missing weight is tested first, so a visit with oedema but no weight reports
    // NoMeasurement without a word.
    if (!taken(m.weightKg))
        return without(IndicatorResult::NoMeasurement);
    if (m.oedema)
        return without(IndicatorResult::Oedema, kOedemaWord);
    return scored(Indicator::WeightForAge, m.weightKg, day, true);
}

IndicatorResult bmiForAge(const Measurement &m, const Lms &day)
{
    if (!taken(m.weightKg) || !taken(m.lengthCm))
        return without(IndicatorResult::NoMeasurement);
    if (m.oedema)
        return without(IndicatorResult::Oedema, kOedemaWord);
    // The correction shows in the BMI: 10 kg at 80 cm standing at 700 days is divided by 0.807
    // squared, giving about 15.36 instead of 15.625.
    const double bmi = bmiOf(m.weightKg, correctedLength(m.lengthCm, m.position, m.ageDays));
    return scored(Indicator::BmiForAge, bmi, day, true);
}

IndicatorResult weightForLength(const Measurement &m, const LmsTable &forLength, const LmsTable &forHeight)
{
    if (!taken(m.weightKg) || !taken(m.lengthCm))
        return without(IndicatorResult::NoMeasurement);
    if (m.oedema)
        return without(IndicatorResult::Oedema, kOedemaWord);
    // Table choice and length correction must use the same position and age, otherwise a height
    // could be looked up among lengths.
    const WeightTable table = weightTableFor(m.position, m.ageDays);
    if (table == WeightTable::Unknown)
        return without(IndicatorResult::NoTable, kNoTableWord);

    const double length = correctedLength(m.lengthCm, m.position, m.ageDays);
    const bool byLength = table == WeightTable::ForLength;
    const LmsTable::Lookup at = (byLength ? forLength : forHeight).at(lengthKey(length));
    // The length is finite by now, so None is left only for a table without rows.
    if (at.place == LmsTable::Place::None)
        return without(IndicatorResult::NoMeasurement);
    if (!at.found()) {
        IndicatorResult r = without(at.place == LmsTable::Place::Above ? IndicatorResult::AboveTable
                                                                       : IndicatorResult::BelowTable,
                                    byLength ? kLengthOutside : kHeightOutside);
        r.table = table;
        return r;
    }
    IndicatorResult r = scored(Indicator::WeightForLength, m.weightKg, at.lms, true);
    r.table = table;
    // The test for Done matters: a NaN fails each comparison below and would be called kNormal.
    if (r.status == IndicatorResult::Done) {
        const double z = r.reportedZ;
        // The outer limits must be tested before the inner ones, or -3.50 would be called
        // kWasting. A z of -2.004 is reported as -2.00 and is still normal.
        r.word = QString::fromUtf8(z < -3   ? kSevereWasting
                                   : z < -2 ? kWasting
                                   : z > 3  ? kObese
                                   : z > 2  ? kOverweight
                                            : kNormal);
    }
    return r;
}

IndicatorResult headForAge(const Measurement &m, const LmsTable &byDay)
{
    if (!taken(m.headCm) || !m.ageDays)
        return without(IndicatorResult::NoMeasurement);
    const LmsTable::Lookup at = byDay.at(*m.ageDays);
    if (!at.found()) {
        // None is sorted out first, since the choice below would report an empty table as
        // BelowTable.
        if (at.place == LmsTable::Place::None)
            return without(IndicatorResult::NoMeasurement);
        return without(at.place == LmsTable::Place::Above ? IndicatorResult::AboveTable
                                                          : IndicatorResult::BelowTable,
                       kOutOfRange);
    }
    IndicatorResult r = scored(Indicator::HeadForAge, m.headCm, at.lms, true);
    if (r.status == IndicatorResult::Done) {
        const double z = r.reportedZ;
        r.word = QString::fromUtf8(z < -2 ? kSmallHead : z > 2 ? kLargeHead : kNormal);
    }
    return r;
}

} // namespace Growth
