#include "core/appdir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overridePath()
{
    static QString p;
    return p;
}

QString withSeparator(QString p)
{
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

QString AppDir::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return withSeparator(QCoreApplication::applicationDirPath());
}

QString AppDir::file(const QString &name)
{
    return path() + name;
}

void AppDir::setOverride(const QString &folder)
{
    overridePath() = folder.isEmpty() ? QString() : withSeparator(QDir::cleanPath(folder));
}
