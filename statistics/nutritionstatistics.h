#pragma once

#include "app/outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;
class ReferenceLines;

// The clinic's nutrition statistics ("营养评价统计") for a range of visit
// dates: every child seen in the range counts once, with the last visit in
// the range, by sex and by age group at that visit. Against WHO's standards
// at the reported (two-decimal) z-score: 低体重 weight-for-age below −2,
// 生长迟缓 length/height-for-age below −2, 消瘦 weight-for-length/height
// below −2, 超重 above +2 (肥胖 included) and 肥胖 above +3. A z-score WHO
// flags as implausible is left out of its indicator and counted apart; a
// value not measured (or a length outside the weight-for-length/height
// table) is left out of the indicators that need it. Each percentage is of
// the children with a usable z-score for that indicator, with Wilson's 95 %
// interval.
namespace NutritionStatistics {

// Age groups in completed months (age in days / 30.4375, floored): 0–5,
// 6–11, 12–23, 24–35, 36–47, 48–59.
constexpr int kGroups = 6;
// The row of a sex's total, after the groups.
constexpr int kAllAges = kGroups;
// -1 for a negative age or one of 60 months or more.
int ageGroup(int ageDays);
int completedMonths(int ageDays);
QString groupCaption(int group); // "0–5月" ... "48–59月", "小计" for kAllAges

enum Sex { Boys, Girls, BothSexes, kSexes };
QString sexCaption(int sex); // "男", "女", "合计"

enum Measure { Underweight, Stunting, Wasting, Overweight, Obesity, kMeasures };
QString measureCaption(int measure); // "低体重" ...

// The three z-scores behind the measures, whose flagged values are counted.
enum Score { WeightForAge, LengthForAge, WeightForLength, kScores };
Score scoreOf(int measure);
QString scoreCaption(int score); // "体重/年龄" ...

// Wilson's score interval of k out of n at 95 % (z = 1.959964), as fractions;
// none (NaN) when n is 0.
struct Interval
{
    double low = 0, high = 0;
};
Interval wilson(int k, int n);

struct Cell
{
    int examined = 0;          // children of the cell
    int cases[kMeasures] = {}; // below −2 / above +2 / above +3
    int usable[kScores] = {};  // with a z-score that is not flagged
    int flagged[kScores] = {}; // with a flagged z-score

    // Of usable; NaN when none.
    double percent(int measure) const;
    Interval interval(int measure) const;
};

struct Result
{
    QDate from, to;
    int children = 0; // seen in the range, counted or not
    int older = 0;    // 60 months or more at their last visit
    int noAge = 0;    // last visit without an age in days, or before the birthday
    int noSex = 0;    // neither 男 nor 女 registered (or no register row)
    Cell cells[kSexes][kGroups + 1];

    int counted() const { return cells[BothSexes][kAllAges].examined; }
};

// One child's last visit in the range, as the statement reads it.
struct Visit
{
    QString sex;         // BBInfor.Gender
    bool hasAge = false; // CpFx.Bday
    int ageDays = 0;
    double lengthCm = 0, weightKg = 0; // 0 when not measured
    QString position;                  // '卧位', '立位' or empty
};

} // namespace NutritionStatistics

// The window's logic: counts a range and gives the table as text, the same
// for the window, the spreadsheet and the PDF.
class NutritionStatisticsLogic
{
public:
    NutritionStatisticsLogic(Connection &c, ReferenceLines &lines);

    // "统计": the first of this month to today, as the window opens.
    static QDate defaultFrom(const QDate &today);

    // Counts the children seen from `from` to `to` (whole days). A range
    // that ends before it begins is refused with a warning; a database error
    // is said in out. False when nothing was counted (the last result stays).
    bool count(Outcome &out, const QDate &from, const QDate &to);
    bool hasResult() const { return m_has; }
    const NutritionStatistics::Result &result() const { return m_result; }

    // The table as shown: headings in two rows (the measure over its three
    // columns), and one row per sex and age group. Cells with no children
    // read "—" for the percentage and the interval.
    static QStringList columnGroups();   // per column: the measure it belongs to, or ""
    static QStringList columnHeadings(); // "性别", "月龄", "检查人数", "人数", "百分比(%)", ...
    QVector<QStringList> rows() const;
    // "统计范围：…" with the children counted and left out.
    QString summary() const;
    static QString title(); // "营养评价统计"

    // Percentages by age group (both sexes), per measure, for the chart; NaN
    // where a group has no usable z-score.
    QVector<double> groupPercents(int measure) const;

    // Writes the table to an .xlsx file: a temporary file beside `path`
    // renamed over it once complete, so a failure leaves no half-written
    // file and an earlier file of that name as it was. False with the
    // reason in *error.
    bool writeSpreadsheet(const QString &path, QString *error) const;

private:
    // Counts one child's last visit into the result; false on a database
    // error reading the reference lines.
    bool add(const NutritionStatistics::Visit &v, QString *error);

    Connection &m_conn;
    ReferenceLines &m_lines;
    NutritionStatistics::Result m_result;
    bool m_has = false;
};
