#pragma once

#include <QMap>
#include <QString>

// The hint that tells the operator when the chosen range starts or ends at an
// age without a measurement.
namespace RangeHint {

// The baby's visits: age in days -> stored length (0 for none; a visit
// whose length is NULL or 0 is a visit without valid data).
using Visits = QMap<int, double>;

// The hint for the range first..last, or an empty text when none applies.
QString hintFor(int first, int last, const Visits &visits);
// What the hint panel shows: two spaces, then the hint.
QString panelText(const QString &hint);
// The hint panel's top edge: beside the main chart, or in the overall view.
int panelTop(bool mainChartVisible);

extern const char *const kBothEnds;
extern const char *const kStart;
extern const char *const kEnd;
extern const char *const kStartAtEndOfData;

} // namespace RangeHint
