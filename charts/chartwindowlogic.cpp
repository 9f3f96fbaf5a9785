/*
 * Holds the state behind the growth curves and turns each choice of curve kind, age node or custom
 * range into opened rows. showCurveKind() must come before any range is applied on an age axis,
 * because it sets the query texts to which open() appends the range's pieces. Ranges run through
 * applyRange(), which settles axis mode and hint and then opens the rows; weight-for-length fills
 * its own point lists instead. content(), ageGrid(), markers() and the tips are const and answer
 * from the state those commands left behind. Commands report trouble through Outcome, and
 * changed() and progressChanged() announce new state.
 */
#include "charts/chartwindowlogic.h"

#include "assessment/age.h"
#include "assessment/classification.h"
#include "assessment/referencequery.h"
#include "assessment/visitrecords.h"
#include "assessment/zscore.h"
#include "core/clock.h"
#include "core/numfmt.h"
#include "db/sqlstatement.h"

#include <cmath>

using namespace ReferenceQuery;

namespace {
// UTF-8 text, so it goes through QString::fromUtf8(). Both row-opening methods put it up and
// withdraw it again on success, while fail() withdraws it on an error.
const char *const kProgress = "正在生成曲线,请稍等...";

struct Columns
{
    const char *lines[5]; // series 0 to 4: +3, +2, median, -2, -3 SD
    const char *measured; // series 5
};

// The tables are function statics, so the returned reference stays valid. The main chart reads the
// same names for every single age curve, so each of those queries must deliver its lines as SD3 to
// SD3neg and its measurements as Bvalue. The three overall charts share one set of rows and
// therefore need names of their own.
const Columns &columnsOf(ChartId chart)
{
    static const Columns main{{"SD3", "SD2", "SD0", "SD2neg", "SD3neg"}, "Bvalue"};
    static const Columns length{{"sd3len", "sd2len", "sd0len", "sd2neglen", "sd3neglen"}, "length"};
    static const Columns weight{{"sd3wei", "sd2wei", "sd0wei", "sd2negwei", "sd3negwei"}, "weight"};
    static const Columns bmi{{"sd3bmi", "sd2bmi", "sd0bmi", "sd2negbmi", "sd3negbmi"}, "BMI"};
    switch (chart) {
    case ChartId::Length:
        return length;
    case ChartId::Weight:
        return weight;
    case ChartId::Bmi:
        return bmi;
    case ChartId::Main:
        break;
    }
    return main;
}

// Head and weight-for-length have no variant here. showCurveKind() branches off for both before it
// calls this, so from there only the overall view reaches the last return.
Variant variantOf(CurveKind kind)
{
    switch (kind) {
    case CurveKind::Length:
        return Variant::Length;
    case CurveKind::Weight:
        return Variant::Weight;
    case CurveKind::Bmi:
        return Variant::Bmi;
    case CurveKind::Overall:
    case CurveKind::WeightForLength:
    case CurveKind::Head:
        break;
    }
    return Variant::Overall;
}

// Whatever is neither weight nor BMI counts as length. pointTip() has already returned for head
// and weight-for-length when it calls this.
Growth::MeasureKind measureKindOf(CurveKind measure)
{
    return measure == CurveKind::Weight ? Growth::mkWeight
           : measure == CurveKind::Bmi  ? Growth::mkBmi
                                        : Growth::mkLength;
}

// A value the assessment window handed over against the stored one: the
// same when it is that value, or that value as loading the visit puts it
// into its box (two decimals). Not measured (0) is no text.
bool showsStored(const QString &shown, double stored)
{
    if (stored <= 0)
        return shown.isEmpty();
    return shown == NumFmt::general(stored) || shown == NumFmt::general(NumFmt::fixed(stored, 2).toDouble());
}
} // namespace

const char *const ChartWindowLogic::kNoStoredVisit = "访问日期 %1 没有保存的测评记录，请先保存后再打印报表。";
const char *const ChartWindowLogic::kVisitNotSaved =
    "访问日期 %1 的测评数据已修改，还没有保存，请先保存后再打印报表。";

