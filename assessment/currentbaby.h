#pragma once

#include <QDateTime>
#include <QString>

// The baby on which the assessment window stands, for the chart window: the
// register columns are set on every change of baby, AgeDisplay on every
// recomputation of the age text. It outlives both windows.
struct CurrentBabyRecord
{
    QString Code;       // BBCode
    QString SmallName;  // BBSmallName
    QString Sex;        // Gender
    QDateTime Birthday; // BBBirDay; invalid when no baby is chosen
    QString AgeDisplay; // the age text shown
};

extern CurrentBabyRecord CurrentBaby;
