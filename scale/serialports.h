#pragma once

#include <QString>
#include <QStringList>

// Serial port names as the settings show them ("COM1") and the devices they
// stand for on this system:
//   "COMn" (any letter case, n >= 1)  ->  /dev/ttyS(n-1)   (COM1 is /dev/ttyS0)
//   "/dev/..."                       ->  used as it is
//   a bare device name ("ttyUSB0")   ->  /dev/ttyUSB0
// Anything else, or a name that would leave /dev, stands for no device ("").
namespace SerialPorts {
QString deviceFor(const QString &portName);

// The names the settings page offers: COM1 to COM12, then the given devices
// of this machine (by their /dev paths) that none of those twelve already names.
QStringList choices(const QStringList &systemDevices);
} // namespace SerialPorts
