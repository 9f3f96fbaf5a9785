/*
 * Picks the hint for a chosen range by comparing its ends with the first and last day that have a
 * length. Visits with length 0 don't widen that span, yet they still count as visits in the later
 * conditions.
 */
#include "charts/rangehint.h"

namespace RangeHint {

const char *const kBothEnds =
    "提示: 您在起点和终点处尚未输入有效数据，如您需要看到更完整的曲线，请输入相应的数据或"
    "改变区间的选择范围";
const char *const kStart =
    "提示: 您在起点处尚未输入有效数据，如您需要看到更完整的曲线，请输入相应的数据或改变区间的选择范围";
const char *const kEnd =
    "提示: 您在终点处尚未输入有效数据，如您需要看到更完整的曲线，请输入相应的数据或改变区间的选择范围";
const char *const kStartAtEndOfData =
    "提示: 您所选范围的起点刚好是有效时间段的终点，如您需要看到完整的曲线，请改变区间的选择范围";

QString hintFor(int first, int last, const Visits &visits)
{
    // lo and hi: the first and last day with a length; 0 and 0 without one.
    int lo = 0, hi = 0;
    // Without this flag lo would stay 0, as no positive day is below it.
    bool any = false;
    for (auto it = visits.constBegin(); it != visits.constEnd(); ++it) {
        if (it.value() == 0)
            continue;
        if (!any || it.key() < lo)
            lo = it.key();
        if (!any || it.key() > hi)
            hi = it.key();
        any = true;
    }
    // With no length at all, lo and hi are 0: a range from day 0 ends here, while 30..60 goes on
    // and gets kStart.
    if (first <= lo && hi <= last)
        return QString(); // every measured length lies inside the range

    auto hasVisit = [&visits](int d) { return visits.contains(d); };
    auto hasData = [&visits](int d) { return visits.value(d, 0) != 0; };
    // The last condition that holds wins.
    const char *hint = nullptr;
    // Lengths on days 10 and 100 only, with the range 30..60, give kBothEnds.
    if (first > lo && hi > last && !hasData(first) && !hasData(last))
        hint = kBothEnds;
    if (first > lo && !hasData(first) && (hasVisit(last) || hi < last))
        hint = kStart;
    if (hi > last && !hasData(last) && (hasVisit(first) || first < lo))
        hint = kEnd;
    // With the same lengths, 100..200 gets this hint.
    if (first == hi)
        hint = kStartAtEndOfData;
    return hint ? QString::fromUtf8(hint) : QString();
}

QString panelText(const QString &hint)
{
    return QStringLiteral("  ") + hint;
}

int panelTop(bool mainChartVisible)
{
    return mainChartVisible ? 176 : 126;
}

} // namespace RangeHint
