#pragma once

#include "app/outcome.h"
#include "app/session.h"
#include "assessment/chartsnapshot.h"
#include "assessment/referencelines.h"
#include "charts/agegrid.h"
#include "charts/chartkinds.h"
#include "charts/chartqueries.h"
#include "charts/dayranges.h"
#include "charts/milestones.h"

#include <QDate>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVector>

class Connection;

// The four charts of the chart window: the main chart (single kinds) and the
// three small charts of the overall view.
enum class ChartId { Main, Length, Weight, Bmi };

// A node of the age tree: the root "五年线", a year (1 to 5) or a month (1 to
// 60, counted through the years).
struct AgeNode
{
    enum Level { Root, Year, Month };
    Level level = Root;
    int number = 0;
};

// What one chart shows: its six series, titles and axis captions.
struct ChartContent
{
    QString title;
    QString axisCaption;
    QStringList seriesTitles; // series 0 to 5
    QVector<QPointF> series[6];
    CurveKind measure = CurveKind::Length; // the measure its values are
};

// A milestone dot as the chart's drawing asks for it.
struct MarkerDot
{
    int day = 0;
    double value = 0;
    unsigned int color = 0; // 0xRRGGBB
    bool drawn = false;
};

// The chart window without its widgets: which rows feed the curves (curve
// kind, tree node or custom range), the axis mode, the range hint, the
// milestone dots, the status line and the tool tips of measured points. The
// window shows what this holds after every changed().
//
// Weight against length has no age axis: it shows the table the current
// visit is compared with (weight-for-length below 731 days, lying;
// weight-for-height from then on, standing) over its whole range of lengths,
// with the weights of the baby's visits of that age group at their lengths
// corrected to the table's position. The age tree and the custom range do
// not apply to it.
class ChartWindowLogic : public QObject
{
    Q_OBJECT
public:
    ChartWindowLogic(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot,
                     QObject *parent = nullptr);

    // The window's creation: axis mode, the pickers' dates, the status line,
    // and the view it opens on: the one that holds the baby's latest visit
    // (without visits, today's age; see openOnDay).
    void windowOpened();
    // The view the next showCurveKind opens on: the two-year view up to day
    // DayRanges::kTwoYearLastDay, the five-year view ("五年线" selected)
    // beyond. Nothing is read yet.
    void openOnDay(int day);
    // The commands that read rows tell their failures in out.
    //
    // The curve kind, in the view shown: the one the window opens on, the
    // tree's node or the custom range the operator chose last (weight against
    // length, which has no ages, keeps it for the kinds after it);
    // windowShown is false while the window is being opened.
    void showCurveKind(Outcome &out, CurveKind kind, bool windowShown);
    // The window became active.
    void windowActivated();
    // The age tree: a new node selected (by mouse, keys or program), or a click.
    void treeSelectionChanged(Outcome &out, const std::optional<AgeNode> &node);
    void treeClicked(Outcome &out);
    // "查看": the custom range of the two pickers.
    void viewCustomRange(Outcome &out, const QDate &start, const QDate &end);
    // After an export, saved or cancelled (not after a failed one), the next
    // click into the tree brings the selected node's range back.
    void exportDone() { m_reapplyPending = true; }

    void applyTwoYearCut(Outcome &out);
    void applyTreeSelection(Outcome &out);
    void updateRangeHint(Outcome &out, int first, int last);

    // What the window shows.
    CurveKind kind() const { return m_kind; }
    bool mainChartVisible() const { return m_kind != CurveKind::Overall; }
    // False for weight against length, whose horizontal axis is a length.
    bool ageAxis() const { return m_kind != CurveKind::WeightForLength; }
    // Weight against length: true when it shows the weight-for-height table.
    bool forHeight() const { return m_forHeight; }
    bool exportVisible() const { return m_exportVisible; }
    bool reportVisible() const { return m_reportVisible; }
    AxisMode axisMode() const { return m_axisMode; }
    int selectedYear() const; // the year of the selected year node (OneYear)
    std::optional<AgeNode> selectedNode() const { return m_node; }
    bool treeChangeSuppressed() const { return m_treeChangeSuppressed; }
    bool reapplyPending() const { return m_reapplyPending; }
    QString hintText() const { return m_hintText; }
    bool hintVisible() const { return m_hintVisible; }
    int hintTop() const { return RangeHint::panelTop(mainChartVisible()); }
    QString progressText() const { return m_progress; }
    QString statusText() const;
    QDate startDate() const { return m_startDate; } // rangeStart
    QDate endDate() const { return m_endDate; }     // rangeEnd
    void setStartDate(const QDate &d) { m_startDate = d; }
    void setEndDate(const QDate &d) { m_endDate = d; }
    QString referenceSql() const { return m_referenceSql; }
    QString measuredSql() const { return m_measuredSql; }
    QString markerColumn() const { return m_markerColumn; }
    const CurrentBabyRecord &baby() const { return m_baby; }
    const ChartSnapshot &snapshot() const { return m_snapshot; }

