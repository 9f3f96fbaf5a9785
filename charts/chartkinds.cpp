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
    case CurveKind::Overall:
        break;
    }
    return QStringLiteral("综合发育指标生长发育曲线");
}

QStringList seriesTitles(CurveKind measure)
{
    switch (measure) {
    case CurveKind::Weight:
        return {QStringLiteral("严重超重"), QStringLiteral("体重过重"),     QStringLiteral("标准值"),
                QStringLiteral("体重不足"), QStringLiteral("严重体重不足"), QStringLiteral("实测值")};
    case CurveKind::Bmi:
        return {QStringLiteral("肥胖"), QStringLiteral("超重"),     QStringLiteral("标准值"),
                QStringLiteral("消瘦"), QStringLiteral("严重消瘦"), QStringLiteral("实测值")};
    case CurveKind::Length:
    case CurveKind::Overall:
        break;
    }
    return {QStringLiteral("非常高大"), QStringLiteral("高大"),     QStringLiteral("标准值"),
            QStringLiteral("矮小"),     QStringLiteral("严重矮小"), QStringLiteral("实测值")};
}

QString chartTitle(CurveKind measure)
{
    return measure == CurveKind::Weight ? QStringLiteral("体重--年龄")
           : measure == CurveKind::Bmi  ? QStringLiteral("BMI--年龄")
                                        : QStringLiteral("身长--年龄");
}

QString axisCaption(CurveKind measure)
{
    return measure == CurveKind::Weight ? QStringLiteral("体重(kg)")
           : measure == CurveKind::Bmi  ? QStringLiteral("BMI(Kg/㎡)")
                                        : QStringLiteral("身长(cm)");
}

QString markerColumn(CurveKind measure)
{
    return measure == CurveKind::Weight ? QStringLiteral("Weight")
           : measure == CurveKind::Bmi  ? QStringLiteral("BMI")
                                        : QStringLiteral("Length");
}

QString unit(CurveKind measure)
{
    return measure == CurveKind::Weight ? QStringLiteral("kg")
           : measure == CurveKind::Bmi  ? QStringLiteral("kg/㎡")
                                        : QStringLiteral("cm");
}

} // namespace CurveKinds
