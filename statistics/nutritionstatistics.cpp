/*
 * Counts the children seen in a date range by sex and age group, and gives the table as text rows,
 * chart percentages and an .xlsx file. count() reads the visits, reduces them to one per child and
 * passes them to add(), which scores each against the reference lines and raises counters in
 * m_result. Percentages and intervals are not stored: Cell works them out from the counters when
 * rows() or groupPercents() asks. The output methods only read m_result, so they show the last
 * count that succeeded.
 */
#include "statistics/nutritionstatistics.h"

#include "assessment/referencelines.h"
#include "assessment/whoindicators.h"
#include "core/numfmt.h"
#include "db/sqlstatement.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace NutritionStatistics {

namespace {
// Stands for a share without a denominator. rows() tests for it with isnan and prints a dash.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// WHO's days to a month.
constexpr double kDaysPerMonth = 30.4375;
// The z of a two-sided 95 % interval.
constexpr double kZ95 = 1.959964;
// The first month of each group, and the month no group takes.
constexpr int kGroupStart[kGroups + 1] = {0, 6, 12, 24, 36, 48, 60};
} // namespace

int completedMonths(int ageDays)
{
    // 182 days are 5.98 months and give 5; 183 days are 6.01 and give 6. Below zero floor differs
    // from a plain cast: -1 day gives -1, not 0.
    return int(std::floor(ageDays / kDaysPerMonth));
}

int ageGroup(int ageDays)
{
    if (ageDays < 0)
        return -1;
    const int months = completedMonths(ageDays);
    // The first group whose end lies above the age wins, which relies on kGroupStart ascending.
    // 400 days are 13 months: not below 6 or 12, but below 24, so group 2. 1826 days are 59 months
    // and still fall in group 5; 1827 days are 60 and fall through to -1.
    for (int g = 0; g < kGroups; ++g)
        if (months < kGroupStart[g + 1])
            return g;
    return -1;
}

QString groupCaption(int group)
{
    if (group < 0 || group >= kGroups)
        return QStringLiteral("小计");
    // The last month is the one before the next group starts, so group 2 reads 12–23. The extra
    // entry at the end of kGroupStart makes this work for the last group too.
    return QStringLiteral("%1–%2月").arg(kGroupStart[group]).arg(kGroupStart[group + 1] - 1);
}

QString sexCaption(int sex)
{
    // Indexed directly by the enum value: the order must follow Sex, and callers pass 0 to 2 only.
    static const char *const captions[] = {"男", "女", "合计"};
    return QString::fromUtf8(captions[sex]);
}

QString measureCaption(int measure)
{
    // Same order as the Measure enum, which also fixes the order of the table's columns.
    static const char *const captions[] = {"低体重", "生长迟缓", "消瘦", "超重", "肥胖"};
    return QString::fromUtf8(captions[measure]);
}

Score scoreOf(int measure)
{
    switch (measure) {
    case Underweight:
        return WeightForAge;
    case Stunting:
        return LengthForAge;
    // Wasting, Overweight and Obesity share one score and therefore one denominator.
    default:
        return WeightForLength;
    }
}

QString scoreCaption(int score)
{
    static const char *const captions[] = {"体重/年龄", "身长(身高)/年龄", "体重/身长(身高)"};
    return QString::fromUtf8(captions[score]);
}

// Takes 0 <= k <= n. For 2 of 20, p is 0.1, d is 1.1921, centre is 0.1645 and half is 0.1366,
// which gives 0.0279 to 0.3010. The interval is not symmetric about p; it leans towards one half,
// the more so the smaller n is.
Interval wilson(int k, int n)
{
    if (n <= 0)
        return {kNaN, kNaN};
    const double p = double(k) / n;
    const double z2 = kZ95 * kZ95;
    const double d = 1 + z2 / n;
    const double centre = (p + z2 / (2.0 * n)) / d;
    // The leading 4.0 makes the whole product a double, so n * n cannot overflow an int.
    const double half = kZ95 / d * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n));
    // At 0 and n the formula gives the bound itself, up to rounding.
    return {k == 0 ? 0.0 : centre - half, k == n ? 1.0 : centre + half};
}

