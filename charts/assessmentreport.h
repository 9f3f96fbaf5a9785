#pragma once

#include "app/session.h"
#include "assessment/chartsnapshot.h"

#include <QImage>
#include <QStringList>

class ReportEngine;

// The assessment report of the overall view: the three small charts as
// bitmaps next to the program, the template CPReport.fr3 loaded afresh, the
// pictures and the seventeen variables put in, the report prepared.
namespace AssessmentReport {

// Len.bmp, Wei.bmp and Bmi.bmp in the program's folder.
QString lengthBitmap();
QString weightBitmap();
QString bmiBitmap();
QString templatePath();

// The variables in the order they are set, with their texts.
QList<QPair<QString, QString>> variables(const ChartSnapshot &snapshot, const CurrentBabyRecord &baby);

struct Charts
{
    QImage length, weight, bmi;
};

// Writes the bitmaps (BMI, weight, length, in that order), loads them back
// and builds the report into engine. False when it cannot go on: *error is
// the text for the standard error box (a bitmap that cannot be written) or
// the warning about the template (*templateProblem set). *missing names
// picture objects the template lacks; the report is prepared without them.
struct Outcome
{
    bool ok = false;
    bool templateProblem = false;
    QString error;
    QStringList missingPictures;
};
Outcome make(ReportEngine &engine, const Charts &charts, const ChartSnapshot &snapshot,
             const CurrentBabyRecord &baby);

// The bitmaps go when the chart window closes; missing ones are skipped.
void removeBitmaps();

} // namespace AssessmentReport
