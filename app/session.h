#pragma once

#include <QDateTime>
#include <QString>

// The baby on which the assessment window stands, for the chart window: the
// register columns are set on every change of baby, ageDisplay on every
// recomputation of the age text. It outlives both windows.
struct CurrentBabyRecord
{
    QString code;       // BBCode
    QString smallName;  // BBSmallName
    QString sex;        // Gender
    QDateTime birthday; // BBBirDay; invalid when no baby is chosen
    QString ageDisplay; // the age text shown
};

// The latest result of each measure, for the overall word: false at start,
// kept across openings of the assessment window.
struct MeasureFlags
{
    bool lengthOk = false;
    bool weightOk = false;
    bool bmiOk = false;
};

// What lasts for a whole run of the program. main makes one and hands it to
// the windows that use it; tests make their own.
struct Session
{
    // Who is logged in: set by the login, read by the main window.
    QString operatorName;
    QString operatorRight;
    bool isAdministrator() const;

    MeasureFlags measures;
    // Title clicks in either grid of the settings window alternate the
    // direction, for the whole run: ascending first.
    bool sortDescNext = false;
    CurrentBabyRecord currentBaby;
};

// The one right that opens the administrator's functions, compared exactly.
extern const char *const kAdministratorRight; // "系统管理员"
