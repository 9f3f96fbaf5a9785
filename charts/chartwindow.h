#pragma once

#include "app/ui/ownwindowreturn.h"
#include "charts/chartwindowlogic.h"

#include <QDialog>

#include <functional>

class GrowthChart;
class ReportEngine;
class QDateEdit;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// "测评分析曲线图": the growth curves of the baby on which the assessment
// window stands, with the age tree, the custom date range, the four curve
// buttons, the range hint, the milestone legend and the baby's particulars.
// Controls sit where the design puts them; when the window is larger than
// the design, the chart area grows with it.
class Messages;

class TfrmDBChart : public QDialog
{
    Q_OBJECT
public:
    TfrmDBChart(Connection &c, const CurrentBabyRecord &baby, const ChartSnapshot &snapshot,
                Messages &messages, QWidget *parent = nullptr);
    ~TfrmDBChart() override;

    ChartWindowLogic &logic() { return m_logic; }
    // The curve kind, as the assessment window's buttons choose it before the
    // window shows (windowShown false) and the window's own buttons after.
    void ShowCurveKind(CurveKind kind, bool windowShown);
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
    void FormActivate();
    void bsSkinButton1Click();
    void bsSkinButton2Click();
    void bsSkinButton3Click();
    void bsSkinButton4Click();
    void bsSkinSpeedButton1Click();
    void bsSkinButton5Click();
    void btnPrintClick();  // "导出"
    void btnReportClick(); // "报表"
    void N1Click();        // "设计报表"

protected:
    void done(int r) override; // FormClose: the report's bitmaps go
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void FormCreate();
    void BuildAgeTree();
    void buildBottomPanel();
    void relayout();
    void layoutHint(double sx);
    void sync();
    void resetTree();
    std::optional<AgeNode> nodeOf(QTreeWidgetItem *item) const;

    // Runs a command of the logic and shows what it tells.
    void run(const std::function<void(Outcome &)> &command);

    Connection &m_conn; // the report draws its charts on queries of its own
    Messages &m_messages;
    ChartWindowLogic m_logic;
    QTreeWidget *bsSkinTreeView1 = nullptr;
    QWidget *bsSkinPanel22 = nullptr;
    QLabel *bsSkinLbl = nullptr;
    GrowthChart *DBChart1 = nullptr;
    GrowthChart *DBChart4 = nullptr; // length, overall view
    GrowthChart *DBChart3 = nullptr; // weight
    GrowthChart *DBChart2 = nullptr; // BMI
    QWidget *bsSkinPanel1 = nullptr; // bottom panel
    QWidget *bsSkinPanel5 = nullptr; // hint panel
    QLabel *bsSkinPanel2 = nullptr;  // the hint's text
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QPushButton *bsSkinButton1 = nullptr, *bsSkinButton2 = nullptr, *bsSkinButton3 = nullptr,
                *bsSkinButton4 = nullptr, *bsSkinButton5 = nullptr, *bsSkinSpeedButton1 = nullptr;
    QPushButton *btnPrint = nullptr;  // "导出"
    QPushButton *btnReport = nullptr; // "报表"
    QStatusBar *bsSkinStatusBar1 = nullptr;
    QLabel *m_statusText = nullptr;
    QList<QLabel *> m_windowLogo;
    ExportChooser m_exportChooser;
    PreviewShower m_previewShower;
    DesignerOpener m_designerOpener;
    bool m_syncing = false;
    bool m_shown = false;
    OwnWindowReturn m_return; // back from a box or a window of this program
};