// Nothing is selected here: windowOpened() picks the first view, and showCurveKind() sets the
// query texts and opens the rows.
ChartWindowLogic::ChartWindowLogic(Connection &c, const CurrentBabyRecord &baby,
                                   const ChartSnapshot &snapshot, QObject *parent)
    : QObject(parent), m_conn(c), m_baby(baby), m_snapshot(snapshot), m_queries(c, baby.code), m_lines(c)
{
}

QString ChartWindowLogic::rootCaption()
{
    return QStringLiteral("五年线");
}

QString ChartWindowLogic::yearCaption(int n)
{
    return QStringLiteral("第%1年").arg(n);
}

QString ChartWindowLogic::monthCaption(int m)
{
    return QStringLiteral("第%1月").arg(m);
}

// Picks the first view without opening curve rows; the next showCurveKind() applies it through
// applyView().
void ChartWindowLogic::windowOpened()
{
    m_axisMode = AxisMode::TwoYears;
    m_startDate = m_baby.birthday.date();
    m_endDate = Clock::today();
    // A database that fails here fails again, and says so, when the rows are read.
    RangeHint::Visits visits;
    QString error;
    // The query must run first because it fills visits, and lastKey() may only be asked of a map
    // that is not empty. The largest key is the latest visit's day; after a failure or without
    // visits the current age decides instead.
    openOnDay(m_queries.visits(&visits, &error) && !visits.isEmpty() ? visits.lastKey() : currentAgeDays());
    emit changed();
}

// The boundary day itself still belongs to the two-year view; the day after it opens the five-year
// line. View::Node needs a node beside it, since applyView() falls back to two years without one.
void ChartWindowLogic::openOnDay(int day)
{
    if (day > DayRanges::kTwoYearLastDay) {
        m_view = View::Node;
        m_node = AgeNode{}; // the root, "五年线"
    } else {
        m_view = View::TwoYears;
        m_node.reset();
    }
}

QString ChartWindowLogic::statusText() const
{
    const QString gap(8, QLatin1Char(' '));
    return QStringLiteral(" 宝宝：") + m_baby.smallName + gap + QStringLiteral("性别：") + m_baby.sex + gap +
           QStringLiteral("生日：") + SqlValue::displayText(m_baby.birthday) + gap +
           QStringLiteral("年龄：") + m_baby.ageDisplay;
}

// The root, a month or no node at all count as year 1, so ageGrid() has a year to pass on in every
// case.
int ChartWindowLogic::selectedYear() const
{
    return m_node && m_node->level == AgeNode::Year ? m_node->number : 1;
}

// The progress text goes and the listeners are told before the error is reported, so no waiting
// text stands behind the message. This does not stop the caller, which has to return by itself.
void ChartWindowLogic::fail(Outcome &out, const QString &error)
{
    m_progress.clear();
    emit progressChanged(m_progress);
    emit changed();
    out.error(error);
}

// Completes the texts set by showCurveKind() with the range's conditions; both queries take the
// same parameters. m_rowsOpened goes up before the attempt, so it counts failed openings too.
void ChartWindowLogic::open(Outcome &out, const QString &referencePiece, const QString &measuredPiece,
                            const QVariantMap &params)
{
    m_progress = QString::fromUtf8(kProgress);
    emit progressChanged(m_progress);
    ++m_rowsOpened;
    QString error;
    // The reference rows come first, and if they fail the measured rows are not tried, so error
    // holds the first failure.
    if (!m_queries.openReference(m_referenceSql + referencePiece, params, &error) ||
        !m_queries.openMeasured(m_measuredSql + measuredPiece, params, &error)) {
        fail(out, error);
        return;
    }
    m_progress.clear();
    emit progressChanged(m_progress);
}

// The age handed over by the assessment window wins. Only when that text is no whole number, an
// empty one included, are the days from birthday to today counted; a baby born 30 days ago then
// gives 30.
int ChartWindowLogic::currentAgeDays() const
{
    bool ok = false;
    const int day = m_snapshot.ageDays.toInt(&ok);
    return ok ? day : int(m_baby.birthday.date().daysTo(Clock::today()));
}

// Serves the warnings' %1. Without a date handed over it is worked out from the age in days, where
// day 0 is the birthday itself.
QString ChartWindowLogic::currentVisitDate() const
{
    if (!m_snapshot.visitDate.isEmpty())
        return m_snapshot.visitDate;
    return m_baby.birthday.date().addDays(currentAgeDays()).toString(QStringLiteral("yyyy-MM-dd"));
}

