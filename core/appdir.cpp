#include "core/appdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

QString installedShare()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/ziriru"));
}
} // namespace

bool AppDir::installed()
{
    return QFileInfo(installedShare()).isDir();
}

QString AppDir::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString named = qEnvironmentVariable(kDataVariable).trimmed();
    if (!named.isEmpty())
        return withSeparator(QDir::cleanPath(QDir(named).absolutePath()));
    if (installed())
        return withSeparator(QString::fromLatin1(kInstalledDataFolder));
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

QString AppDir::sharedPath()
{
    return withSeparator(installed() ? installedShare() : QCoreApplication::applicationDirPath());
}

QString AppDir::shared(const QString &name)
{
    const QString own = file(name);
    // A folder set by a test holds all there is.
    if (!overridePath().isEmpty())
        return own;
    return QFileInfo::exists(own) ? own : sharedPath() + name;
}
