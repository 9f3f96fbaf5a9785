#pragma once

#include <QDate>
#include <QString>

class Query;

// The assessment of one visit: for length-, weight- and BMI-for-age a
// category word and a deviation against the day's reference lines, and the
// overall word from the latest result of each measure.
namespace Growth {

enum MeasureKind { mkLength = 1, mkWeight = 2, mkBmi = 3 };

// The latest result of each measure, for the whole run (not per window).
extern bool LengthOk;
extern bool WeightOk;
extern bool BmiOk;

// One day's lines of one measure.
struct Band
{
    double sd3neg = 0, sd2neg = 0, sd0 = 0, sd2 = 0, sd3 = 0;
};

struct MeasureResult
{
    QString word;
    double deviation = 0;
    bool ok = false; // counts as normal for the overall word
};

// Strict comparisons: on a ±2 SD line is "正常", on a ±3 SD line the milder word.
MeasureResult classifyValue(MeasureKind kind, double v, const Band &band);
// "##0.0" for length and weight, "##0.00" for BMI.
QString deviationText(MeasureKind kind, double deviation);
// "正常" when all three flags are set, else "异常".
QString overallWord();

// A box text as a number: blanks around it allowed, nothing else.
bool parseMeasure(const QString &text, double *value);

struct ClassifyInput
{
    QString lengthText; // cm, as typed
    QString weightText; // kg, as typed
    QString sex;        // "男" reads the boys' tables, anything else the girls'
    QString babyCode;
    QDate birthday; // invalid when no baby is chosen
    QDate visitDate;
};

struct Classification
{
    enum Status {
        Done,
        NotANumber,    // nothing shown changes; message says which box
        ZeroLength,    // nothing shown changes
        OutOfRange,    // no reference row for the age: word and overall say so
        DatabaseError, // message is the engine's text; bmi is already new
    };
    Status status = Done;
    QString message;
    QString bmi; // weight / (length/100)², "##0.00"
    QString word;
    QString deviation;
    QString overall;
};

// One measure of one visit, reading the day's reference row for the baby's
// sex through q. Sets the flag of the measure (false when the age has no
// reference row).
Classification Classify(Query &q, MeasureKind kind, const ClassifyInput &in);

// The BMI of two box texts; false when either is not a number or the length is 0.
bool bmiOf(const QString &lengthText, const QString &weightText, double *bmi);

extern const char *const kOutOfRange;       // "超出参考范围"
extern const char *const kLengthNotANumber; // "[身长]不是有效的数字！"
extern const char *const kWeightNotANumber; // "[体重]不是有效的数字！"
extern const char *const kLengthZero;       // "[身长]不能为0！"

} // namespace Growth
