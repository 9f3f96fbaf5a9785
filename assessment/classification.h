#pragma once

#include "app/session.h"
#include "assessment/referencelines.h"
#include "assessment/whoindicators.h"

#include <QDate>
#include <QString>

#include <limits>

// The assessment of one visit: for length-, weight- and BMI-for-age a
// category word and a deviation against the day's reference lines, and the
// overall word from the latest result of each measure.
namespace Growth {

enum MeasureKind { mkLength = 1, mkWeight = 2, mkBmi = 3 };

// What a result word says, for the windows to show it by.
enum class ResultState {
    None,       // nothing shown
    Normal,     // counts as normal ("正常", and tall for length)
    NotNormal,  // every other category, and the overall "异常"
    OutOfRange, // the age has no reference lines
};

struct MeasureResult
{
    QString word;
    double deviation = 0;
    bool ok = false; // counts as normal for the overall word
};

// Strict comparisons: on a ±2 SD line is "正常", on a ±3 SD line the milder word.
MeasureResult classifyValue(MeasureKind kind, double v, const Band &band);
// The word alone, as UTF-8 (for writing many of them to a file).
const char *classifyWord(MeasureKind kind, double v, const Band &band);
// "##0.0" for length and weight, "##0.00" for BMI.
QString deviationText(MeasureKind kind, double deviation);
// "正常" when all three flags are set, else "异常".
QString overallWord(const MeasureFlags &flags);

// A box text as a number: blanks around it allowed, nothing else.
bool parseMeasure(const QString &text, double *value);

struct ClassifyInput
{
    QString lengthText; // cm, as typed
    QString weightText; // kg, as typed
    QString sex;        // "男" reads the boys' tables, anything else the girls'
    QDate birthday;     // invalid when no baby is chosen
    QDate visitDate;
    // How the length was measured: standing before 731 days or lying from
    // then on, the length is corrected by 0.7 cm before it (and the BMI from
    // it) is set against the lines.
    Position position = Position::NotRecorded;
};

struct Classification
{
    enum Status {
        Done,
        NotANumber,    // nothing shown changes; message says which box
        ZeroLength,    // nothing shown changes
        OutOfRange,    // no reference lines for the age: word and overall say so
        DatabaseError, // message is the engine's text; bmi is already new
    };
    Status status = Done;
    QString message;
    QString bmi; // bmiText of the boxes
    QString word;
    QString deviation;
    QString overall;
    ResultState state = ResultState::None;        // of word
    ResultState overallState = ResultState::None; // of overall
    // The place in the reference population, from the same day's L, M, S
    // (for BMI from the unrounded weight / length², the word and deviation
    // from the BMI shown): NaN, and both texts empty, without one.
    double z = std::numeric_limits<double>::quiet_NaN();
    QString zText;                          // "+1.70", "−0.58"
    QString percentileText;                 // "22.0", "<0.1", ">99.9"
    ResultState zState = ResultState::None; // the word's state beyond ±3, else None
};

// One measure of one visit against the day's lines for the baby's sex. Sets
// the measure's flag (false when the age has no lines).
Classification Classify(ReferenceLines &lines, MeasureFlags &flags, MeasureKind kind,
                        const ClassifyInput &in);

// The z-score of a value of a measure against the day's L, M, S: the plain
// formula for length, the restricted one beyond ±3 for weight and BMI.
double measureZScore(MeasureKind kind, double value, const Lms &lms);

// A text the operator is still typing into a number: a beginning of one that
// is not a number yet (".", "-", "-.", "1e"). Its check waits until the
// typing is done.
bool isNumberBeginning(const QString &text);

// The BMI of two box texts; false when either is not a number or the length is 0.
bool bmiOf(const QString &lengthText, const QString &weightText, double *bmi);
// The BMI as the assessment shows it, wherever it is shown: weight /
// (length/100)² of the two box texts, "##0.00" (never the stored "##0.000"
// BMI rounded a second time); empty as bmiOf gives none.
QString bmiText(const QString &lengthText, const QString &weightText);

extern const char *const kOutOfRange;       // "超出参考范围"
extern const char *const kLengthNotANumber; // "[身长]不是有效的数字！"
extern const char *const kWeightNotANumber; // "[体重]不是有效的数字！"
extern const char *const kLengthZero;       // "[身长]不能为0！"

} // namespace Growth
