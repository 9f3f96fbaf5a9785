#pragma once

#include <QString>

// Serial port names as the settings show them ("COM1") and the devices they
// stand for on this system.
namespace SerialPorts {
QString deviceFor(const QString &portName);
}
