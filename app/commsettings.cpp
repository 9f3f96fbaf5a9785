/*
 * Loads the serial-port settings from an ini file and writes back the texts typed on the settings
 * page. Both readers go through one helper that supplies a default for each missing key, while
 * saving parses and writes one key at a time.
 */
#include "app/commsettings.h"

#include "app/appdir.h"
#include "app/inifile.h"

namespace {
const QString kReadSection = QStringLiteral("CommInfo");
const QString kWriteSection = QStringLiteral("Comminfo");

CommSettings read(const QString &path, int defaultTimeOut)
{
    const IniFile ini(path);
    CommSettings s;
    s.port = ini.readString(kReadSection, QStringLiteral("Port"), QStringLiteral("COM1"));
    s.baudRate = ini.readInteger(kReadSection, QStringLiteral("BaudRate"), 1200);
    s.readTimeOut = ini.readInteger(kReadSection, QStringLiteral("ReadTimeOut"), defaultTimeOut);
    // Only the value 1 counts as on; 0, a missing key or another number such as 2 gives false.
    s.inOpen = ini.readInteger(kReadSection, QStringLiteral("InOpen"), 0) == 1;
    return s;
}
} // namespace

QString CommSettings::iniPath()
{
    return AppDir::file(QStringLiteral("ZIRiru.ini"));
}

CommSettings CommSettings::readForPage(const QString &iniPath)
{
    return read(iniPath, 100);
}

CommSettings CommSettings::readForScale(const QString &iniPath)
{
    return read(iniPath, 50);
}

bool CommSettings::save(const QString &iniPath, const QString &portText, const QString &baudText,
                        const QString &timeOutText, bool autoOpen)
{
    IniFile ini(iniPath);
    if (!ini.writeString(kWriteSection, QStringLiteral("Port"), portText.trimmed()))
        return false;
    int baud = 0, timeOut = 0;
    // Parsing comes before writing, so a text like "abc" leaves the stored BaudRate alone,
    // although Port has already been replaced.
    if (!IniFile::parseInteger(baudText, &baud) ||
        !ini.writeInteger(kWriteSection, QStringLiteral("BaudRate"), baud))
        return false;
    if (!IniFile::parseInteger(timeOutText, &timeOut) ||
        !ini.writeInteger(kWriteSection, QStringLiteral("ReadTimeOut"), timeOut))
        return false;
    return ini.writeInteger(kWriteSection, QStringLiteral("InOpen"), autoOpen ? 1 : 0);
}
