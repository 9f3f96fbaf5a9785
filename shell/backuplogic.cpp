#include "backuplogic.h"

#include "appdir.h"
#include "datamodule.h"
#include "messages.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {
const char *const kFailed = "备份作业出错，请检查您的路径及文件名是否输入正确！";

void reopen()
{
    Connection &c = frmData().ADOConnection1;
    if (!c.open())
        Messages::get().error(c.lastError());
}
} // namespace

QString BackupLogic::sourcePath()
{
    const QString p = frmData().ADOConnection1.databasePath();
    return p.isEmpty() ? AppDir::file(QString::fromLatin1(kDatabaseFileName)) : p;
}

bool BackupLogic::sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    if (fa.canonicalFilePath() == fb.canonicalFilePath())
        return true;
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool BackupLogic::copyFile(const QString &source, const QString &destination, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(buf) != buf.size())
            break;
    }
    if (in.error() != QFileDevice::NoError || !in.atEnd()) {
        if (error)
            *error = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool BackupLogic::backup(const QString &pathText)
{
    const QString path = pathText.trimmed();
    if (path.isEmpty()) {
        Messages::get().warning(QStringLiteral("请选择备份路径！"));
        return false;
    }
    const QString source = sourcePath();
    // Nothing on this system stops a copy onto the open database itself.
    if (sameFile(source, path)) {
        Messages::get().warning(QString::fromUtf8(kFailed));
        return false;
    }

    TfrmData &data = frmData();
    data.tmp.close();
    data.ADOConnection1.close();
    if (!copyFile(source, path)) {
        Messages::get().warning(QString::fromUtf8(kFailed));
        reopen();
        return false;
    }
    Messages::get().information(QStringLiteral("数据备份完成！"));
    reopen();
    return true;
}
