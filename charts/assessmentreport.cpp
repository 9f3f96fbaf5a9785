#include "charts/assessmentreport.h"

#include "app/appdir.h"
#include "app/query.h"
#include "report/reportengine.h"

#include <QFile>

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
    return AppDir::file(QStringLiteral("CPReport.fr3"));
}

QList<QPair<QString, QString>> variables(const ChartSnapshot &s, const CurrentBabyRecord &baby)
{
    return {{QStringLiteral("CPDate"), s.CPDate},
            {QStringLiteral("BBName"), s.BBName},
            {QStringLiteral("BBSName"), s.BBSName},
            {QStringLiteral("BBBir"), Query::displayText(baby.Birthday)},
            {QStringLiteral("BBSex"), s.BBSex},
            {QStringLiteral("BBArge"), s.BBArge},
            {QStringLiteral("BBDay"), s.BBDay},
            {QStringLiteral("BBLen"), s.BBLen},
            {QStringLiteral("BBWei"), s.BBWei},
            {QStringLiteral("BBBmi"), s.BBBmi},
            {QStringLiteral("LLen"), s.LLen},
            {QStringLiteral("LWei"), s.LWei},
            {QStringLiteral("LBmi"), s.LBmi},
            {QStringLiteral("LTog"), s.LTog},
            {QStringLiteral("VLen"), s.VLen},
            {QStringLiteral("VWei"), s.VWei},
            {QStringLiteral("VBmi"), s.VBmi},
            // Then the z-scores and percentiles.
            {QStringLiteral("ZLen"), s.ZLen},
            {QStringLiteral("ZWei"), s.ZWei},
            {QStringLiteral("ZBmi"), s.ZBmi},
            {QStringLiteral("PLen"), s.PLen},
            {QStringLiteral("PWei"), s.PWei},
            {QStringLiteral("PBmi"), s.PBmi}};
}

namespace {
bool writeBitmap(const QImage &picture, const QString &path, QString *error)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly) && picture.save(&f, "BMP") && f.flush())
        return true;
    *error = QStringLiteral("无法写入 %1：%2").arg(path, f.errorString());
    f.close();
    return false;
}
} // namespace

Outcome make(ReportEngine &engine, const Charts &charts, const ChartSnapshot &snapshot,
             const CurrentBabyRecord &baby)
{
    Outcome out;
    // The bitmaps in the order the report has always made them.
    if (!writeBitmap(charts.bmi, bmiBitmap(), &out.error) ||
        !writeBitmap(charts.weight, weightBitmap(), &out.error) ||
        !writeBitmap(charts.length, lengthBitmap(), &out.error))
        return out;
    const QImage length(lengthBitmap()), weight(weightBitmap()), bmi(bmiBitmap());

    engine.clear();
    QString why;
    if (!engine.loadFromFile(templatePath(), &why)) {
        out.templateProblem = true;
        out.error = QStringLiteral("报表模板 %1 无法打开：%2").arg(templatePath(), why);
        return out;
    }
    const std::pair<const char *, const QImage *> pictures[] = {
        {"Picture1", &length}, {"Picture2", &weight}, {"Picture3", &bmi}};
    for (const auto &[name, image] : pictures)
        if (!engine.setPicture(QLatin1String(name), *image))
            out.missingPictures << QLatin1String(name);
    for (const auto &[name, text] : variables(snapshot, baby))
        engine.setVariable(name, ReportEngine::quoted(text));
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
