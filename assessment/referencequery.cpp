/*
 * Builds SQL text and runs none of it. variant() turns a named case into a generic table and a
 * Bvalue expression for text(), which sets them into one fixed select; rangeBetweenParams() gives
 * a condition to append to the result. The string arguments are pasted in as they stand, so they
 * must be column expressions and parameter names, never values.
 */
#include "assessment/referencequery.h"

namespace ReferenceQuery {

// 3.5 kg at 50 cm gives 3.5/0.25 = 14; a length of 0 makes the divisor null and so the BMI null
// instead of a division error.
const char *const kBmiExpr = "b.weight/nullif((b.length/100)*(b.length/100),0)";

Sex sexOf(const QString &gender)
{
    return gender == QStringLiteral("男") ? Sex::Boys : Sex::Girls;
}

QString text(Sex sex, Generic generic, const QString &bvalue, Form form)
{
    const QString g = generic == Generic::Bmi      ? QStringLiteral("a")
                      : generic == Generic::Length ? QStringLiteral("a1")
                                                   : QStringLiteral("a2");
    const QString prefix = sex == Sex::Boys ? QStringLiteral("Boy") : QStringLiteral("Gir");

    QString s = QStringLiteral(
        "select a.day,a.sd0 as sd0bmi,a.sd2 as sd2bmi,a.sd3 as sd3bmi,a.sd2neg as sd2negbmi,"
        "a.sd3neg as sd3negbmi,a1.sd0 as sd0len,a1.sd2 as sd2len,a1.sd3 as sd3len,a1.sd2neg as sd2neglen,"
        "a1.sd3neg as sd3neglen,a2.sd0 as sd0wei,a2.sd2 as sd2wei,a2.sd3 as sd3wei,a2.sd2neg as sd2negwei,"
        "a2.sd3neg as sd3negwei,b.length,b.weight,b.weight/nullif((b.length/100)*(b.length/100),0) As BMI,");
    s += QStringLiteral("%1.sd0,%1.sd2,%1.sd3,%1.sd2neg,%1.sd3neg,").arg(g);
    s += bvalue + QStringLiteral(" as Bvalue,") + g + QStringLiteral(".sd");
    s += QStringLiteral(
             " from ((%1BMI a inner join %1Len a1 on a.day=a1.day) inner join %1Wei a2 on a.day=a2.day)")
             .arg(prefix);

    const QLatin1String join("left join (select * from cpfx where BBCode=:BBCode) b on a.day=b.bday");
    switch (form) {
    case Form::Day:
        s += join + QLatin1String(" where a.day=:day");
        break;
    case Form::Full:
        s += QLatin1Char(' ') + join;
        break;
    // On a day without a visit the left join leaves b.length null; coalesce makes it 0, so one
    // condition drops those days too.
    case Form::MeasuredOnly:
        s += QLatin1Char(' ') + join + QLatin1String(" where coalesce(b.length,0)<>0");
        break;
    }
    return s;
}

QString variant(Variant v, Sex sex, Form form, const QString &field)
{
    switch (v) {
    case Variant::Length:
        return text(sex, Generic::Length, QStringLiteral("b.length"), form);
    case Variant::Weight:
        return text(sex, Generic::Weight, QStringLiteral("b.weight"), form);
    case Variant::Bmi:
        return text(sex, Generic::Bmi, QLatin1String(kBmiExpr), form);
    case Variant::Overall:
    case Variant::Day:
        return text(sex, Generic::Bmi, QStringLiteral("b.length"), form);
    case Variant::AnniversaryPoint:
        return text(sex, Generic::Length, QStringLiteral("b.") + field, form);
    }
    return QString();
}

namespace {
QString lead(Form form)
{
    return form == Form::Full ? QStringLiteral(" where a.day") : QStringLiteral(" and a.day");
}
} // namespace

// Both ends belong to the range. With from "a" and to "b" a full form gets " where a.day between
// :a and :b"; the other forms get the same with "and" in place of "where".
QString rangeBetweenParams(Form form, const QString &from, const QString &to)
{
    return lead(form) + QStringLiteral(" between :%1 and :%2").arg(from, to);
}

} // namespace ReferenceQuery
