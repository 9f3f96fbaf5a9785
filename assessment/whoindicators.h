#pragma once

#include "assessment/referencelines.h"

#include <QString>
#include <QVector>

#include <limits>
#include <optional>
#include <utility>

// The WHO indicators beyond the three daily measures: weight-for-length and
// weight-for-height, head circumference-for-age, the lying/standing
// correction of a length, WHO's flags of implausible z-scores and its
// rounding of them. Plain calculations: the reference parameters come in as
// arguments, so the windows, the report, the charts and the batch tools can
// share them.
namespace Growth {

// The key of a length table for a length in cm (millimetres).
inline double lengthKey(double cm)
{
    return cm * 10;
}

// From this age in days on, a child is measured standing (height); before it
// lying (length).
constexpr int kHeightFromDay = 731;
// What standing adds to a length, in cm.
constexpr double kStandingOffset = 0.7;

// How a length was measured.
enum class Position {
    NotRecorded, // taken as the usual one for the age
    Lying,
    Standing,
};

// The position a length counts as measured in: NotRecorded becomes lying
// before 731 days and standing from then on; without an age it stays
// NotRecorded.
Position measuredPosition(Position recorded, std::optional<int> ageDays);

// The length to compare with the references, in cm: standing before 731
// days gives the length lying (+0.7 cm), lying from 731 days the height
// (−0.7 cm); otherwise, and without an age, the length as measured.
double correctedLength(double measuredCm, Position recorded, std::optional<int> ageDays);

// Which weight table a child is compared with.
enum class WeightTable {
    ForLength, // below 731 days, or without an age when measured lying
    ForHeight, // from 731 days, or without an age when measured standing
    Unknown,   // neither an age nor a recorded position
};
WeightTable weightTableFor(Position recorded, std::optional<int> ageDays);

// One visit's measurements. A value that is NaN or not positive was not
// taken.
struct Measurement
{
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::optional<int> ageDays; // completed days since birth; none when unknown
    double lengthCm = kNone;    // as measured
    Position position = Position::NotRecorded;
    double weightKg = kNone;
    double headCm = kNone;
    // Bilateral pitting oedema: the weight does not measure the child, so
    // weight-for-age, weight-for-length/height and BMI-for-age have no z-score.
    bool oedema = false;
};

// The indicators; weight-for-length and weight-for-height share one.
enum class Indicator { LengthForAge, WeightForAge, WeightForLength, BmiForAge, HeadForAge };

// WHO's limits of a plausible z-score of an indicator.
struct FlagLimits
{
    double low, high;
};
FlagLimits flagLimits(Indicator indicator);
// True when the z-score, rounded as reported, lies beyond a limit (a z-score
// on a limit is plausible); false for NaN.
bool isImplausible(Indicator indicator, double z);

// A z-score to two decimals, halves away from zero on its decimal value
// (1.005 gives 1.01, −1.005 gives −1.01, −0.004 gives 0); NaN stays NaN.
double roundZ(double z);

struct IndicatorResult
{
    enum Status {
        Done,
        NoMeasurement, // a value it needs was not taken, no age for head circumference, an empty table
        Oedema,        // weight-based with oedema: no z-score
        BelowTable,    // the (corrected) length or the age lies below the reference
        AboveTable,    // ... above it
        NoTable,       // no age and no recorded position: neither weight table applies
    };
    Status status = NoMeasurement;
    double z = std::numeric_limits<double>::quiet_NaN();          // as computed
    double reportedZ = std::numeric_limits<double>::quiet_NaN();  // roundZ(z)
    double percentile = std::numeric_limits<double>::quiet_NaN(); // of z
    bool implausible = false;                                     // isImplausible(reportedZ)
    // The category of reportedZ (for weight-for-length/height and head
    // circumference), or why there is no z-score; empty otherwise.
    QString word;
    WeightTable table = WeightTable::Unknown; // weight-for-length/height: the table used
    double comparedValue = std::numeric_limits<double>::quiet_NaN(); // the value set against M, S
};

// Against the day's L, M, S of the age-based tables (the caller picks the day
// from m.ageDays). Length-for-age takes the corrected length and the plain
// formula; weight-for-age the weight and BMI-for-age the weight over the
// corrected length squared, both restricted beyond ±3 and none with oedema.
IndicatorResult lengthForAge(const Measurement &m, const Lms &day);
IndicatorResult weightForAge(const Measurement &m, const Lms &day);
IndicatorResult bmiForAge(const Measurement &m, const Lms &day);

// Weight against the weight-for-length table (0.1 cm rows keyed in mm)
// below 731 days, the weight-for-height one from then on, at the corrected
// length; restricted beyond ±3. Words: "重度消瘦" below −3, "消瘦" below −2,
// "正常", "超重" above +2, "肥胖" above +3, on the reported z-score.
IndicatorResult weightForLength(const Measurement &m, const LmsTable &forLength, const LmsTable &forHeight);

// Head circumference against its table by day; restricted beyond ±3.
// Words: "头围偏小" below −2, "正常", "头围偏大" above +2; an age outside the
// table's days "超出参考范围" (kOutOfRange).
IndicatorResult headForAge(const Measurement &m, const LmsTable &byDay);

// BMI from a weight in kg and a length in cm; NaN when either is missing.
double bmiOf(double weightKg, double lengthCm);

extern const char *const kSevereWasting; // "重度消瘦"
extern const char *const kWasting;       // "消瘦"
extern const char *const kNormal;        // "正常"
extern const char *const kOverweight;    // "超重"
extern const char *const kObese;         // "肥胖"
extern const char *const kSmallHead;     // "头围偏小"
extern const char *const kLargeHead;     // "头围偏大"
extern const char *const kLengthOutside; // "身长超出参考范围": weight-for-length, 45–110 cm
extern const char *const kHeightOutside; // "身高超出参考范围": weight-for-height, 65–120 cm
extern const char *const kOedemaWord;    // "有水肿，不计算Z值"
extern const char *const kNoTableWord;   // "无年龄且未记录测量姿势"

} // namespace Growth
