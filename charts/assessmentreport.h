#pragma once

#include "app/session.h"
#include "assessment/chartsnapshot.h"

#include <QImage>
#include <QPicture>
#include <QSizeF>
#include <QStringList>

#include <functional>

class ReportEngine;

// The assessment report of the overall view: the template CPReport.fr3
// loaded afresh, the three charts drawn for its picture boxes and kept as
// bitmaps next to the program, the pictures and the variables put in, the
// report prepared.
namespace AssessmentReport {

// The template's picture objects the charts go into (names of its file
// format, kept by edited templates): length, weight and BMI for age, and
// weight for length/height where the template has the fourth.
inline constexpr char kLengthPicture[] = "Picture1";
inline constexpr char kWeightPicture[] = "Picture2";
inline constexpr char kBmiPicture[] = "Picture3";
inline constexpr char kWeightForLengthPicture[] = "Picture4";

// Len.bmp, Wei.bmp and Bmi.bmp in the program's folder.
QString lengthBitmap();
QString weightBitmap();
QString bmiBitmap();
QString templatePath();

// The variables in the order they are set, with their texts; a head
// circumference not measured reads "未测量".
QList<QPair<QString, QString>> variables(const ChartSnapshot &snapshot, const CurrentBabyRecord &baby);

// One chart of the report: its vector drawing, printed as such, and the
// size of its bitmap (Len.bmp, Wei.bmp or Bmi.bmp), the drawing played into
// it on white.
struct Chart
{
    QPicture drawing;
    QSize bitmapSize;
};
enum class ChartKind { Length, Weight, Bmi, WeightForLength };
// Draws a chart for a picture box of this size (report units).
using ChartMaker = std::function<Chart(ChartKind kind, const QSizeF &box)>;
// The size of the charts' boxes in the shipped template; the charts of a
// template that lacks a picture object are drawn at it.
QSizeF shippedBox();

// Draws the charts for the template's boxes, writes the bitmaps (BMI,
// weight, length, in that order; drawn on threads of their own while the
// next chart is made) and builds the report into engine. False
// when it cannot go on: *error is the text for the standard error box (a
// bitmap that cannot be written) or the warning about the template
// (*templateProblem set). *missing names picture objects the template lacks;
// the report is prepared without them. The weight-for-length chart
// (Picture4) has no bitmap and is drawn only where the template has a place
// for it: a template made before it keeps working without it.
struct Outcome
{
    bool ok = false;
    bool templateProblem = false;
    QString error;
    QStringList missingPictures;
};
Outcome make(ReportEngine &engine, const ChartMaker &charts, const ChartSnapshot &snapshot,
             const CurrentBabyRecord &baby);

// A drawing played into a picture of a size, on white.
QImage bitmapOf(const QPicture &drawing, const QSize &size);

// The bitmaps go when the chart window closes; missing ones are skipped.
void removeBitmaps();

} // namespace AssessmentReport
