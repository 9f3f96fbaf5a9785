#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The serial-port settings of the scale in ZIRiru.ini, section CommInfo.
// The settings page and the scale reader use different defaults for a
// missing ReadTimeOut (100 and 50 ms). A value the port cannot use (a
// time-out outside 1 to 60000 ms, a speed that is not a standard rate, a text
// that is no whole number) is read as the default too.
struct CommSettings
{
    QString port = QStringLiteral("COM1");
    int baudRate = 1200;
    int readTimeOut = 100;
    bool inOpen = false;
    // The values of the file that were read as defaults because the port
    // cannot use them, one line each for the settings page.
    QStringList replaced;

    static constexpr int kDefaultBaudRate = 1200;
    static constexpr int kMinReadTimeOut = 1;
    static constexpr int kMaxReadTimeOut = 60000;
    // The standard speeds, slowest first.
    static const QList<int> &baudRates();
    static bool isBaudRate(int baud) { return baudRates().contains(baud); }
    static bool isReadTimeOut(int ms) { return ms >= kMinReadTimeOut && ms <= kMaxReadTimeOut; }

    static QString iniPath(); // next to the executable
    static CommSettings readForPage(const QString &iniPath);
    static CommSettings readForScale(const QString &iniPath);

    // The page's save. Every value is checked first: a port name that is
    // empty or holds a line break, a speed that is not a standard rate or a
    // time-out outside its range writes nothing, and error names each such
    // box. Then Port, BaudRate, ReadTimeOut and InOpen go into the file in
    // one replacement of it; its other lines stay. False with error (for the
    // operator) when anything was refused or the file could not be written.
    static bool save(const QString &iniPath, const QString &portText, const QString &baudText,
                     const QString &timeOutText, bool autoOpen, QString *error = nullptr);
};
