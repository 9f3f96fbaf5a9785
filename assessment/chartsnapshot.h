#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the assessment window shows when a chart window opens, saved or not:
// the texts of the assessment report, named as its variables.
struct ChartSnapshot
{
    QString CPDate;  // visit date, with the time of day only when not midnight
    QString BBName;  // the baby's name from the register
    QString BBSName; // pet name
    QString BBArge;  // age text
    QString BBSex;
    QString BBDay;                  // age in days
    QString BBLen;                  // length in its shortest form (75.5)
    QString BBWei;                  // weight likewise
    QString BBBmi;                  // "##0.00"
    QString LLen, LWei, LBmi, LTog; // category words and the overall word
    QString VLen, VWei, VBmi;       // deviations as shown
    QString ZLen, ZWei, ZBmi;       // z-scores as shown ("+1.70")
    QString PLen, PWei, PBmi;       // percentiles as shown ("95.5", "<0.1")

    // (report variable, text) in the order above.
    QList<QPair<QString, QString>> variables() const
    {
        return {{QStringLiteral("CPDate"), CPDate},   {QStringLiteral("BBName"), BBName},
                {QStringLiteral("BBSName"), BBSName}, {QStringLiteral("BBArge"), BBArge},
                {QStringLiteral("BBSex"), BBSex},     {QStringLiteral("BBDay"), BBDay},
                {QStringLiteral("BBLen"), BBLen},     {QStringLiteral("BBWei"), BBWei},
                {QStringLiteral("BBBmi"), BBBmi},     {QStringLiteral("LLen"), LLen},
                {QStringLiteral("LWei"), LWei},       {QStringLiteral("LBmi"), LBmi},
                {QStringLiteral("LTog"), LTog},       {QStringLiteral("VLen"), VLen},
                {QStringLiteral("VWei"), VWei},       {QStringLiteral("VBmi"), VBmi},
                {QStringLiteral("ZLen"), ZLen},       {QStringLiteral("ZWei"), ZWei},
                {QStringLiteral("ZBmi"), ZBmi},       {QStringLiteral("PLen"), PLen},
                {QStringLiteral("PWei"), PWei},       {QStringLiteral("PBmi"), PBmi}};
    }
};