// Three things can refuse the report, in this order: the lookup fails (an error), the day has no
// stored visit (a warning), or the texts on screen differ from the stored visit (another warning).
// Each refusal has already told the user, so the caller needs only the result.
bool ChartWindowLogic::reportAllowed(Outcome &out) const
{
    const int day = currentAgeDays();
    const Visits::Found stored = Visits::VisitStore(m_conn).find(m_baby.code, day);
    if (!stored.ok) {
        out.error(stored.error);
        return false;
    }
    if (!stored.exists) {
        out.warning(QString::fromUtf8(kNoStoredVisit).arg(currentVisitDate()));
        return false;
    }
    // The report prints the texts handed over: they must be the stored visit's.
    const Growth::Position position = Growth::measuredPosition(stored.position, day);
    // The position is resolved with the age before the comparison, and anything other than
    // standing is written as lying.
    const QString positionWord =
        QString::fromUtf8(position == Growth::Position::Standing ? Visits::kStanding : Visits::kLying);
    if (!showsStored(m_snapshot.length, stored.length) || !showsStored(m_snapshot.weight, stored.weight) ||
        !showsStored(m_snapshot.head, stored.head) || m_snapshot.position != positionWord) {
        out.warning(QString::fromUtf8(kVisitNotSaved).arg(currentVisitDate()));
        return false;
    }
    return true;
}

// A null date means either no stored visit or a failed lookup; the error is not passed on, so the
// caller cannot tell the two apart.
QDate ChartWindowLogic::storedVisitDate() const
{
    const int day = currentAgeDays();
    const Visits::Found stored = Visits::VisitStore(m_conn).find(m_baby.code, day);
    return stored.ok && stored.exists ? m_baby.birthday.date().addDays(day) : QDate();
}

// Does for the length axis what open() does for the age axis, but keeps the curves and visits in
// lists instead of opening range queries. m_forHeight must be set beforehand, as it picks both the
// table and the visits that belong to it.
void ChartWindowLogic::openWeightForLength(Outcome &out)
{
    m_progress = QString::fromUtf8(kProgress);
    emit progressChanged(m_progress);
    ++m_rowsOpened;
    // Emptied before anything is read, so a failure leaves an empty chart rather than the previous
    // curves, and the appends below start from nothing.
    for (QVector<QPointF> &line : m_lengthLines)
        line.clear();
    m_lengthVisits.clear();
    m_lengthPoints.clear();
    const Growth::LmsTable *table = nullptr;
    QVector<ChartQueries::WeighedVisit> visits;
    QString error;
    if (!m_lines.table(sexOf(m_baby.sex),
                       m_forHeight ? ReferenceLines::Table::WeightForHeight
                                   : ReferenceLines::Table::WeightForLength,
                       &table, &error) ||
        !m_queries.weighedVisits(&visits, &error)) {
        fail(out, error);
        return;
    }
    // The lines at every millimetre of the table: +3, +2, median, -2, -3 SD.
    static const double z[5] = {3, 2, 0, -2, -3};
    const QVector<Growth::Lms> &rows = table->rows();
    for (QVector<QPointF> &line : m_lengthLines)
        line.reserve(rows.size());
    for (int k = 0; k < rows.size(); ++k) {
        // The table's keys are millimetres: with a first key of 450, row 5 is 455 and lands at
        // 45.5 cm. Dividing by 10.0 rather than 10 keeps the half.
        const double cm = (table->firstKey() + k) / 10.0;
        for (int i = 0; i < 5; ++i)
            m_lengthLines[i].append(QPointF(cm, Growth::lmsValue(rows.at(k), z[i])));
    }
    // The visits compared with this table, at their corrected lengths.
    for (const ChartQueries::WeighedVisit &v : visits) {
        // Each visit goes by its own age, not the current one: from kHeightFromDay on it belongs
        // to the height table, before that to the length table. Visits of the other group are left
        // out.
        if ((v.day >= Growth::kHeightFromDay) != m_forHeight)
            continue;
        // Visit and point are appended together and must stay at the same index, because
        // weightForLengthTip() finds the point and then takes the visit at that index.
        m_lengthVisits.append(v);
        m_lengthPoints.append(QPointF(Growth::correctedLength(v.lengthCm, v.position, v.day), v.weightKg));
    }
    m_progress.clear();
    emit progressChanged(m_progress);
}

