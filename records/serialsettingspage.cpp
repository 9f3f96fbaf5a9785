/*
 * Links the serial page to its settings file: reads it for display, saves the typed values and
 * lists the ports to choose from. The path is worked out at each call, so nothing read is kept
 * between calls.
 */
#include "records/serialsettingspage.h"

#include "scale/serialports.h"

#include <QSerialPortInfo>

QString SerialSettingsPage::path() const
{
    return m_iniPath.isEmpty() ? CommSettings::iniPath() : m_iniPath;
}

CommSettings SerialSettingsPage::fill() const
{
    return CommSettings::readForPage(path());
}

bool SerialSettingsPage::save(Outcome &out, const QString &port, const QString &baud, const QString &timeOut,
                              bool autoOpen) const
{
    QString error;
    if (!CommSettings::save(path(), port, baud, timeOut, autoOpen, &error)) {
        out.warning(error);
        return false;
    }
    out.information(QStringLiteral("设置成功！"), QStringLiteral("提示"));
    return true;
}

QStringList SerialSettingsPage::portChoices()
{
    QStringList devices;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &p : ports)
        devices << p.systemLocation();
    // Sorted as text, so a name ending in 10 comes before one ending in 2.
    devices.sort();
    return SerialPorts::choices(devices);
}
