#pragma once

#include "assessment/chartsnapshot.h"
#include "assessment/classification.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVector>

// What the assessment window does, without its widgets: the baby list, the
// one unsaved row the controls are bound to (baby, visit date, the two box
// texts), the age, the result labels, and the order in which choosing,
// typing, saving and deleting run ages, classification and visit records.
// The window shows what this holds after every changed() and feeds it the
// operator's input.
class AssessmentLogic : public QObject
{
    Q_OBJECT
public:
    struct Baby
    {
        QString code;
        QString bigName;
        QString smallName;
        QDate birthDate;
        QTime birthTime;
        QString gender;
        QDateTime birthday() const
        {
            return birthDate.isValid() ? QDateTime(birthDate, birthTime) : QDateTime();
        }
    };

    // The seven result labels and the BMI label.
    struct Results
    {
        QString LabBMi;
        QString Llen, Vlen;
        QString LWei, VWei;
        QString LBmi, VBmi;
        QString Ltog;
        bool visible = false; // the seven, shown and hidden together
    };

    explicit AssessmentLogic(QObject *parent = nullptr);

    // Opens the baby list, puts today into the visit date, sets FirstActivation.
    void FormCreate();
    // The window became active: first shown, or back from a box or a window
    // opened from it. Reloads the stored visit at the current age.
    void FormActivate();
    void LoadVisit();
    void ShowAge();

    // Operator input, as the controls deliver it.
    void adoqr_cpfxBBCodeChange(const QString &code); // a baby chosen
    void DateTimePicker1Change(const QDate &date);
    void bsSkinDBSpinEdit7Change(const QString &text); // length box
    void bsSkinDBSpinEdit8Change(const QString &text); // weight box
    void bsSkinButton6Click();                         // 保存
    void bsSkinButton8Click();                         // 删除
    // A "生长发育曲线" button: CurrentBaby is already up to date; the snapshot
    // carries what is on screen.
    ChartSnapshot FillChartSnapshot() const;
    QString LookupBabyName(const QString &code) const;

    void Classify(Growth::MeasureKind kind);

    // Values written by the program: limited to the box's range, two decimals.
    void setLength(double cm);
    void setWeight(double kg);

    const QVector<Baby> &babies() const { return m_babies; }
    int babyIndex(const QString &code) const; // -1 when not in the list
    const Baby *baby() const;                 // the chosen one, or nullptr
    QString babyCode() const { return m_code; }
    QDate visitDate() const { return m_visitDate; }
    QString lengthText() const { return m_lengthText; }
    QString weightText() const { return m_weightText; }
    const Results &results() const { return m_results; }
    QString ageText() const { return m_ageText; }

    // Calculated fields of the row.
    QString cal_BMI() const; // "##0.000", empty when the length is 0 or not a number
    int cal_nl() const;      // calendar years from the birthday to the visit date
    int cal_day() const;     // age in days at the visit date

    int CurrentAgeDays = 0;
    bool FirstActivation = true;

    static constexpr double kLengthMin = 1, kLengthMax = 200;
    static constexpr double kWeightMin = 1, kWeightMax = 100;

signals:
    void changed();     // anything shown changed
    void babiesReset(); // the baby list was read again

private:
    void openBabyList();
    void calcFields();
    void warn(const QString &text);
    void inform(const QString &text);
    void fail(const QString &text);
    bool ask(const QString &text);
    void beforeBox();
    Growth::ClassifyInput classifyInput() const;

    QVector<Baby> m_babies;
    QHash<QString, int> m_byCode; // lower-case code -> row
    QString m_code;
    QDate m_visitDate;
    QString m_lengthText;
    QString m_weightText;
    Results m_results;
    QString m_ageText;
    bool m_loading = false;
    bool m_skipActivation = false;
};