// Keeps the view chosen earlier and applies it to the new kind. The kind, its texts and
// m_forHeight are set before any rows are opened, since the opening reads them.
void ChartWindowLogic::showCurveKind(Outcome &out, CurveKind kind, bool windowShown)
{
    m_kind = kind;
    const Sex sex = sexOf(m_baby.sex);
    if (kind == CurveKind::Head) {
        m_referenceSql = ChartQueries::headText(sex, Form::Full);
        m_measuredSql = ChartQueries::headText(sex, Form::MeasuredOnly);
    } else if (kind == CurveKind::WeightForLength) {
        m_referenceSql.clear();
        m_measuredSql.clear();
        // The table follows the age of the visit on which the assessment stands, so the chart
        // shows either lengths or heights, not a mix.
        m_forHeight = currentAgeDays() >= Growth::kHeightFromDay;
    } else {
        m_referenceSql = variant(variantOf(kind), sex, Form::Full);
        m_measuredSql = variant(variantOf(kind), sex, Form::MeasuredOnly);
    }
    // The overall view leaves m_markerColumn as it was, because its three charts take their marker
    // values from fixed columns. Export is offered for a single curve, the report for the overall
    // view.
    const bool single = kind != CurveKind::Overall;
    if (single)
        m_markerColumn = CurveKinds::markerColumn(kind);
    m_exportVisible = single;
    m_reportVisible = !single;

    // Keeps a selection change during treeReset() from opening rows that are opened just below
    // anyway. If the window is not shown yet, the suppression lasts until windowActivated();
    // otherwise it ends in this call.
    m_treeChangeSuppressed = true;
    if (!windowShown)
        emit treeReset();
    if (ageAxis()) {
        applyView(out);
    } else {
        // This kind does not pass through applyRange(), so a hint left by an earlier age range has
        // to be removed here.
        m_hintText.clear();
        m_hintVisible = false;
        openWeightForLength(out);
    }
    if (windowShown)
        m_treeChangeSuppressed = false;
    emit changed();
}

// Repeats the remembered view for the current curve kind. A node view without a node and a custom
// range that is no longer accepted both end at the two-year cut, so there is always something to
// open.
void ChartWindowLogic::applyView(Outcome &out)
{
    if (m_view == View::Node && m_node) {
        applyTreeSelection(out);
        return;
    }
    if (m_view == View::Custom) {
        if (const std::optional<DayRange> range =
                DayRanges::custom(m_baby.birthday, m_customStart, m_customEnd)) {
            applyRange(out, *range);
            return;
        }
    }
    applyTwoYearCut(out);
}

// Also arms treeClicked(), so that one click on the node already selected applies it again.
void ChartWindowLogic::windowActivated()
{
    m_treeChangeSuppressed = false;
    m_reapplyPending = true;
}

// The node is recorded even while changes are suppressed, so m_node keeps in step with the tree. A
// cleared selection opens nothing and leaves the view as it is.
void ChartWindowLogic::treeSelectionChanged(Outcome &out, const std::optional<AgeNode> &node)
{
    m_node = node;
    if (!m_treeChangeSuppressed && m_node)
        applyTreeSelection(out);
}

// Clicking the node that is already selected brings no selection change, yet after a custom range
// it is the way back to that node. The pending flag allows this once; later clicks on the same
// node do not query again.
void ChartWindowLogic::treeClicked(Outcome &out)
{
    if (!m_reapplyPending || !m_node)
        return;
    applyTreeSelection(out);
    m_reapplyPending = false;
}

void ChartWindowLogic::applyTwoYearCut(Outcome &out)
{
    m_view = View::TwoYears;
    applyRange(out, DayRanges::twoYearCut());
}

