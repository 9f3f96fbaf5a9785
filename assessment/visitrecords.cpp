/*
 * Checks, finds, saves and deletes visits, each keyed by baby code and age in days, and turns
 * stored values into what the boxes show. CheckVisitInput() comes before save(), which parses the
 * texts again but does not repeat the checks of date, baby and ranges. find() and save() both read
 * the row through readVisit(), so the Stored values that either returns can be handed to the next
 * save() as seen, which lets it notice a change made in between.
 */
#include "assessment/visitrecords.h"

#include "assessment/age.h"
#include "assessment/classification.h"
#include "core/numfmt.h"
#include "db/conflict.h"
#include "db/connection.h"
#include "db/sqlstatement.h"

namespace Visits {

const char *const kDateBeforeBirthday = "[访问日期]不能小于生日，请输入有效日期！";
const char *const kNoBaby = "[宝宝姓名]不能为空！";
const char *const kNoLength = "[身长]不能为空！";
const char *const kNoWeight = "[体重]不能为空！";
// The limits are written out in these texts, apart from the constants that CheckVisitInput()
// compares with, so a changed constant needs its text changed too.
const char *const kLengthRange = "[身长]必须在1到200之间！";
const char *const kWeightRange = "[体重]必须在1到100之间！";
const char *const kHeadRange = "[头围]必须在20到60之间！";
const char *const kHeadNotANumber = "[头围]不是有效的数字！";
// These two words are also the stored values: positionValue() writes them and positionOf()
// compares with them. With a word changed, rows that hold the old one read as NotRecorded.
const char *const kLying = "卧位";
const char *const kStanding = "立位";
const char *const kSaved = "保存成功！";
const char *const kSaveFailed = "保存出错！";
const char *const kConfirmDelete = "确定要删除吗？";
const char *const kDeleted = "删除成功！";
const char *const kDeleteFailed = "删除出错！";
const char *const kNotMeasured = "未测量";

// A value beyond a limit comes out as that limit, so the text can differ from the stored number.
QString lengthBoxText(double cm)
{
    return NumFmt::fixed(qBound(kLengthMin, cm, kLengthMax), 2);
}

QString weightBoxText(double kg)
{
    return NumFmt::fixed(qBound(kWeightMin, kg, kWeightMax), 2);
}

// Lying is the fallback only where measuredPosition() still gives NotRecorded.
Growth::Position shownPosition(Growth::Position recorded, std::optional<int> ageDays)
{
    const Growth::Position p = Growth::measuredPosition(recorded, ageDays);
    return p == Growth::Position::NotRecorded ? Growth::Position::Lying : p;
}

// The measures pass through the box texts, limited and rounded to two decimals, so that a
// classification works on the numbers shown and not on the raw columns.
Growth::ClassifyInput shownInput(const Found &visit, const QString &sex, const QDate &birthday,
                                 const QDate &visitDate)
{
    Growth::ClassifyInput in;
    in.lengthText = lengthBoxText(visit.length);
    in.weightText = weightBoxText(visit.weight);
    in.sex = sex;
    in.birthday = birthday;
    in.visitDate = visitDate;
    // Without both dates there is no age, and shownPosition() is told so by nullopt rather than by
    // a made-up day 0.
    const bool aged = birthday.isValid() && visitDate.isValid();
    in.position =
        shownPosition(visit.position, aged ? std::optional<int>(AgeDays(birthday, visitDate)) : std::nullopt);
    return in;
}

QVariant positionValue(Growth::Position p)
{
    switch (p) {
    case Growth::Position::Lying:
        return QString::fromUtf8(kLying);
    case Growth::Position::Standing:
        return QString::fromUtf8(kStanding);
    case Growth::Position::NotRecorded:
        break;
    }
    // A null of string type, so the column gets NULL and not an empty text.
    return QVariant(QMetaType::fromType<QString>());
}

// NULL, an empty text and any word other than the two count as NotRecorded.
Growth::Position positionOf(const QVariant &stored)
{
    const QString word = stored.toString();
    if (word == QString::fromUtf8(kLying))
        return Growth::Position::Lying;
    if (word == QString::fromUtf8(kStanding))
        return Growth::Position::Standing;
    return Growth::Position::NotRecorded;
}

// For a lost connection the error text stands alone. Otherwise the general failure text leads, and
// the database's reason follows on a second line if there is one.
QString saveFailedText(const SaveResult &r)
{
    if (r.lost)
        return r.error;
    const QString reason = r.error.trimmed();
    return reason.isEmpty() ? QString::fromUtf8(kSaveFailed)
                            : QString::fromUtf8(kSaveFailed) + QStringLiteral("\n数据库的说明：") + reason;
}

namespace {
// The visit of a baby at an age, its stored values as the database gives them.
bool readVisit(Connection &c, const QString &babyCode, int day, Stored *row, QString *error,
               bool *lost = nullptr)
{
    // A visit that does not exist is no error: the result is true and row->exists stays false. The
    // values are kept as variants because save() compares them with the columns, where NULL and 0
    // differ.
    SqlStatement q(
        c, QStringLiteral("select VistDate,Length,Weight,BMI,HeadCirc,Position from cpfx where Bday=:day and "
                          "BBCode=:BBCodeS"));
    q.bind(QStringLiteral("day"), day);
    q.bind(QStringLiteral("BBCodeS"), babyCode);
    if (!q.exec()) {
        *error = q.error();
        if (lost)
            *lost = q.connectionLost();
        return false;
    }
    *row = Stored();
    if (q.next()) {
        row->exists = true;
        row->visitDate = q.value(QStringLiteral("VistDate"));
        row->length = q.value(QStringLiteral("Length"));
        row->weight = q.value(QStringLiteral("Weight"));
        row->bmi = q.value(QStringLiteral("BMI"));
        row->headCirc = q.value(QStringLiteral("HeadCirc"));
        row->position = q.value(QStringLiteral("Position"));
    }
    return true;
}
} // namespace

Found VisitStore::find(const QString &babyCode, int day) const
{
    Found f;
    if (!readVisit(m_conn, babyCode, day, &f.row, &f.error)) {
        f.ok = false;
        return f;
    }
    // The plain numbers below are for use in the boxes and no longer tell NULL from 0; f.row still
    // does, so it is the one to pass to save().
    f.exists = f.row.exists;
    f.length = f.row.length.toDouble(); // NULL reads as 0
    f.weight = f.row.weight.toDouble();
    f.head = f.row.headCirc.toDouble();
    f.position = positionOf(f.row.position);
    return f;
}

// Gives the first objection as a text to show, or a null string when there is none. A visit on the
// birthday itself passes, and the date check is skipped while either date is invalid.
QString CheckVisitInput(const VisitInput &in)
{
    if (in.birthday.isValid() && in.visitDate.isValid() && in.birthday > in.visitDate)
        return QString::fromUtf8(kDateBeforeBirthday);
    if (in.babyCode.trimmed().isEmpty())
        return QString::fromUtf8(kNoBaby);
    if (in.lengthText.trimmed().isEmpty())
        return QString::fromUtf8(kNoLength);
    if (in.weightText.trimmed().isEmpty())
        return QString::fromUtf8(kNoWeight);
    // A number outside its box's range (typed, or sent by the scale) is
    // refused; a text that is no number is the save's to report.
    double v = 0;
    if (Growth::parseMeasure(in.lengthText, &v) && (v < kLengthMin || v > kLengthMax))
        return QString::fromUtf8(kLengthRange);
    if (Growth::parseMeasure(in.weightText, &v) && (v < kWeightMin || v > kWeightMax))
        return QString::fromUtf8(kWeightRange);
    // Head circumference is optional: empty is not measured.
    if (!in.headText.trimmed().isEmpty()) {
        // Unlike length and weight, a head text that is no number is already refused here; save()
        // checks it once more.
        if (!Growth::parseMeasure(in.headText, &v))
            return QString::fromUtf8(kHeadNotANumber);
        if (v < kHeadMin || v > kHeadMax)
            return QString::fromUtf8(kHeadRange);
    }
    return QString();
}

// seen selects the way of writing. Null writes in any case, over a stored row too. With
// seen->exists true, the row is updated only while it still holds the seen values; with it false,
// the visit is inserted only if none has appeared since. All texts are parsed before the
// transaction begins, so bad input never reaches the database.
SaveResult VisitStore::save(const VisitInput &in, int day, const Stored *seen)
{
    SaveResult r;
    double length = 0, weight = 0;
    if (!Growth::parseMeasure(in.lengthText, &length)) {
        r.status = SaveResult::NotANumber;
        r.message = QString::fromUtf8(Growth::kLengthNotANumber);
        return r;
    }
    if (!Growth::parseMeasure(in.weightText, &weight)) {
        r.status = SaveResult::NotANumber;
        r.message = QString::fromUtf8(Growth::kWeightNotANumber);
        return r;
    }
    // The BMI below divides by the length.
    if (length == 0) {
        r.status = SaveResult::NotANumber;
        r.message = QString::fromUtf8(Growth::kLengthZero);
        return r;
    }
    // Centimetres become metres, and the result is rounded to three decimals before it is stored:
    // 4.2 kg at 55 cm is 4.2/0.3025 = 13.8843, stored as 13.884.
    const double bmi = NumFmt::fixed(weight / ((length / 100) * (length / 100)), 3).toDouble();
    QVariant head(QMetaType::fromType<double>()); // NULL: not measured
    if (!in.headText.trimmed().isEmpty()) {
        double cm = 0;
        if (!Growth::parseMeasure(in.headText, &cm)) {
            r.status = SaveResult::NotANumber;
            r.message = QString::fromUtf8(kHeadNotANumber);
            return r;
        }
        head = cm;
    }

    // The write and the reading back stand or fall together: never two rows
    // for a day, never half a visit. Written with the check in its where
    // clause (or as an insert that a stored row turns into nothing), another
    // workstation's change cannot come between the check and the write.
    Transaction t(m_conn);
    if (!t.isActive()) {
        r.status = SaveResult::Failed;
        r.error = t.lastError();
        r.lost = t.connectionLost();
        return r;
    }
    QString text;
    if (!seen)
        text = QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI,HeadCirc,Position) "
                              "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI,:HeadCirc,:Position) "
                              "on conflict (BBCode,Bday) do update set VistDate=excluded.VistDate,"
                              "Length=excluded.Length,Weight=excluded.Weight,BMI=excluded.BMI,"
                              "HeadCirc=excluded.HeadCirc,Position=excluded.Position");
    else if (seen->exists)
        text = QStringLiteral("update cpfx set vistdate=:vistdate,length=:length,Weight=:Weight,BMI=:BMI,"
                              "HeadCirc=:HeadCirc,Position=:Position "
                              "where BBCode=:BBCode and BDay=:BDay and ") +
               Conflict::unchanged({QStringLiteral("VistDate"), QStringLiteral("Length"),
                                    QStringLiteral("Weight"), QStringLiteral("BMI"),
                                    QStringLiteral("HeadCirc"), QStringLiteral("Position")});
    else
        text = QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI,HeadCirc,Position) "
                              "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI,:HeadCirc,:Position) "
                              "on conflict (BBCode,Bday) do nothing");
    SqlStatement q(m_conn, text);
    q.bind(QStringLiteral("BDay"), day);
    q.bind(QStringLiteral("BBCode"), in.babyCode);
    q.bind(QStringLiteral("VistDate"), in.visitDate);
    q.bind(QStringLiteral("Length"), length);
    q.bind(QStringLiteral("Weight"), weight);
    q.bind(QStringLiteral("BMI"), bmi);
    q.bind(QStringLiteral("HeadCirc"), head);
    q.bind(QStringLiteral("Position"), positionValue(in.position));
    // Only the update text has the old_ parameters. They pair with the columns given to
    // Conflict::unchanged() above, so a column added there needs its old value bound here.
    if (seen && seen->exists) {
        q.bind(QStringLiteral("old_VistDate"), seen->visitDate);
        q.bind(QStringLiteral("old_Length"), seen->length);
        q.bind(QStringLiteral("old_Weight"), seen->weight);
        q.bind(QStringLiteral("old_BMI"), seen->bmi);
        q.bind(QStringLiteral("old_HeadCirc"), seen->headCirc);
        q.bind(QStringLiteral("old_Position"), seen->position);
    }
    if (!q.exec()) {
        r.status = SaveResult::Failed;
        r.error = q.error();
        r.lost = q.connectionLost();
        return r;
    }
    // No row touched means that the visit was changed or deleted since it was seen, or that
    // another one was inserted first. Nothing is written and r.row is not filled, so the current
    // values have to be fetched with find().
    if (q.rowsAffected() == 0) {
        r.status = SaveResult::Changed;
        return r;
    }
    // What the next save of this workstation compares with.
    if (!readVisit(m_conn, in.babyCode, day, &r.row, &r.error, &r.lost)) {
        r.status = SaveResult::Failed;
        return r;
    }
    // The row was read back inside the transaction, so after a failed commit r.row holds values
    // that may not be stored; look at the status before using it.
    if (!t.commit()) {
        r.status = SaveResult::Failed;
        r.error = t.lastError();
        r.lost = t.connectionLost();
    }
    return r;
}

// Deletes without comparing with what was seen. A visit that is already gone counts as success,
// since only a failed statement gives false; error may be null.
bool VisitStore::remove(const QString &babyCode, int day, QString *error)
{
    SqlStatement q(m_conn, QStringLiteral("delete from cpfx where BBCode=:BBCode and BDay=:BDay"));
    q.bind(QStringLiteral("BBCode"), babyCode);
    q.bind(QStringLiteral("BDay"), day);
    const bool ok = q.exec();
    if (!ok && error)
        *error = q.error();
    return ok;
}

} // namespace Visits
