/*
 * Gives tests the stored table exports and sets up a folder in which a shell script plays
 * mdb-export. The script finds its files by its own location, so script and exports must lie in
 * the same folder.
 */
#include "support/legacyfixtures.h"

#include <QFile>

QByteArray exported(const char *table)
{
    QFile f(QStringLiteral(ZR_SOURCE_DIR "/tests/fixtures/legacy/%1.csv").arg(QLatin1String(table)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray jetHeader()
{
    // The length 21 is given because the literal holds zero bytes, where a C string would end;
    // zeros fill it up to 4096 bytes.
    return QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21) + QByteArray(4096 - 21, '\0');
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool writeStandInMdbExport(const QString &bin)
{
    const QString tool = bin + QStringLiteral("/mdb-export");
    // The script exits with 64 on an unexpected call and with 1 when TABLE.fails exists.
    if (!writeFile(tool, "#!/bin/sh\n"
                         "# mdb-export -T FORMAT FILE TABLE, answered from the exports beside it\n"
                         "if [ $# -ne 4 ] || [ \"$1\" != -T ] || [ \"$2\" != '%Y-%m-%d %H:%M:%S' ] || "
                         "[ ! -f \"$3\" ]; then\n"
                         "    echo \"unexpected call: $*\" >&2; exit 64\n"
                         "fi\n"
                         "here=$(dirname \"$0\")\n"
                         "if [ -f \"$here/$4.fails\" ]; then cat \"$here/$4.fails\" >&2; exit 1; fi\n"
                         "exec cat \"$here/$4.csv\"\n") ||
        !QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    for (const char *t : {"TUser", "BBInfor", "CpFx"})
        if (!writeFile(bin + QLatin1Char('/') + QLatin1String(t) + QStringLiteral(".csv"), exported(t)))
            return false;
    return true;
}