// Takes every age range, whether from the tree, the date boxes or the two-year cut. On the length
// axis it does nothing, but the callers have already stored their view, so a later age curve can
// pick it up.
void ChartWindowLogic::applyRange(Outcome &out, const DayRange &range)
{
    if (!ageAxis())
        return; // the lengths of its table, whatever the ages
    // A range without a mode keeps the axis mode that was in force before.
    if (range.mode)
        m_axisMode = *range.mode;
    if (range.hint) {
        updateRangeHint(out, range.first, range.last);
    } else {
        m_hintText.clear();
        m_hintVisible = false;
    }
    open(out, range.referencePiece, range.measuredPiece, range.parameters);
    emit changed();
}

void ChartWindowLogic::applyTreeSelection(Outcome &out)
{
    if (!m_node)
        return;
    // Set before the range is applied, so the node is remembered even when the length axis makes
    // applyRange() return at once.
    m_view = View::Node;
    switch (m_node->level) {
    case AgeNode::Root:
        applyRange(out, DayRanges::fiveYears());
        break;
    case AgeNode::Year:
        applyRange(out, DayRanges::year(m_baby.birthday, m_node->number));
        break;
    case AgeNode::Month:
        applyRange(out, DayRanges::month(m_baby.birthday, m_node->number));
        break;
    }
}

void ChartWindowLogic::viewCustomRange(Outcome &out, const QDate &start, const QDate &end)
{
    // The dates are kept even if the range is refused below. A refusal leaves the view and the
    // opened rows untouched.
    m_startDate = start;
    m_endDate = end;
    const std::optional<DayRange> range = DayRanges::custom(m_baby.birthday, start, end);
    if (!range) {
        out.warning(QString::fromUtf8(DayRanges::kStartBeforeBirthday));
        return;
    }
    // Only an age axis can show the range, so only there does it become the view that applyView()
    // repeats for the next curve kind.
    if (ageAxis()) {
        m_view = View::Custom;
        m_customStart = start;
        m_customEnd = end;
    }
    applyRange(out, *range);
    // The tree may still have its old node selected; this lets a click on it bring that node's
    // range back.
    m_reapplyPending = true;
}

// Hides the old hint before asking, so neither a failed query nor an empty answer can leave the
// text of an earlier range standing.
void ChartWindowLogic::updateRangeHint(Outcome &out, int first, int last)
{
    m_hintVisible = false;
    m_hintText.clear();
    RangeHint::Visits visits;
    QString error;
    if (!m_queries.visits(&visits, &error)) {
        fail(out, error);
        return;
    }
    const QString hint = RangeHint::hintFor(first, last, visits);
    if (hint.isEmpty())
        return; // cleared and hidden
    m_hintText = RangeHint::panelText(hint);
    m_hintVisible = true;
}

// Titles and captions are filled in for every chart, but the series stay empty for a chart that is
// not in its own view. The age curves come from the rows last opened, the weight-for-length curves
// from the lists.
ChartContent ChartWindowLogic::content(ChartId chart) const
{
    ChartContent c;
    c.measure = chart == ChartId::Main     ? m_kind
                : chart == ChartId::Weight ? CurveKind::Weight
                : chart == ChartId::Bmi    ? CurveKind::Bmi
                                           : CurveKind::Length;
    c.title = c.measure == CurveKind::WeightForLength ? CurveKinds::weightForLengthTitle(m_forHeight)
                                                      : CurveKinds::chartTitle(c.measure);
    c.axisCaption = CurveKinds::axisCaption(c.measure);
    c.seriesTitles = CurveKinds::seriesTitles(c.measure);
    // A chart is bound only in its own view.
    if ((chart == ChartId::Main) != mainChartVisible())
        return c;
    // These series are not in the query rows, so this case must return before the columns are
    // looked up.
    if (c.measure == CurveKind::WeightForLength) {
        for (int i = 0; i < 5; ++i)
            c.series[i] = m_lengthLines[i];
        c.series[5] = m_lengthPoints;
        return c;
    }
    const Columns &cols = columnsOf(chart);
    for (int i = 0; i < 5; ++i)
        c.series[i] = m_queries.referencePoints(QLatin1String(cols.lines[i]));
    c.series[5] = m_queries.measuredPoints(QLatin1String(cols.measured));
    return c;
}

