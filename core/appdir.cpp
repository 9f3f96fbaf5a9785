/*
 * Resolves the folders the program writes to and reads from, and sets the modes of files there.
 * path() takes the first that applies: the override, the environment variable, the installed data
 * folder, the program's own folder. Nothing but the override is remembered, so the rest is worked
 * out again on each call. Folder results end in '/', which lets file names be appended directly.
 */
#include "core/appdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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

// The executable's folder, also before the application object exists (the
// exit log opens in the data folder before the windowing layer starts).
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // The link leads to the running executable on Linux; an empty result means it could not be
    // resolved, and the current folder stands in.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

QString installedShare()
{
    // For a program in /usr/bin this gives /usr/share/ziriru.
    return QDir::cleanPath(programFolder() + QStringLiteral("/../share/ziriru"));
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
    // A relative name is taken from the current folder, so a later change of that folder would
    // move the data folder too.
    if (!named.isEmpty())
        return withSeparator(QDir::cleanPath(QDir(named).absolutePath()));
    if (installed())
        return withSeparator(QString::fromLatin1(kInstalledDataFolder));
    return withSeparator(programFolder());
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
    return withSeparator(installed() ? installedShare() : programFolder());
}

QString AppDir::shared(const QString &name)
{
    const QString own = file(name);
    // A folder set by a test holds all there is.
    if (!overridePath().isEmpty())
        return own;
    return QFileInfo::exists(own) ? own : sharedPath() + name;
}

void AppDir::restrictNewFiles()
{
    ::umask(S_IRWXO);
}

bool AppDir::makePrivate(const QString &file, bool groupWrites)
{
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    if (groupWrites)
        p |= QFile::WriteGroup;
    return QFile::setPermissions(file, p);
}

// The path comes back even when nothing was copied, so the caller can't take the file's existence
// for granted. The shipped file is looked up through sharedPath(), which ignores the override.
QString AppDir::provide(const QString &folder, const QString &name)
{
    const QString own = withSeparator(folder) + name;
    const QString shipped = sharedPath() + name;
    if (!QFileInfo::exists(own) && QFileInfo(shipped).isFile() &&
        QFileInfo(shipped).absoluteFilePath() != QFileInfo(own).absoluteFilePath() &&
        QFile::copy(shipped, own))
        makePrivate(own); // the copy has the shipped file's rw-r--r--
    return own;
}

QString AppDir::editable(const QString &name)
{
    return provide(path(), name);
}