    // The content of a chart from the rows now open.
    ChartContent content(ChartId chart) const;
    // Counts the openings of rows: a chart whose content was read at this
    // count has nothing new to read.
    int rowsOpened() const { return m_rowsOpened; }
    // The age grid of a chart for its current horizontal axis.
    AgeGrid ageGrid(ChartId chart, const AgeAxis &axis) const;
    // The milestone dots of a chart, queried afresh (eight small queries).
    QVector<MarkerDot> markers(ChartId chart, const Milestones::ChartState &state) const;
    // The tool tip of the measured point of a chart at x (a day; a length for
    // weight against length): visit date, age, value with its unit, the
    // classification word, the z-score and percentile, as the assessment
    // window gives them for the stored visit.
    QString pointTip(ChartId chart, double x, double value) const;

    // "报表" and the export's caption are of the visit stored for the baby at
    // the assessed age (the assessment window's date). reportAllowed reads
    // that visit: false, with the warning told, when none is stored or the
    // values handed over are not the stored ones (changed and not saved).
    bool reportAllowed(Outcome &out) const;
    // The date of that visit when it is stored (the export's caption names
    // it); invalid when it is not.
    QDate storedVisitDate() const;
    static const char *const kNoStoredVisit; // "访问日期 %1 没有保存的测评记录，……"
    static const char *const kVisitNotSaved; // "访问日期 %1 的测评数据已修改，还没有保存，……"

    // The age tree's captions: "五年线", then each "第N年" with its twelve
    // "第M月".
    static QString rootCaption();
    static QString yearCaption(int n);
    static QString monthCaption(int m);

signals:
    void changed();
    // The window opens: the age tree shows years 1 and 2 expanded (and then,
    // after changed(), the selected node if there is one).
    void treeReset();
    // "正在生成曲线,请稍等..." while the rows are read, empty afterwards.
    void progressChanged(const QString &text);

private:
    // What the age charts show: the two-year view, the selected node's range
    // or the custom range of the last "查看".
    enum class View { TwoYears, Node, Custom };
    void applyView(Outcome &out);
    void applyRange(Outcome &out, const DayRange &range);
    void open(Outcome &out, const QString &referencePiece, const QString &measuredPiece,
              const QVariantMap &params);
    void fail(Outcome &out, const QString &error);
    void openWeightForLength(Outcome &out);
    // The age of the visit the assessment window shows; today's without one.
    int currentAgeDays() const;
    // The date of the visit at that age, as the assessment window gives it.
    QString currentVisitDate() const;
    QString weightForLengthTip(double x, double value) const;
    QString headTip(int day, double value) const;

    Connection &m_conn;
    CurrentBabyRecord m_baby;
    ChartSnapshot m_snapshot;
    ChartQueries m_queries;
    // The weight-for-length/height and head circumference parameters, read
    // on first use.
    mutable ReferenceLines m_lines;
    // Weight against length: the table's lines, the visits shown and their points.
    bool m_forHeight = false;
    QVector<QPointF> m_lengthLines[5];
    QVector<ChartQueries::WeighedVisit> m_lengthVisits;
    QVector<QPointF> m_lengthPoints;
    CurveKind m_kind = CurveKind::Length;
    QString m_referenceSql;
    QString m_measuredSql;
    QString m_markerColumn;
    AxisMode m_axisMode = AxisMode::TwoYears;
    View m_view = View::TwoYears;
    QDate m_customStart; // the pickers' dates of the last "查看" shown
    QDate m_customEnd;
    bool m_treeChangeSuppressed = false;
    bool m_reapplyPending = false;
    std::optional<AgeNode> m_node;
    QString m_hintText;
    bool m_hintVisible = false;
    bool m_exportVisible = false;
    bool m_reportVisible = false;
    QString m_progress;
    int m_rowsOpened = 0;
    QDate m_startDate;
    QDate m_endDate;
};
