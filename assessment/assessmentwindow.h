#pragma once

#include "app/ui/ownwindowreturn.h"
#include "assessment/assessmentlogic.h"
#include "scale/scalereader.h"

#include <QDialog>

class BabyChooser;
class Messages;
class NumberBox;
class QDateEdit;
class QComboBox;
class QLabel;
class QPushButton;

// The assessment window "测评分析": choose a baby and a visit date, enter or
// weigh length and weight, save or delete the visit, read the assessment,
// open the growth curves. Its logic is AssessmentLogic; this class only wires the
// controls to it.
class AssessmentWindow : public QDialog
{
    Q_OBJECT
public:
    AssessmentWindow(Connection &c, ReferenceLines &lines, Session &session, Messages &messages,
                     QWidget *parent = nullptr);
    ~AssessmentWindow() override;

    AssessmentLogic &logic() { return m_logic; }
    ScaleReader &scale() { return m_scale; }

    // The window is active again after a box or a window of this program.
    void onActivated();
    // Writes a text into the weight box as it stands (the scale's reading).
    void setWeightText(const QString &text);

    // Plain labels carrying the brand word are emptied (the logo of the design).
    void clearLogoLabels();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // Controls, by their names in the design.
    QDateEdit *visitDate = nullptr;
    NumberBox *lengthBox = nullptr;   // length
    NumberBox *weightBox = nullptr;   // weight
    NumberBox *headBox = nullptr;     // head circumference, empty when not measured
    QComboBox *positionBox = nullptr; // how the length was measured: 卧位, 立位
    BabyChooser *babyChooser = nullptr;
    QLabel *babyCodeText = nullptr; // the chosen baby's code
    QLabel *bmiText = nullptr;
    QLabel *lengthWord = nullptr, *lengthDeviation = nullptr, *weightWord = nullptr,
           *weightDeviation = nullptr;
    QLabel *bmiWord = nullptr, *bmiDeviation = nullptr, *overallWord = nullptr;
    // Weight against length (height from 731 days), head circumference.
    QLabel *wflWord = nullptr, *wflDeviation = nullptr, *wflZ = nullptr, *wflPercentile = nullptr;
    QLabel *headWord = nullptr, *headDeviation = nullptr, *headZ = nullptr, *headPercentile = nullptr;
    // Z-score and percentile of each measure, right of its curve button.
    QLabel *lengthZ = nullptr, *lengthPercentile = nullptr, *weightZ = nullptr, *weightPercentile = nullptr,
           *bmiZ = nullptr, *bmiPercentile = nullptr;
    QLabel *ageText = nullptr; // age
    QLabel *birthdayText = nullptr, *smallNameText = nullptr, *genderText = nullptr;
    QPushButton *lengthCurveButton = nullptr, *weightCurveButton = nullptr, *bmiCurveButton = nullptr,
                *overallCurveButton = nullptr; // 生长发育曲线
    QPushButton *saveButton = nullptr;         // 保存
    QPushButton *deleteButton = nullptr;       // 删除
    QPushButton *closeButton = nullptr;        // 关闭
    QPushButton *scaleButton = nullptr;        // the scale's port
    // 生长发育曲线 of weight-for-length/height and head circumference.
    QPushButton *wflCurveButton = nullptr, *headCurveButton = nullptr;

    void finishSetUp();
    void sync();
    QList<QLabel *> resultLabels() const;
    void onCurveButtonClicked(int which);
    // Runs the logic's check of a box the operator finished typing in.
    void finishTyping(void (AssessmentLogic::*check)(Outcome &), int delayMs = 0);
    // Runs a command of the logic and shows what it tells (app/ui/tell.h).
    void run(const std::function<void(Outcome &)> &command);

    Messages &m_messages;
    AssessmentLogic m_logic;
    ScaleReader m_scale;
    class BabyListModel *m_babyModel = nullptr;
    bool m_syncing = false;
    bool m_shown = false;
    OwnWindowReturn m_return; // back from a box or a window of this program
};
