#pragma once

#include <QString>

// The family of statements through which everything reads the growth
// reference tables: the three tables of one sex joined on `day`, left-joined
// with one baby's visits (:BBCode), with 26 result columns. Each member is
// the same text with at most four substitutions: sex, the generic table
// behind sd0..sd3neg and sd, the expression of Bvalue, and the form (the end
// of the text).
namespace ReferenceQuery {

enum class Sex { Boys, Girls };
enum class Generic { Bmi, Length, Weight }; // aliases a, a1, a2
enum class Form {
    Day,          // one day: "... where a.day=:day"
    Full,         // every day, no where clause
    MeasuredOnly, // the days with a visit of non-zero length
};
enum class Variant { Length, Weight, Bmi, Overall, Day, AnniversaryPoint };

// "男" selects the boys' tables; any other text, empty included, the girls'.
Sex sexOf(const QString &gender);

extern const char *const kBmiExpr; // "b.weight/nullif((b.length/100)*(b.length/100),0)"

QString text(Sex sex, Generic generic, const QString &bvalue, Form form);

// A named member. For AnniversaryPoint, field is the curve's stored column:
// "Length", "Weight" or "BMI"; the other variants ignore it.
QString variant(Variant v, Sex sex, Form form, const QString &field = QString());

// Day ranges appended by the curves: a full form has no where clause yet, a
// measured-only form has one.
QString rangeBetweenParams(Form form, const QString &from, const QString &to); // ":from", ":to"

} // namespace ReferenceQuery
