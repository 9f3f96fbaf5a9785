/*
 * Supplies the texts, units and column names that go with each kind of curve. The functions keep
 * no state and depend on their argument alone. The switches list every enumerator and have no
 * default, so a compiler that checks enum switches points at each place a new kind must be added.
 * Kinds that break out share the return after the switch, which outside buttonCaption() means that
 * Overall is answered like Length.
 */
#include "charts/chartkinds.h"

namespace CurveKinds {

QString buttonCaption(CurveKind kind)
{
    switch (kind) {
    case CurveKind::Length:
        return QStringLiteral("身长生长发育曲线");
    case CurveKind::Weight:
        return QStringLiteral("体重生长发育曲线");
    case CurveKind::Bmi:
        return QStringLiteral("BMI生长发育曲线");
    case CurveKind::WeightForLength:
        return QStringLiteral("体重-身长曲线");
    case CurveKind::Head:
        return QStringLiteral("头围生长发育曲线");
    case CurveKind::Overall:
        break;
    }
    return QStringLiteral("综合发育指标生长发育曲线");
}

// The position in the list is the series number: 0 to 4 run from the highest line through the
// standard value at 2 to the lowest, and 5 is the measured series. Reordering a list would put
// names on the wrong lines.
QStringList seriesTitles(CurveKind measure)
{
    switch (measure) {
    case CurveKind::Weight:
        return {QStringLiteral("严重超重"), QStringLiteral("体重过重"),     QStringLiteral("标准值"),
                QStringLiteral("体重不足"), QStringLiteral("严重体重不足"), QStringLiteral("实测值")};
    case CurveKind::Bmi:
        return {QStringLiteral("肥胖"), QStringLiteral("超重"),     QStringLiteral("标准值"),
                QStringLiteral("消瘦"), QStringLiteral("严重消瘦"), QStringLiteral("实测值")};
    case CurveKind::WeightForLength:
        return {QStringLiteral("肥胖"), QStringLiteral("超重"),     QStringLiteral("标准值"),
                QStringLiteral("消瘦"), QStringLiteral("重度消瘦"), QStringLiteral("实测值")};
    case CurveKind::Head:
        return {QStringLiteral("头围严重偏大"), QStringLiteral("头围偏大"),     QStringLiteral("标准值"),
                QStringLiteral("头围偏小"),     QStringLiteral("头围严重偏小"), QStringLiteral("实测值")};
    case CurveKind::Length:
    case CurveKind::Overall:
        break;
    }
    return {QStringLiteral("非常高大"), QStringLiteral("高大"),     QStringLiteral("标准值"),
            QStringLiteral("矮小"),     QStringLiteral("严重矮小"), QStringLiteral("实测值")};
}

QString chartTitle(CurveKind measure)
{
    switch (measure) {
    case CurveKind::Weight:
        return QStringLiteral("体重--年龄");
    case CurveKind::Bmi:
        return QStringLiteral("BMI--年龄");
    case CurveKind::Head:
        return QStringLiteral("头围--年龄");
    case CurveKind::WeightForLength:
        return QStringLiteral("体重--身长");
    case CurveKind::Length:
    case CurveKind::Overall:
        break;
    }
    return QStringLiteral("身长--年龄");
}

QString axisCaption(CurveKind measure)
{
    switch (measure) {
    case CurveKind::Weight:
    // Weight against length still has weight on its vertical axis; only the horizontal one
    // differs, and lengthAxisCaption() names that.
    case CurveKind::WeightForLength:
        return QStringLiteral("体重(kg)");
    case CurveKind::Bmi:
        return QStringLiteral("BMI(Kg/㎡)");
    case CurveKind::Head:
        return QStringLiteral("头围(cm)");
    case CurveKind::Length:
    case CurveKind::Overall:
        break;
    }
    return QStringLiteral("身长(cm)");
}

QString markerColumn(CurveKind measure)
{
    switch (measure) {
    case CurveKind::Weight:
        return QStringLiteral("Weight");
    case CurveKind::Bmi:
        return QStringLiteral("BMI");
    case CurveKind::Head:
        return QStringLiteral("HeadCirc");
    case CurveKind::WeightForLength:
        // Its points are pairs of length and weight, which no single column holds, so callers must
        // expect an empty name here.
        return QString();
    case CurveKind::Length:
    case CurveKind::Overall:
        break;
    }
    return QStringLiteral("Length");
}

QString unit(CurveKind measure)
{
    // Whatever is neither a weight nor a BMI is in centimetres, Overall included.
    return measure == CurveKind::Weight || measure == CurveKind::WeightForLength ? QStringLiteral("kg")
           : measure == CurveKind::Bmi                                           ? QStringLiteral("kg/㎡")
                                                                                 : QStringLiteral("cm");
}

QString weightForLengthTitle(bool forHeight)
{
    return forHeight ? QStringLiteral("体重-身高（2–5岁，立位）")
                     : QStringLiteral("体重-身长（0–2岁，卧位）");
}

QString lengthAxisCaption(bool forHeight)
{
    return forHeight ? QStringLiteral("身高(cm)") : QStringLiteral("身长(cm)");
}

} // namespace CurveKinds
