#pragma once

#include <QString>
#include <QStringList>

// The views of the chart window and the six ways its age axis is labelled.
// WeightForLength draws weight against the (corrected) length instead of the
// age: weight-for-length below 731 days, weight-for-height from then on.
enum class CurveKind { Length, Weight, Bmi, Overall, WeightForLength, Head };

enum class AxisMode {
    TwoYears,     // 24 month lines over the first two years
    FiveYears,    // 10 half-year lines
    OneYear,      // 12 month lines over year N
    Days,         // the engine's own day labels
    CustomMonths, // month lines at multiples of 30 days
    CustomYears,  // year lines at multiples of 365 days
};

namespace CurveKinds {
// The caption of the kind's button in the chart window.
QString buttonCaption(CurveKind kind);
// The titles of series 0 to 5 of a single measure (every kind but Overall).
QStringList seriesTitles(CurveKind measure);
QString chartTitle(CurveKind measure);   // "身长--年龄", ...
QString axisCaption(CurveKind measure);  // "身长(cm)", ...
QString markerColumn(CurveKind measure); // "Length", "Weight", "BMI", "HeadCirc"; none for WeightForLength
// The unit of the measure's values, for tool tips: "cm", "kg", "kg/㎡".
QString unit(CurveKind measure);
// Weight against length: the title names the table and the position its
// lengths are in; the horizontal axis's caption.
QString weightForLengthTitle(bool forHeight); // "体重-身长（0–2岁，卧位）", "体重-身高（2–5岁，立位）"
QString lengthAxisCaption(bool forHeight); // "身长(cm)", "身高(cm)"
} // namespace CurveKinds
