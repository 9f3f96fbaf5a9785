/*
 * Builds the printable assessment report from a template, a chart snapshot and the baby's record.
 * make() loads the template first, has each chart drawn to fit its picture box, and turns the
 * drawings into bitmaps on separate threads. It then writes the three BMP files, puts the pictures
 * and variables into the engine and prepares the report. The path functions are shared by the
 * writing and by removeBitmaps(), so both work on the same files.
 */
#include "charts/assessmentreport.h"

#include "assessment/visitrecords.h"
#include "core/appdir.h"
#include "db/sqlstatement.h"
#include "report/reportengine.h"

#include <QFile>
#include <QPainter>

#include <future>

namespace AssessmentReport {

QString lengthBitmap()
{
    return AppDir::file(QStringLiteral("Len.bmp"));
}

QString weightBitmap()
{
    return AppDir::file(QStringLiteral("Wei.bmp"));
}

QString bmiBitmap()
{
    return AppDir::file(QStringLiteral("Bmi.bmp"));
}

QString templatePath()
{
    // A data folder made without one (ziriru-setup, ZIRIRU_DATA) gets the
    // shipped template on first use.
    return AppDir::editable(QStringLiteral("CPReport.fr3"));
}

// These names are the link to the template, so renaming one breaks every template that uses it.
// The texts come ready-made from the snapshot, except the birthday, which is formatted here from
// the record. Head circumference alone has a replacement for an empty text; the other values are
// passed on as they are.
QList<QPair<QString, QString>> variables(const ChartSnapshot &s, const CurrentBabyRecord &baby)
{
    return {{QStringLiteral("CPDate"), s.visitDate},
            {QStringLiteral("BBName"), s.name},
            {QStringLiteral("BBSName"), s.petName},
            {QStringLiteral("BBBir"), SqlValue::displayText(baby.birthday)},
            {QStringLiteral("BBSex"), s.gender},
            {QStringLiteral("BBArge"), s.ageText},
            {QStringLiteral("BBDay"), s.ageDays},
            {QStringLiteral("BBLen"), s.length},
            {QStringLiteral("BBWei"), s.weight},
            {QStringLiteral("BBBmi"), s.bmi},
            {QStringLiteral("LLen"), s.lengthWord},
            {QStringLiteral("LWei"), s.weightWord},
            {QStringLiteral("LBmi"), s.bmiWord},
            {QStringLiteral("LTog"), s.overallWord},
            {QStringLiteral("VLen"), s.lengthDeviation},
            {QStringLiteral("VWei"), s.weightDeviation},
            {QStringLiteral("VBmi"), s.bmiDeviation},
            // Then the z-scores and percentiles.
            {QStringLiteral("ZLen"), s.lengthZ},
            {QStringLiteral("ZWei"), s.weightZ},
            {QStringLiteral("ZBmi"), s.bmiZ},
            {QStringLiteral("PLen"), s.lengthPercentile},
            {QStringLiteral("PWei"), s.weightPercentile},
            {QStringLiteral("PBmi"), s.bmiPercentile},
            // The length's position and head circumference, then the rows of
            // weight-for-length/height and head circumference.
            {QStringLiteral("BBPos"), s.position},
            {QStringLiteral("BBHead"), s.head.isEmpty() ? QString::fromUtf8(Visits::kNotMeasured) : s.head},
            {QStringLiteral("LWfl"), s.wflWord},
            {QStringLiteral("VWfl"), s.wflDeviation},
            {QStringLiteral("ZWfl"), s.wflZ},
            {QStringLiteral("PWfl"), s.wflPercentile},
            {QStringLiteral("LHead"), s.headWord},
            {QStringLiteral("VHead"), s.headDeviation},
            {QStringLiteral("ZHead"), s.headZ},
            {QStringLiteral("PHead"), s.headPercentile}};
}

namespace {
bool writeBitmap(const QImage &picture, const QString &path, QString *error)
{
    QFile f(path);
    // flush() forces buffered bytes out, so a write error such as a full disk shows up here and
    // not unnoticed at closing.
    if (f.open(QIODevice::WriteOnly) && picture.save(&f, "BMP") && f.flush())
        return true;
    *error = QStringLiteral("无法写入 %1：%2").arg(path, f.errorString());
    // Closing comes after the message is built, because close() clears the file's error text.
    f.close();
    return false;
}
} // namespace

QImage bitmapOf(const QPicture &drawing, const QSize &size)
{
    const QRect from = drawing.boundingRect();
    // An empty size or drawing gives a null image, which also keeps the divisions below from
    // dividing by zero.
    if (size.isEmpty() || from.isEmpty())
        return QImage();
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // QPainter applies the transformation set last to the points first. A point is thus corrected
    // for resolution, then shifted so the drawing's top left corner lies at 0,0, then stretched to
    // the image. Width and height have factors of their own, so a drawing 200 wide and 100 high
    // put into 400 by 300 is stretched by 2 and by 3.
    p.scale(size.width() / double(from.width()), size.height() / double(from.height()));
    p.translate(-from.topLeft());
    // As the picture plays itself at the picture's resolution.
    p.scale(double(drawing.logicalDpiX()) / img.logicalDpiX(),
            double(drawing.logicalDpiY()) / img.logicalDpiY());
    p.drawPicture(0, 0, drawing);
    return img;
}

QSizeF shippedBox()
{
    return QSizeF(92, 71) * Report::kUnitsPerMm;
}

Outcome make(ReportEngine &engine, const ChartMaker &charts, const ChartSnapshot &snapshot,
             const CurrentBabyRecord &baby)
{
    Outcome out;
    // The template first: the charts take the shapes of its boxes.
    engine.clear();
    QString why;
    // A failed load does not return yet: the charts are still drawn, at the shipped size, and
    // their bitmaps written before the template problem is reported.
    const bool loaded = engine.loadFromFile(templatePath(), &why);
    const auto boxOf = [&](const char *name) {
        const Report::Object *o = loaded ? engine.findObject(QLatin1String(name)) : nullptr;
        // An object that is missing, is not a picture or has an empty rectangle falls back to the
        // shipped size, so a chart always gets a usable box.
        return o && o->kind == Report::ObjectKind::Picture && !o->rect.isEmpty() ? o->rect.size()
                                                                                 : shippedBox();
    };
    // Each bitmap is drawn on a thread of its own from a copy of its drawing
    // (a picture is read through a position of its own) while the next chart
    // is made.
    const auto bitmapLater = [](const Chart &c) {
        QPicture copy;
        copy.setData(c.drawing.data(), c.drawing.size());
        // bitmapOf() scales by the bounding rectangle, so the copy must carry the one the original
        // reports.
        copy.setBoundingRect(c.drawing.boundingRect());
        // The explicit launch policy makes the work start at once; the default one may put it off
        // until get() is called.
        return std::async(std::launch::async, [copy, size = c.bitmapSize] { return bitmapOf(copy, size); });
    };
    // The calls of charts() stay on the calling thread, one after another; just the conversion to
    // a bitmap runs beside them.
    const Chart length = charts(ChartKind::Length, boxOf(kLengthPicture));
    auto lengthImage = bitmapLater(length);
    const Chart weight = charts(ChartKind::Weight, boxOf(kWeightPicture));
    auto weightImage = bitmapLater(weight);
    const Chart bmi = charts(ChartKind::Bmi, boxOf(kBmiPicture));
    auto bmiImage = bitmapLater(bmi);
    const Report::Object *fourth =
        loaded ? engine.findObject(QLatin1String(kWeightForLengthPicture)) : nullptr;
    // This chart has no fallback size: without a usable fourth box it is not drawn at all, and its
    // absence is not listed in missingPictures.
    const bool withWeightForLength =
        fourth && fourth->kind == Report::ObjectKind::Picture && !fourth->rect.isEmpty();
    Chart weightForLength;
    std::future<QImage> weightForLengthImage;
    if (withWeightForLength) {
        weightForLength = charts(ChartKind::WeightForLength, fourth->rect.size());
        weightForLengthImage = bitmapLater(weightForLength);
    }
    // get() waits for each thread. The order length, weight, BMI must match pictures below, as one
    // index runs through both arrays.
    const QImage bitmaps[] = {lengthImage.get(), weightImage.get(), bmiImage.get()};
    // The bitmaps in the order the report has always made them.
    if (!writeBitmap(bitmaps[2], bmiBitmap(), &out.error) ||
        !writeBitmap(bitmaps[1], weightBitmap(), &out.error) ||
        !writeBitmap(bitmaps[0], lengthBitmap(), &out.error)) {
        // Clearing leaves no half-built report in the engine. If the weight-for-length thread is
        // still running, the return waits for it, since a future from std::async blocks in its
        // destructor.
        engine.clear();
        return out;
    }
    if (!loaded) {
        out.templateProblem = true;
        out.error = QStringLiteral("报表模板 %1 无法打开：%2").arg(templatePath(), why);
        return out;
    }
    const std::pair<const char *, const Chart *> pictures[] = {
        {kLengthPicture, &length}, {kWeightPicture, &weight}, {kBmiPicture, &bmi}};
    // A picture the engine does not accept is noted by name and the loop goes on, so the outcome
    // can be ok with missingPictures filled.
    for (int i = 0; i < 3; ++i)
        if (!engine.setPicture(QLatin1String(pictures[i].first), bitmaps[i], pictures[i].second->drawing))
            out.missingPictures << QLatin1String(pictures[i].first);
    if (withWeightForLength)
        engine.setPicture(QLatin1String(kWeightForLengthPicture), weightForLengthImage.get(),
                          weightForLength.drawing);
    for (const auto &[name, text] : variables(snapshot, baby))
        engine.setVariable(name, ReportEngine::quoted(text));
    // Preparing comes last, once the pictures and variables are all in the engine.
    engine.prepare();
    out.ok = true;
    return out;
}

void removeBitmaps()
{
    for (const QString &path : {lengthBitmap(), weightBitmap(), bmiBitmap()})
        if (QFile::exists(path))
            QFile::remove(path);
}

} // namespace AssessmentReport
