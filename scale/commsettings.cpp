/*
 * Reads the scale's port settings out of an ini file and writes back what the operator typed. Both
 * public readers go through one local read() and differ only in the time-out they fall back on.
 * Reading replaces an unusable number by its default and notes it, while save() refuses it and
 * writes nothing. Both sides judge numbers with the same isBaudRate() and isReadTimeOut(), so a
 * changed limit applies to both.
 */
#include "scale/commsettings.h"

#include "core/appdir.h"
#include "core/inifile.h"

#include <QDir>

namespace {
const QString kReadSection = QStringLiteral("CommInfo");
const QString kWriteSection = QStringLiteral("Comminfo");

// Takes the last rate off to give it its own separator: with "或" the text ends in "57600或115200".
// takeLast() needs a list that is not empty.
QString rateList(const QString &lastSeparator)
{
    QStringList rates;
    for (int r : CommSettings::baudRates())
        rates << QString::number(r);
    const QString last = rates.takeLast();
    return rates.join(QStringLiteral("、")) + lastSeparator + last;
}

// A whole number the port can use, else the default; a value that was there
// but could not be used is noted for the settings page.
int readNumber(const IniFile &ini, const QString &key, int def, bool (*usable)(int), const QString &range,
               QStringList *replaced)
{
    const QString text = ini.readString(kReadSection, key, QString()).trimmed();
    int v = 0;
    if (IniFile::parseInteger(text, &v) && usable(v))
        return v;
    // A missing or blank value takes the default silently; "BaudRate=abc" gives 1200 and a line in
    // replaced. The four texts go into one arg() call, so a "%1" inside the file's value is not
    // filled in by a later one.
    if (!text.isEmpty())
        *replaced << QStringLiteral("ZIRiru.ini中的%1=%2无效（应为%3），显示默认值%4")
                         .arg(key, text, range, QString::number(def));
    return def;
}

CommSettings read(const QString &path, int defaultTimeOut)
{
    const IniFile ini(path);
    CommSettings s;
    s.port = ini.readString(kReadSection, QStringLiteral("Port"), QStringLiteral("COM1"));
    s.baudRate = readNumber(ini, QStringLiteral("BaudRate"), CommSettings::kDefaultBaudRate,
                            CommSettings::isBaudRate, QStringLiteral("标准波特率"), &s.replaced);
    s.readTimeOut = readNumber(
        ini, QStringLiteral("ReadTimeOut"), defaultTimeOut, CommSettings::isReadTimeOut,
        QStringLiteral("%1～%2毫秒").arg(CommSettings::kMinReadTimeOut).arg(CommSettings::kMaxReadTimeOut),
        &s.replaced);
    // Only 1 means open; a 2 gives false and, unlike the numbers above, leaves no note in
    // replaced.
    s.inOpen = ini.readInteger(kReadSection, QStringLiteral("InOpen"), 0) == 1;
    return s;
}
} // namespace

const QList<int> &CommSettings::baudRates()
{
    static const QList<int> rates{110,   300,   600,   1200,  2400,  4800,  9600,
                                  14400, 19200, 38400, 56000, 57600, 115200};
    return rates;
}

QString CommSettings::iniPath()
{
    return AppDir::file(QStringLiteral("ZIRiru.ini"));
}

CommSettings CommSettings::readForPage(const QString &iniPath)
{
    return read(iniPath, 100);
}

// While ReadTimeOut is missing, the page shows 100 but the scale runs on 50; once save() has
// written a number, both use that.
CommSettings CommSettings::readForScale(const QString &iniPath)
{
    return read(iniPath, 50);
}

bool CommSettings::save(const QString &iniPath, const QString &portText, const QString &baudText,
                        const QString &timeOutText, bool autoOpen, QString *error)
{
    QStringList refused;
    const QString port = portText.trimmed();
    // A line break inside the name would split the Port entry over two lines of the file.
    if (port.isEmpty())
        refused << QStringLiteral("[串口号]不能为空！");
    else if (port.contains(QLatin1Char('\r')) || port.contains(QLatin1Char('\n')))
        refused << QStringLiteral("[串口号]不能含有换行！");
    int baud = 0, timeOut = 0;
    if (!IniFile::parseInteger(baudText, &baud) || !isBaudRate(baud))
        refused << QStringLiteral("[波特率]必须是%1！").arg(rateList(QStringLiteral("或")));
    if (!IniFile::parseInteger(timeOutText, &timeOut) || !isReadTimeOut(timeOut))
        refused
            << QStringLiteral("[读取超时间隔]必须在%1到%2之间！").arg(kMinReadTimeOut).arg(kMaxReadTimeOut);
    // All boxes are checked before this point, so the operator sees every refusal at once and the
    // file is still untouched.
    if (!refused.isEmpty()) {
        if (error)
            *error = refused.join(QLatin1Char('\n'));
        return false;
    }
    QString why;
    // The numbers are written from the parsed values, not from the typed text.
    if (IniFile(iniPath).writeStrings(kWriteSection,
                                      {{QStringLiteral("Port"), port},
                                       {QStringLiteral("BaudRate"), QString::number(baud)},
                                       {QStringLiteral("ReadTimeOut"), QString::number(timeOut)},
                                       {QStringLiteral("InOpen"), QString::number(autoOpen ? 1 : 0)}},
                                      &why))
        return true;
    if (error)
        *error = QStringLiteral("设置没有保存：无法写入%1\n%2").arg(QDir::toNativeSeparators(iniPath), why);
    return false;
}
