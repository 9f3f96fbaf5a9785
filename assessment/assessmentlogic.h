#pragma once

#include "app/outcome.h"
#include "app/session.h"
#include "assessment/chartsnapshot.h"
#include "assessment/classification.h"
#include "assessment/visitrecords.h"
#include "db/babystore.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVector>

#include <optional>

class Connection;
class ReferenceLines;

// What the assessment window does, without its widgets: the baby list, the
// one unsaved row the controls are bound to (baby, visit date, the two box
// texts), the age, the result labels, and the order in which choosing,
// typing, saving and deleting run ages, classification and visit records.
// The window shows what this holds after every changed() and feeds it the
// operator's input. What the commands have to tell the operator goes into the
// Outcome they are given; a command that stopped at a question runs again
// with its answer (app/outcome.h).
class AssessmentLogic : public QObject
{
    Q_OBJECT
public:
    struct Baby : BabySummary
    {
        QDateTime birthday() const
        {
            return birthDate.isValid() ? QDateTime(birthDate, birthTime) : QDateTime();
        }
    };

    // One result row: the word, the deviation, the z-score and percentile.
    struct MeasureResult
    {
        QString word, deviation, z, percentile;
        Growth::ResultState state = Growth::ResultState::None;
        Growth::ResultState zState = Growth::ResultState::None; // the word's state beyond ±3
    };

    // The result labels and the BMI label, with what each word says.
    struct Results
    {
        QString bmi;
        MeasureResult length, weight, bmiForAge;
        // Beyond the overall word's three: weight against length (height
        // from 731 days), and head circumference when it was measured.
        MeasureResult weightForLength, head;
        QString overallWord; // the overall row has no z-score
        Growth::ResultState overallState = Growth::ResultState::None;
        bool visible = false; // all result labels, shown and hidden together

        MeasureResult &of(Growth::MeasureKind kind)
        {
            return kind == Growth::mkLength ? length : kind == Growth::mkWeight ? weight : bmiForAge;
        }
    };

    AssessmentLogic(Connection &c, ReferenceLines &lines, Session &session, QObject *parent = nullptr);

    static const char *const kNoMeasures;         // "请输入宝宝的身长和体重！"
    static const char *const kLengthStillDefault; // "[身长]仍是默认值50，确定保存吗？"
    static const char *const kWeightStillDefault; // "[体重]仍是默认值5，确定保存吗？"
    static const char *const kConfirmChangeBaby;  // asked before typed values give way to another baby

    // Puts today into the visit date; the first activation then takes the
    // front-page baby.
    void open();
    // The window became active: first shown, or back from a box or a window
    // opened from it. Reloads the stored visit at the current age.
    void activated(Outcome &out);
    void loadVisit(Outcome &out);
    void showAge();

    // Operator input, as the controls deliver it.
    void chooseBaby(Outcome &out, const QString &code);
    // The operator chose a baby in the chooser: with values entered and not
    // saved, asks first; Cancel keeps the baby and the values.
    void babyChosen(Outcome &out, const QString &code);
    void visitDateChanged(Outcome &out, const QDate &date);
    void lengthEdited(Outcome &out, const QString &text);
    void weightEdited(Outcome &out, const QString &text);
    // The operator finished typing in a box (Enter, or the focus left it): a
    // text held back while it was the beginning of a number is checked now.
    void lengthFinished(Outcome &out);
    void weightFinished(Outcome &out);
    // Head circumference: optional, empty is not measured.
    void headEdited(Outcome &out, const QString &text);
    void headFinished(Outcome &out);
    // "卧位" or "立位" chosen for the length.
    void positionChosen(Outcome &out, Growth::Position position);
    void saveVisit(Outcome &out);   // "保存"
    void deleteVisit(Outcome &out); // "删除"
    // A "生长发育曲线" button: the session's current baby is already up to
    // date; the snapshot carries what is on screen.
    ChartSnapshot chartSnapshot() const;

    // False when it told a warning or an error.
    bool classify(Outcome &out, Growth::MeasureKind kind);

    // Values written by the program into both boxes: each limited to its
    // box's range, two decimals; then classified.
    void setMeasures(Outcome &out, double cm, double kg);

    const Baby *baby() const; // the chosen one as last read, or nullptr
    QString babyCode() const { return m_code; }
    QDate visitDate() const { return m_visitDate; }
    QString lengthText() const { return m_lengthText; }
    QString weightText() const { return m_weightText; }
    QString headText() const { return m_headText; }
    // How the length is taken as measured: what the visit recorded, or the
    // usual position for the age (lying below 731 days).
    Growth::Position position() const { return m_position; }
    const Results &results() const { return m_results; }
    QString ageText() const { return m_ageText; }
    Session &session() const { return m_session; }

    // Calculated fields of the row.
    QString storedBmiText() const; // "##0.000", empty when the length is 0 or not a number
    int ageYears() const;          // calendar years from the birthday to the visit date
    int ageDays() const;           // age in days at the visit date

    int currentAgeDays = 0;
    bool firstActivation = true;

signals:
    void changed(); // anything shown changed

private:
    // The chosen baby's row, read by its code.
    void readChosenBaby();
    void calcFields();
    // A box is told: the window shows it once the command has returned.
    void warn(Outcome &out, const QString &text);
    void inform(Outcome &out, const QString &text);
    void fail(Outcome &out, const QString &text);
    // A question: nothing while it waits for its answer.
    std::optional<bool> ask(Outcome &out, const QString &text);
    // A question whose return keeps what the boxes hold, whatever the answer.
    std::optional<bool> askKeepingInput(Outcome &out, const QString &text);
    void beforeBox();
    Growth::ClassifyInput classifyInput() const;
    // A box's text changed: its measure, then BMI, stopping at the first
    // warning, so one change raises at most one box.
    void classifyEdited(Outcome &out, Growth::MeasureKind kind);
    // Weight-for-length/height and head circumference from the boxes as they
    // stand; false when it told a warning or an error.
    bool assessMore(Outcome &out);
    std::optional<int> knownAge() const;

    Connection &m_conn;
    ReferenceLines &m_lines;
    Session &m_session;
    BabyStore m_babyStore;
    Visits::VisitStore m_visits;
    std::optional<Baby> m_baby;
    QString m_code;
    QDate m_visitDate;
    QString m_lengthText;
    QString m_weightText;
    QString m_headText;
    Growth::Position m_position = Growth::Position::Lying;
    Results m_results;
    QString m_ageText;
    // A box holds the beginning of a number whose check waits for its end.
    bool m_lengthPending = false;
    bool m_weightPending = false;
    bool m_headPending = false;
    // Since the last load: a box still holds the default put in for a day
    // without a visit, entered by neither the operator nor the scale.
    bool m_lengthDefault = false;
    bool m_weightDefault = false;
    // A value was entered since the last load or save.
    bool m_unsaved = false;
    // The visit at the baby and age of the boxes as this window last read or
    // wrote it: a save asks before it overwrites a visit that another
    // workstation changed, added or deleted since.
    struct SeenVisit
    {
        bool known = false;
        QString code;
        int day = 0;
        Visits::Stored row;
    } m_seen;
    bool m_loading = false;
    bool m_skipActivation = false;
};