// On the length axis there is no age grid to compute, and the chart engine labels the axis itself.
// The last argument of compute() is true for the three overall charts.
AgeGrid ChartWindowLogic::ageGrid(ChartId chart, const AgeAxis &axis) const
{
    if (chart == ChartId::Main && !ageAxis()) {
        AgeGrid lengths;
        lengths.title = CurveKinds::lengthAxisCaption(m_forHeight);
        lengths.engineLabels = true;
        return lengths;
    }
    return AgeGridRules::compute(m_axisMode, m_baby.birthday, selectedYear(), m_startDate, axis,
                                 chart != ChartId::Main);
}

QVector<MarkerDot> ChartWindowLogic::markers(ChartId chart, const Milestones::ChartState &state) const
{
    QVector<MarkerDot> dots;
    if (chart == ChartId::Main && !ageAxis())
        return dots; // the milestones are ages
    QString error;
    // The point queries read the boys' tables, whatever the sex: only the
    // baby's own columns are used.
    QString text, column;
    if (chart == ChartId::Main) {
        text = variant(Variant::AnniversaryPoint, Sex::Boys, Form::Day, m_markerColumn);
        column = QStringLiteral("BValue");
    } else {
        text = variant(Variant::Day, Sex::Boys, Form::Day);
        column = chart == ChartId::Length   ? QStringLiteral("Length")
                 : chart == ChartId::Weight ? QStringLiteral("Weight")
                                            : QStringLiteral("BMI");
    }
    // The current value is the visit the assessment stands on (not the
    // latest): no dot when that day has no value of this chart's measure.
    const QVector<Milestone> milestones = Milestones::inDrawingOrder(m_baby.birthday, currentAgeDays());
    for (const Milestone &m : milestones) {
        MarkerDot d;
        d.day = m.day;
        // A failed query ends the search quietly with the dots found so far; the error is not
        // reported.
        if (!m_queries.pointValue(text, column, m.day, &d.value, &error))
            return dots;
        d.color = m.color;
        // Compares addresses, not values, so another milestone on the same day is not taken for
        // the current one. It relies on inDrawingOrder() putting the current value last.
        const bool current = &m == &milestones.last();
        // The dot is appended even when it is not to be drawn. The current value needs more than 0
        // on top of the general test, as 0 stands for not measured.
        d.drawn = Milestones::drawn(d.day, d.value, state) && (!current || d.value > 0);
        dots.append(d);
    }
    return dots;
}

// Expects the coordinates of a measured point as content() gave them out, x being the corrected
// length. No match gives an empty tip.
QString ChartWindowLogic::weightForLengthTip(double x, double value) const
{
    // QPointF compares with a small tolerance. If two visits share a point, the tip describes the
    // first of them.
    int i = 0;
    while (i < m_lengthPoints.size() && m_lengthPoints.at(i) != QPointF(x, value))
        ++i;
    if (i == m_lengthPoints.size())
        return QString();
    const ChartQueries::WeighedVisit &v = m_lengthVisits.at(i);
    const QDate date = m_baby.birthday.date().addDays(v.day);
    QString tip = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\n') +
                  AgeText(m_baby.birthday.date(), date) + QLatin1Char('\n') + QStringLiteral("体重 ") +
                  NumFmt::general(v.weightKg) + QStringLiteral(" kg  ") +
                  (m_forHeight ? QStringLiteral("身高 ") : QStringLiteral("身长 ")) + NumFmt::general(x) +
                  QStringLiteral(" cm");
    // A length measured in the other position: what was measured, and how.
    if (NumFmt::general(x) != NumFmt::general(v.lengthCm))
        tip += QStringLiteral("（%1 %2 cm）")
                   .arg(QString::fromUtf8(v.position == Growth::Position::Standing ? Visits::kStanding
                                                                                   : Visits::kLying),
                        NumFmt::general(v.lengthCm));
    // Both tables are handed to weightForLength(), whichever one the chart shows. If either cannot
    // be read, the tip ends with the measurements.
    const Sex sex = sexOf(m_baby.sex);
    const Growth::LmsTable *forLength = nullptr, *forHeight = nullptr;
    QString error;
    if (!m_lines.table(sex, ReferenceLines::Table::WeightForLength, &forLength, &error) ||
        !m_lines.table(sex, ReferenceLines::Table::WeightForHeight, &forHeight, &error))
        return tip;
    Growth::Measurement m;
    m.ageDays = v.day;
    // The length goes in as it was measured, together with its position, not as the corrected x of
    // the point.
    m.lengthCm = v.lengthCm;
    m.position = v.position;
    m.weightKg = v.weightKg;
    const Growth::IndicatorResult r = Growth::weightForLength(m, *forLength, *forHeight);
    if (!r.word.isEmpty())
        tip += QStringLiteral("  ") + r.word;
    if (r.status == Growth::IndicatorResult::Done)
        tip += QStringLiteral("\nZ值 %1  百分位 %2").arg(Growth::zText(r.z), Growth::percentileText(r.z));
    return tip;
}