double Cell::percent(int measure) const
{
    // The denominator is the usable scores, not the children examined: 3 cases among 150 usable
    // give 2.0 even if 160 were examined.
    const int n = usable[scoreOf(measure)];
    return n > 0 ? 100.0 * cases[measure] / n : kNaN;
}

Interval Cell::interval(int measure) const
{
    return wilson(cases[measure], usable[scoreOf(measure)]);
}

} // namespace NutritionStatistics

using namespace NutritionStatistics;

// Both references are kept for later counts, so the connection and the reference lines must
// outlive this object.
NutritionStatisticsLogic::NutritionStatisticsLogic(Connection &c, ReferenceLines &lines)
    : m_conn(c), m_lines(lines)
{
}

QDate NutritionStatisticsLogic::defaultFrom(const QDate &today)
{
    return QDate(today.year(), today.month(), 1);
}

QString NutritionStatisticsLogic::title()
{
    return QStringLiteral("营养评价统计");
}

// Checks the range, reads all visits, and only then touches m_result. Each failure returns with
// m_result and m_has as they were before the call.
bool NutritionStatisticsLogic::count(Outcome &out, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from) {
        out.warning(QStringLiteral("结束日期不能早于开始日期！"));
        return false;
    }
    // Each child's visits on its last day in the range; of two on one day
    // the later age counts (below). Grouping by the code follows the index
    // on (BBCode, Bday), and only those visits are read back. Dates are
    // stored as "yyyy-MM-dd hh:mm:ss", so the range is a text range.
    SqlStatement q(m_conn, QStringLiteral("select c.BBCode,c.Bday,c.Length,c.Weight,c.Position,b.Gender from "
                                          "(select BBCode,max(VistDate) as LastDate from CpFx "
                                          "where VistDate>=:from and VistDate<:to group by BBCode) m "
                                          "join CpFx c on c.BBCode=m.BBCode and c.VistDate=m.LastDate "
                                          "left join BBInfor b on b.BBCode=m.BBCode"));
    q.bind(QStringLiteral("from"), from.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    // The upper bound is midnight after the last day and is excluded, so a visit at 23:59:59 on
    // that day still counts. Comparing as text works because the fields are zero-padded and run
    // from year down to second.
    q.bind(QStringLiteral("to"), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    if (!q.exec()) {
        out.error(q.error());
        return false;
    }
    // Read to the end before any other statement runs: the reference lines
    // may be read on first use, and the PostgreSQL driver would drop the rest
    // of a result still being read.
    QVector<Visit> visits;
    QHash<QString, qsizetype> byCode; // codes compare without letter case, as in the database
    QSqlQuery &rows = q.query();
    while (rows.next()) {
        Visit v;
        const QVariant day = rows.value(1);
        // A null age would also read as 0 from toInt(), and 0 is a real age on the day of birth.
        // The flag keeps the two apart.
        v.hasAge = !day.isNull();
        v.ageDays = day.toInt();
        // A null length or weight reads as 0, which add() takes as not measured.
        v.lengthCm = rows.value(2).toDouble();
        v.weightKg = rows.value(3).toDouble();
        v.position = rows.value(4).toString();
        v.sex = rows.value(5).toString();
        const QString code = rows.value(0).toString().toCaseFolded();
        const auto seen = byCode.constFind(code);
        if (seen == byCode.cend()) {
            // The size before the append is the index v is about to get, so the insert must come
            // first.
            byCode.insert(code, visits.size());
            visits << v;
        } else if (Visit &other = visits[*seen]; v.hasAge && (!other.hasAge || v.ageDays > other.ageDays)) {
            // An age beats no age and a later age beats an earlier one. On equal ages the row read
            // first stays.
            other = v;
        }
    }
    // next() returns false both at the end and on an error. Without this test a result cut short
    // would be counted as if it were whole.
    if (rows.lastError().isValid()) {
        out.error(rows.lastError().text());
        return false;
    }
    // add() raises the counters in place, so a failure partway through would leave a mixed result.
    // The copy puts the earlier one back.
    const Result before = m_result;
    m_result = Result();
    m_result.from = from;
    m_result.to = to;
    QString error;
    for (const Visit &v : visits)
        if (!add(v, &error)) {
            m_result = before;
            out.error(error);
            return false;
        }
    m_has = true;
    return true;
}

// True also for a child left out of the table; false only when the reference lines could not be
// read. The tests run in a fixed order and the first that applies decides, so a child with neither
// sex nor age goes to noSex alone. After a full count, children therefore equals noSex + noAge +
// older + counted().
bool NutritionStatisticsLogic::add(const Visit &v, QString *error)
{
    ++m_result.children;
    Sex sex;
    if (v.sex == QStringLiteral("男"))
        sex = Boys;
    else if (v.sex == QStringLiteral("女"))
        sex = Girls;
    else {
        ++m_result.noSex;
        return true;
    }
    if (!v.hasAge || v.ageDays < 0) {
        ++m_result.noAge;
        return true;
    }
    const int group = ageGroup(v.ageDays);
    if (group < 0) {
        ++m_result.older;
        return true;
    }

    Growth::Measurement m;
    m.ageDays = v.ageDays;
    // Values of 0 are not copied, so an unmeasured length or weight leaves the field at its
    // default instead of posing as a measurement.
    if (v.lengthCm > 0)
        m.lengthCm = v.lengthCm;
    if (v.weightKg > 0)
        m.weightKg = v.weightKg;
    if (v.position == QStringLiteral("卧位"))
        m.position = Growth::Position::Lying;
    else if (v.position == QStringLiteral("立位"))
        m.position = Growth::Position::Standing;

    const ReferenceQuery::Sex refSex = sex == Boys ? ReferenceQuery::Sex::Boys : ReferenceQuery::Sex::Girls;
    Growth::ReferenceRow row;
    bool found = false;
    // A failed read and a missing row are different things: the first ends the whole count, the
    // second leaves found false and the two for-age results at their defaults, while
    // weight-for-length is still tried.
    if (!m_lines.row(refSex, v.ageDays, &row, &found, error))
        return false;
    const Growth::LmsTable *forLength = nullptr, *forHeight = nullptr;
    if (!m_lines.table(refSex, ReferenceLines::Table::WeightForLength, &forLength, error) ||
        !m_lines.table(refSex, ReferenceLines::Table::WeightForHeight, &forHeight, error))
        return false;

    Growth::IndicatorResult scores[kScores];
    if (found) {
        scores[WeightForAge] = Growth::weightForAge(m, row.weightLms);
        scores[LengthForAge] = Growth::lengthForAge(m, row.lengthLms);
    }
    // Both tables go in together with the measurement; no choice between lying and standing is
    // made here.
    scores[WeightForLength] = Growth::weightForLength(m, *forLength, *forHeight);

    // The cells the child counts in: its own and the totals over it.
    Cell *cells[] = {&m_result.cells[sex][group], &m_result.cells[sex][kAllAges],
                     &m_result.cells[BothSexes][group], &m_result.cells[BothSexes][kAllAges]};
    // A girl of 13 months raises four cells: girls 12–23, girls in total, both sexes 12–23 and
    // both sexes in total. This happens before the scores are looked at, so examined includes
    // children without a usable score.
    for (Cell *c : cells)
        ++c->examined;
    for (int s = 0; s < kScores; ++s) {
        const Growth::IndicatorResult &r = scores[s];
        // A score that was not worked out raises neither usable nor flagged, so for each score
        // examined minus those two is the number of children without it.
        if (r.status != Growth::IndicatorResult::Done)
            continue;
        if (r.implausible) {
            for (Cell *c : cells)
                ++c->flagged[s];
            // A flagged score enters no denominator and no case count. The child's other scores
            // are still counted.
            continue;
        }
        // The comparisons are strict and use the rounded value: -2.01 is a case and -2.00 is not,
        // even if the unrounded score was -2.004.
        const double z = r.reportedZ;
        bool hit[kMeasures] = {};
        if (s == WeightForAge)
            hit[Underweight] = z < -2;
        else if (s == LengthForAge)
            hit[Stunting] = z < -2;
        else {
            hit[Wasting] = z < -2;
            // A z of 3.2 sets both this and Obesity, so the two percentages must not be added
            // together.
            hit[Overweight] = z > 2;
            hit[Obesity] = z > 3;
        }
        for (Cell *c : cells) {
            ++c->usable[s];
            // hit is cleared for each score, so a measure can only rise in the pass of the score
            // it belongs to.
            for (int k = 0; k < kMeasures; ++k)
                c->cases[k] += hit[k];
        }
    }
    return true;
}

// One entry per column, 3 + 5 × 3 + 3 = 21 in all. Neighbouring columns with equal text are drawn
// under one merged heading; an empty entry marks a column that stands alone.
QStringList NutritionStatisticsLogic::columnGroups()
{
    QStringList g{QString(), QString(), QString()};
    for (int k = 0; k < kMeasures; ++k)
        g << measureCaption(k) << measureCaption(k) << measureCaption(k);
    for (int s = 0; s < kScores; ++s)
        g << QStringLiteral("异常值（未计入）");
    return g;
}

// Must keep the length and order of columnGroups() and of the cells in rows(), because the writers
// index all three with the same column number.
QStringList NutritionStatisticsLogic::columnHeadings()
{
    QStringList h{QStringLiteral("性别"), QStringLiteral("月龄"), QStringLiteral("检查人数")};
    for (int k = 0; k < kMeasures; ++k)
        h << QStringLiteral("人数") << QStringLiteral("百分比(%)") << QStringLiteral("95%置信区间(%)");
    for (int s = 0; s < kScores; ++s)
        h << scoreCaption(s);
    return h;
}

QVector<QStringList> NutritionStatisticsLogic::rows() const
{
    QVector<QStringList> out;
    for (int sex = 0; sex < kSexes; ++sex) {
        // Runs up to and including kGroups, which is kAllAges, so each sex ends with its total: 3
        // × 7 = 21 rows.
        for (int g = 0; g <= kGroups; ++g) {
            const Cell &c = m_result.cells[sex][g];
            QStringList r{sexCaption(sex),
                          g == kAllAges && sex == BothSexes ? QStringLiteral("合计") : groupCaption(g),
                          QString::number(c.examined)};
            for (int k = 0; k < kMeasures; ++k) {
                r << QString::number(c.cases[k]);
                const double p = c.percent(k);
                if (std::isnan(p)) {
                    // Two dashes, one for each column left, keep the following cells under their
                    // own headings.
                    r << QStringLiteral("—") << QStringLiteral("—");
                    continue;
                }
                const Interval i = c.interval(k);
                // The interval comes as fractions and is scaled here: 2 cases of 20 print as 10.00
                // and 2.79–30.10.
                r << NumFmt::fixed(p, 2)
                  << NumFmt::fixed(100 * i.low, 2) + QStringLiteral("–") + NumFmt::fixed(100 * i.high, 2);
            }
            for (int s = 0; s < kScores; ++s)
                r << QString::number(c.flagged[s]);
            out << r;
        }
    }
    return out;
}

QString NutritionStatisticsLogic::summary() const
{
    const Result &r = m_result;
    const QString range =
        QStringLiteral("统计范围：%1 至 %2")
            .arg(r.from.toString(QStringLiteral("yyyy-MM-dd")), r.to.toString(QStringLiteral("yyyy-MM-dd")));
    // arg() applies to this literal before the +, so its placeholders start again at %1, apart
    // from those of the range.
    return range + QStringLiteral("，检查儿童 %1 人（每人取范围内最后一次检查），计入 %2 人；"
                                  "未计入：满60月龄 %3 人，无月龄 %4 人，性别不明 %5 人。"
                                  "百分比以该指标有效人数为分母，超重含肥胖。")
                       .arg(r.children)
                       .arg(r.counted())
                       .arg(r.older)
                       .arg(r.noAge)
                       .arg(r.noSex);
}

QVector<double> NutritionStatisticsLogic::groupPercents(int measure) const
{
    QVector<double> p;
    // Groups without a usable score stay in the list as NaN, so the position in it is always the
    // group number.
    for (int g = 0; g < kGroups; ++g)
        p << m_result.cells[BothSexes][g].percent(measure);
    return p;
}

// The order is reserve a name, write, close, set permissions, rename. Each failure after the name
// is reserved also removes the temporary file.
bool NutritionStatisticsLogic::writeSpreadsheet(const QString &path, QString *error) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A name reserved beside the destination, so the rename stays on one disk.
    QString temp;
    {
        QTemporaryFile reserve(QFileInfo(path).absolutePath() + QStringLiteral("/.营养评价统计-XXXXXX.tmp"));
        // The file has to survive the end of this block: leaving it closes the handle but keeps
        // the name taken, and the library then opens the file by that name.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return fail(reserve.errorString());
        temp = reserve.fileName();
    }
    lxw_workbook *wb = workbook_new(QFile::encodeName(temp).constData());
    if (!wb) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot create %1").arg(temp));
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    lxw_format *cell = workbook_add_format(wb);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_align(cell, LXW_ALIGN_CENTER);
    format_set_align(cell, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(cell);
    lxw_format *percent = workbook_add_format(wb);
    format_set_border(percent, LXW_BORDER_THIN);
    format_set_align(percent, LXW_ALIGN_CENTER);
    format_set_num_format(percent, "0.00");

    const QStringList groups = columnGroups();
    const QStringList headings = columnHeadings();
    const int columns = int(headings.size());
    worksheet_set_column(ws, 0, 1, 9, nullptr);
    worksheet_set_column(ws, 2, lxw_col_t(columns - 1), 11, nullptr);
    worksheet_write_string(ws, 0, 0, title().toUtf8().constData(), titleFormat);
    worksheet_write_string(ws, 1, 0, summary().toUtf8().constData(), nullptr);
    // Two heading rows: the measure (or the flagged counts) merged over its
    // columns, the column's own heading under it; the first three columns
    // take both rows.
    const lxw_row_t top = 3;
    // Takes one run of equal captions per turn. At column 3 end moves on to 5, the caption is
    // merged over 3 to 5, and the next turn starts at 6.
    for (int c = 0; c < columns;) {
        int end = c;
        // The test for an empty caption keeps the first three columns from being merged into one,
        // as their captions are equal too.
        while (end + 1 < columns && !groups.at(c).isEmpty() && groups.at(end + 1) == groups.at(c))
            ++end;
        if (groups.at(c).isEmpty())
            worksheet_merge_range(ws, top, lxw_col_t(c), top + 1, lxw_col_t(c),
                                  headings.at(c).toUtf8().constData(), cell);
        else {
            worksheet_merge_range(ws, top, lxw_col_t(c), top, lxw_col_t(end),
                                  groups.at(c).toUtf8().constData(), cell);
            for (int i = c; i <= end; ++i)
                worksheet_write_string(ws, top + 1, lxw_col_t(i), headings.at(i).toUtf8().constData(), cell);
        }
        c = end + 1;
    }
    // Rows count from 0: the headings fill rows 3 and 4, so the data starts at row 5.
    lxw_row_t r = top + 2;
    for (const QStringList &row : rows()) {
        for (int c = 0; c < columns; ++c) {
            const QString &text = row.at(c);
            bool number = false;
            // Sex and age group are always text. Other cells become real numbers where they
            // convert, so a spreadsheet can calculate with them; dashes and intervals do not
            // convert and stay text.
            const double v = c >= 2 ? text.toDouble(&number) : 0;
            // The percentages keep their two decimals.
            const bool isPercent = c >= 3 && c < 3 + 3 * kMeasures && (c - 3) % 3 == 1;
            // With five measures the percentage columns are 4, 7, 10, 13 and 16.
            if (number)
                worksheet_write_number(ws, r, lxw_col_t(c), v, isPercent ? percent : cell);
            else
                worksheet_write_string(ws, r, lxw_col_t(c), text.toUtf8().constData(), cell);
        }
        ++r;
    }
    // libxlsxwriter assembles the file here and frees the workbook, so wb, ws and the formats must
    // not be used after this call.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(temp);
        return fail(QString::fromUtf8(lxw_strerror(err)));
    }
    // The reserved name was private to this user; the file is an ordinary one.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // rename(2) replaces an earlier file of that name in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}
