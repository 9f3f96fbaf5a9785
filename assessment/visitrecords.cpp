#include "assessment/visitrecords.h"

#include "assessment/classification.h"
#include "core/numfmt.h"
#include "db/connection.h"
#include "db/query.h"

namespace Visits {

const char *const kDateBeforeBirthday = "[访问日期]不能小于生日，请输入有效日期！";
const char *const kNoBaby = "[宝宝姓名]不能为空！";
const char *const kNoLength = "[身长]不能为空！";
const char *const kNoWeight = "[体重]不能为空！";
const char *const kLengthRange = "[身长]必须在1到200之间！";
const char *const kWeightRange = "[体重]必须在1到100之间！";
const char *const kSaved = "保存成功！";
const char *const kSaveFailed = "保存出错！";
const char *const kConfirmDelete = "确定要删除吗？";
const char *const kDeleted = "删除成功！";
const char *const kDeleteFailed = "删除出错！";

Found VisitStore::find(const QString &babyCode, int day) const
{
    Found f;
    Query q(m_conn);
    q.setSql(QStringLiteral("select Length,Weight from cpfx where Bday=:day and BBCode=:BBCodeS"));
    q.setParam(QStringLiteral("day"), day);
    q.setParam(QStringLiteral("BBCodeS"), babyCode);
    if (!q.open()) {
        f.ok = false;
        f.error = q.lastError();
        return f;
    }
    f.exists = !q.isEmpty();
    if (f.exists) {
        f.length = q.asDouble(QStringLiteral("Length"));
        f.weight = q.asDouble(QStringLiteral("Weight"));
    }
    return f;
}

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
    return QString();
}

SaveResult VisitStore::save(const VisitInput &in, int day)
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
    if (length == 0) {
        r.status = SaveResult::NotANumber;
        r.message = QString::fromUtf8(Growth::kLengthZero);
        return r;
    }
    const double bmi = NumFmt::fixed(weight / ((length / 100) * (length / 100)), 3).toDouble();

    // The look-up and the write stand or fall together: never two rows for a
    // day, never half a visit.
    Transaction t(m_conn);
    Query q(m_conn);
    auto fail = [&] {
        r.status = SaveResult::Failed;
        r.error = q.lastError();
        return r;
    };
    if (!t.isActive()) {
        r.status = SaveResult::Failed;
        r.error = t.lastError();
        return r;
    }
    q.setSql(QStringLiteral("select * from cpfx where Bday=:Bday and BBCode=:BBCode"));
    q.setParam(QStringLiteral("Bday"), day);
    q.setParam(QStringLiteral("BBCode"), in.babyCode);
    if (!q.open())
        return fail();
    const bool exists = !q.isEmpty();
    if (exists)
        q.setSql(QStringLiteral("update cpfx set vistdate=:vistdate,length=:length,Weight=:Weight,BMI=:BMI  "
                                "where BBCode=:BBCode and BDay=:BDay"));
    else
        q.setSql(QStringLiteral("insert into cpfx(BDay,BBCode,VistDate,Length,Weight,BMI)"
                                "values(:BDay,:BBCode,:VistDate,:Length,:Weight,:BMI)"));
    q.setParam(QStringLiteral("BDay"), day);
    q.setParam(QStringLiteral("BBCode"), in.babyCode);
    q.setParam(QStringLiteral("VistDate"), in.visitDate);
    q.setParam(QStringLiteral("Length"), length);
    q.setParam(QStringLiteral("Weight"), weight);
    q.setParam(QStringLiteral("BMI"), bmi);
    if (!q.exec())
        return fail();
    if (!t.commit()) {
        r.status = SaveResult::Failed;
        r.error = t.lastError();
    }
    return r;
}

bool VisitStore::remove(const QString &babyCode, int day, QString *error)
{
    Query q(m_conn);
    q.setSql(QStringLiteral("delete from cpfx where BBCode=:BBCode and BDay=:BDay"));
    q.setParam(QStringLiteral("BBCode"), babyCode);
    q.setParam(QStringLiteral("BDay"), day);
    const bool ok = q.exec();
    if (!ok && error)
        *error = q.lastError();
    return ok;
}

} // namespace Visits
