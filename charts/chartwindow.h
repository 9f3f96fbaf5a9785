#pragma once

#include "app/ui/ownwindowreturn.h"
#include "charts/chartwindowlogic.h"

#include <QDialog>

#include <functional>

class GrowthChart;
class ReportEngine;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// "测评分析曲线图": the growth curves of the baby on which the assessment
// window stands, with the age tree, the custom date range, the curve
// buttons, the range hint, the milestone legend and the baby's particulars.
// Controls sit where the design puts them; when the window is larger than
// the design, the chart area grows with it.
class Messages;

class ChartWindow : public QDialog
{
    Q_OBJECT
public:
    ChartWindow(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot,
                Messages &messages, QWidget *parent = nullptr);
    ~ChartWindow() override;

    ChartWindowLogic &logic() { return m_logic; }
    // The curve kind, as the assessment window's buttons choose it before the
    // window shows (windowShown false) and the window's own buttons after.
    void showCurveKind(CurveKind kind, bool windowShown);
    GrowthChart *chart(ChartId id) const;

    // How the window asks for the export's file name (false: cancelled), shows
    // the report's preview and opens the template designer. The defaults are
    // the save dialog, the preview window and the designer; tests put theirs.
    using ExportChooser = std::function<bool(QWidget *parent, QString *path, QString *filter)>;
    using PreviewShower = std::function<void(const ReportEngine &engine, QWidget *parent)>;
    using DesignerOpener = std::function<void(const QString &templatePath, QWidget *parent)>;
    void setExportChooser(ExportChooser chooser) { m_exportChooser = std::move(chooser); }
    void setPreviewShower(PreviewShower shower) { m_previewShower = std::move(shower); }
    void setDesignerOpener(DesignerOpener opener) { m_designerOpener = std::move(opener); }
    static constexpr QSize kDesignSize{1024, 731}; // where every control of the design fits

public slots:
    void onActivated();
    void onLengthCurve();
    void onWeightCurve();
    void onBmiCurve();
    void onOverallCurve();
    void onWeightForLengthCurve();
    void onHeadCurve();
    void onViewRange();
    void onClose();
    void onExport();       // "导出"
    void onReport();       // "报表"
    void onDesignReport(); // "设计报表"

protected:
    void done(int r) override; // on closing: the report's bitmaps go
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void finishSetUp();
    void buildAgeTree();
    void buildBottomPanel();
    void relayout();
    void layoutHint(double sx);
    void sync();
    void resetTree();
    std::optional<AgeNode> nodeOf(QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemOf(const std::optional<AgeNode> &node) const;

    // Runs a command of the logic and shows what it tells.
    void run(const std::function<void(Outcome &)> &command);

    Connection &m_conn; // the report draws its charts on queries of its own
    Messages &m_messages;
    ChartWindowLogic m_logic;
    QTreeWidget *ageTree = nullptr;
    QWidget *progressPanel = nullptr;
    QLabel *progressText = nullptr;
    GrowthChart *mainChart = nullptr;
    GrowthChart *lengthChart = nullptr; // length, overall view
    GrowthChart *weightChart = nullptr; // weight
    GrowthChart *bmiChart = nullptr;    // BMI
    QWidget *bottomPanel = nullptr;     // bottom panel
    QWidget *hintPanel = nullptr;       // hint panel
    QLabel *hintText = nullptr;         // the hint's text
    QWidget *legendStrip = nullptr;     // the milestones' key
    QGroupBox *rangeBox = nullptr;      // "自定义日期"
    QDateEdit *rangeStart = nullptr;
    QDateEdit *rangeEnd = nullptr;
    QPushButton *lengthCurveButton = nullptr, *weightCurveButton = nullptr, *bmiCurveButton = nullptr,
                *overallCurveButton = nullptr, *closeButton = nullptr, *viewRangeButton = nullptr;
    QPushButton *wflCurveButton = nullptr, *headCurveButton = nullptr;
    QPushButton *exportButton = nullptr; // "导出"
    QPushButton *reportButton = nullptr; // "报表"
    QStatusBar *statusBar = nullptr;
    QLabel *m_statusText = nullptr;
    QList<QLabel *> m_windowLogo;
    ExportChooser m_exportChooser;
    PreviewShower m_previewShower;
    DesignerOpener m_designerOpener;
    bool m_syncing = false;
    bool m_shown = false;
    OwnWindowReturn m_return; // back from a box or a window of this program
};