// Works from day and value alone, without looking up the visit. If the head table cannot be read,
// the tip ends after the measurement.
QString ChartWindowLogic::headTip(int day, double value) const
{
    const QDate date = m_baby.birthday.date().addDays(day);
    QString tip = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\n') +
                  AgeText(m_baby.birthday.date(), date) + QLatin1Char('\n') + QStringLiteral("头围 ") +
                  NumFmt::general(value) + QStringLiteral(" cm");
    const Growth::LmsTable *table = nullptr;
    QString error;
    if (!m_lines.table(sexOf(m_baby.sex), ReferenceLines::Table::HeadForAge, &table, &error))
        return tip;
    Growth::Measurement m;
    m.ageDays = day;
    m.headCm = value;
    const Growth::IndicatorResult r = Growth::headForAge(m, *table);
    if (!r.word.isEmpty())
        tip += QStringLiteral("  ") + r.word;
    if (r.status == Growth::IndicatorResult::Done)
        tip += QStringLiteral("\nZ值 %1  百分位 %2").arg(Growth::zText(r.z), Growth::percentileText(r.z));
    return tip;
}

QString ChartWindowLogic::pointTip(ChartId chart, double x, double value) const
{
    const CurveKind measure = content(chart).measure;
    if (measure == CurveKind::WeightForLength)
        return weightForLengthTip(x, value);
    // On an age axis x is the day. Weight-for-length had to leave before this, because its x is
    // centimetres.
    const int day = int(x);
    if (measure == CurveKind::Head)
        return headTip(day, value);
    const QDate born = m_baby.birthday.date();
    const QDate date = born.addDays(day);
    const bool bmi = measure == CurveKind::Bmi;
    // The visit of that day as the assessment window loads and classifies
    // it: the same word, BMI, z-score and percentile (a length measured in
    // the other position corrected, BMI's z-score from the unrounded value).
    std::optional<Growth::Classification> c;
    // A failed lookup is treated like a day without a visit: c stays empty and the tip gives only
    // date, age and value.
    const Visits::Found visit = Visits::VisitStore(m_conn).find(m_baby.code, day);
    if (visit.ok && visit.exists) {
        MeasureFlags flags; // the window's overall word is not shown here
        c = Growth::Classify(m_lines, flags, measureKindOf(measure),
                             Visits::shownInput(visit, m_baby.sex, born, date));
    }
    // BMI uses the text of the classification so that it matches the assessment; without one the
    // plotted value is rounded, 16.234 to 16.23. Length and weight are shown unrounded.
    const QString shown = !bmi ? NumFmt::general(value) : c ? c->bmi : NumFmt::fixed(value, 2);
    QString tip = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\n') + AgeText(born, date) +
                  QLatin1Char('\n') +
                  (measure == CurveKind::Length ? QStringLiteral("身长 ")
                   : bmi                        ? QStringLiteral("BMI ")
                                                : QStringLiteral("体重 ")) +
                  shown + QLatin1Char(' ') + CurveKinds::unit(measure);
    // c is tested first, so the status is read only when a classification exists. Statuses other
    // than these two add no word.
    if (!c || (c->status != Growth::Classification::Done && c->status != Growth::Classification::OutOfRange))
        return tip;
    tip += QStringLiteral("  ") + c->word;
    // An out-of-range result can still have its word shown; the second line depends on whether
    // there is a z text.
    if (!c->zText.isEmpty())
        tip += QStringLiteral("\nZ值 %1  百分位 %2").arg(c->zText, c->percentileText);
    return tip;
}
