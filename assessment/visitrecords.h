#pragma once

#include "assessment/classification.h"
#include "assessment/whoindicators.h"

#include <QDate>
#include <QString>
#include <QVariant>

class Connection;

// The visits of CpFx: at most one row per baby code and age in days.
namespace Visits {

struct VisitInput
{
    QString babyCode;
    QDate birthday; // invalid when no baby is chosen
    QDate visitDate;
    QString lengthText; // the boxes' texts as shown
    QString weightText;
    QString headText; // empty: head circumference not measured
    // How the length was measured; NotRecorded stores nothing (the usual
    // position for the age).
    Growth::Position position = Growth::Position::NotRecorded;
};

// A visit's row as this workstation read or wrote it, the values as the
// database gave them: a save compares the stored row with it to tell whether
// another workstation changed (added, deleted) the visit since.
struct Stored
{
    bool exists = false;
    QVariant visitDate, length, weight, bmi, headCirc, position;
};

// The stored length and weight of a baby at an age.
struct Found
{
    bool ok = true; // false on a database error (error holds its text)
    bool exists = false;
    double length = 0;
    double weight = 0;
    double head = 0; // 0: not measured
    Growth::Position position = Growth::Position::NotRecorded;
    QString error;
    Stored row; // as read
};

// The ranges of the length and weight boxes; a value outside is not saved.
constexpr double kLengthMin = 1, kLengthMax = 200;
constexpr double kWeightMin = 1, kWeightMax = 100;
constexpr double kHeadMin = 20, kHeadMax = 60;

// The texts the length and weight boxes show for a value the program puts
// into them (a stored visit, the scale): limited to the box's range, two
// decimals.
QString lengthBoxText(double cm);
QString weightBoxText(double kg);
// The position the window's choice shows for a recorded one: that one, or
// without one the usual one for the age (lying without an age).
Growth::Position shownPosition(Growth::Position recorded, std::optional<int> ageDays);

// A stored visit as the assessment window holds it once it has loaded it
// (boxes, position): what the chart's tool tips classify, so that they say
// what the window says.
Growth::ClassifyInput shownInput(const Found &visit, const QString &sex, const QDate &birthday,
                                 const QDate &visitDate);

// The stored words of the positions, and back ('卧位' lying, '立位' standing;
// anything else, NULL included, not recorded).
QVariant positionValue(Growth::Position p);
Growth::Position positionOf(const QVariant &stored);

// The checks before a save, in order; the first failing check's warning, or
// an empty text when the input may be saved.
QString CheckVisitInput(const VisitInput &in);

struct SaveResult
{
    enum Status {
        Saved,
        NotANumber, // a box text is not a number or the length is 0: nothing written
        Failed,     // the database refused: nothing of the visit was written
        Changed,    // the stored visit is no longer the one read: nothing written
    };
    Status status = Saved;
    QString message; // what NotANumber reports
    QString error;   // the engine's text of Failed
    // Failed because the connection to the server was lost: error is then
    // the whole text for the operator (Connection::lostMessage).
    bool lost = false;
    Stored row; // the visit as written (Saved)
};

// What "保存" tells of a save the database refused: kSaveFailed and the
// engine's reason, or the lost connection's own text.
QString saveFailedText(const SaveResult &r);

// The visits of CpFx, each statement on a query of its own.
class VisitStore
{
public:
    explicit VisitStore(Connection &c) : m_conn(c) {}

    Found find(const QString &babyCode, int day) const;
    // Inserts the visit of (babyCode, day) or replaces the one stored, in one
    // transaction. BMI is stored as its "##0.000" text read back. With seen,
    // only while the stored visit is still that one (none stored when it did
    // not exist); otherwise nothing is written and the result is Changed.
    // Without seen, whatever is stored is replaced.
    SaveResult save(const VisitInput &in, int day, const Stored *seen = nullptr);
    // Deletes the visit of (babyCode, day); deleting nothing is a success.
    bool remove(const QString &babyCode, int day, QString *error = nullptr);

private:
    Connection &m_conn;
};

extern const char *const kDateBeforeBirthday; // "[访问日期]不能小于生日，请输入有效日期！"
extern const char *const kNoBaby;             // "[宝宝姓名]不能为空！"
extern const char *const kNoLength;           // "[身长]不能为空！"
extern const char *const kNoWeight;           // "[体重]不能为空！"
extern const char *const kLengthRange;        // "[身长]必须在1到200之间！"
extern const char *const kWeightRange;        // "[体重]必须在1到100之间！"
extern const char *const kHeadRange;          // "[头围]必须在20到60之间！"
extern const char *const kHeadNotANumber;     // "[头围]不是有效的数字！"
extern const char *const kLying;              // "卧位"
extern const char *const kStanding;           // "立位"
extern const char *const kSaved;              // "保存成功！"
extern const char *const kSaveFailed;         // "保存出错！"
extern const char *const kConfirmDelete;      // "确定要删除吗？"
extern const char *const kDeleted;            // "删除成功！"
extern const char *const kDeleteFailed;       // "删除出错！"
extern const char *const kNotMeasured;        // "未测量": no head circumference

} // namespace Visits
