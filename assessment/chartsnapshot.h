#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the assessment window shows when a chart window opens, saved or not:
// the texts of the assessment report, named as its variables.
struct ChartSnapshot
{
    QString visitDate; // with the time of day only when not midnight
    QString name;      // the baby's name from the register
    QString petName;
    QString ageText;
    QString gender;
    QString ageDays;
    QString length;                                            // in its shortest form (75.5)
    QString weight;                                            // likewise
    QString bmi;                                               // "##0.00"
    QString lengthWord, weightWord, bmiWord, overallWord;      // category words and the overall word
    QString lengthDeviation, weightDeviation, bmiDeviation;    // deviations as shown
    QString lengthZ, weightZ, bmiZ;                            // z-scores as shown ("+1.70")
    QString lengthPercentile, weightPercentile, bmiPercentile; // percentiles as shown ("95.5", "<0.1")
    QString position;                                          // "卧位" or "立位"
    QString head;                                              // head circumference, empty when not measured
    // Weight-for-length/height and head circumference rows as shown.
    QString wflWord, wflDeviation, wflZ, wflPercentile;
    QString headWord, headDeviation, headZ, headPercentile;

    // (report variable, text) in the order above.
    QList<QPair<QString, QString>> variables() const
    {
        return {{QStringLiteral("CPDate"), visitDate},
                {QStringLiteral("BBName"), name},
                {QStringLiteral("BBSName"), petName},
                {QStringLiteral("BBArge"), ageText},
                {QStringLiteral("BBSex"), gender},
                {QStringLiteral("BBDay"), ageDays},
                {QStringLiteral("BBLen"), length},
                {QStringLiteral("BBWei"), weight},
                {QStringLiteral("BBBmi"), bmi},
                {QStringLiteral("LLen"), lengthWord},
                {QStringLiteral("LWei"), weightWord},
                {QStringLiteral("LBmi"), bmiWord},
                {QStringLiteral("LTog"), overallWord},
                {QStringLiteral("VLen"), lengthDeviation},
                {QStringLiteral("VWei"), weightDeviation},
                {QStringLiteral("VBmi"), bmiDeviation},
                {QStringLiteral("ZLen"), lengthZ},
                {QStringLiteral("ZWei"), weightZ},
                {QStringLiteral("ZBmi"), bmiZ},
                {QStringLiteral("PLen"), lengthPercentile},
                {QStringLiteral("PWei"), weightPercentile},
                {QStringLiteral("PBmi"), bmiPercentile},
                {QStringLiteral("BBPos"), position},
                {QStringLiteral("BBHead"), head},
                {QStringLiteral("LWfl"), wflWord},
                {QStringLiteral("VWfl"), wflDeviation},
                {QStringLiteral("ZWfl"), wflZ},
                {QStringLiteral("PWfl"), wflPercentile},
                {QStringLiteral("LHead"), headWord},
                {QStringLiteral("VHead"), headDeviation},
                {QStringLiteral("ZHead"), headZ},
                {QStringLiteral("PHead"), headPercentile}};
    }
};
