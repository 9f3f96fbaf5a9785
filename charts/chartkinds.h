#pragma once

#include <QString>
#include <QStringList>

// The four views of the chart window and the six ways its age axis is
// labelled.
enum class CurveKind { Length, Weight, Bmi, Overall };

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
// The titles of series 0 to 5 of a single measure (Length, Weight, Bmi).
QStringList seriesTitles(CurveKind measure);
QString chartTitle(CurveKind measure);   // "身长--年龄", ...
QString axisCaption(CurveKind measure);  // "身长(cm)", ...
QString markerColumn(CurveKind measure); // "Length", "Weight", "BMI"
// The unit of the measure's values, for tool tips: "cm", "kg", "kg/㎡".
QString unit(CurveKind measure);
} // namespace CurveKinds
