/*
 * Hands the port name back unchanged as the device name.
 */
#include "serialports.h"

QString SerialPorts::deviceFor(const QString &portName)
{
    return portName;
}
