#pragma once

#include <QString>

// The serial-port settings of the scale in ZIRiru.ini, section CommInfo.
// The settings page and the scale reader use different defaults for a
// missing ReadTimeOut (100 and 50 ms).
struct CommSettings
{
    QString port = QStringLiteral("COM1");
    int baudRate = 1200;
    int readTimeOut = 100;
    bool inOpen = false;

    static QString iniPath(); // next to the executable
    static CommSettings readForPage(const QString &iniPath);
    static CommSettings readForScale(const QString &iniPath);

    // The page's save, key by key: Port, BaudRate, ReadTimeOut, InOpen. Stops
    // silently at the first text that is not a whole number (or the first
    // failed write); what was written before stays. True when all four were written.
    static bool save(const QString &iniPath, const QString &portText, const QString &baudText,
                     const QString &timeOutText, bool autoOpen);
};
