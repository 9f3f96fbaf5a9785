/*
 * Maps the port names of the settings to device paths under /dev and builds the list of names to
 * offer. choices runs each name through deviceFor, so that two spellings of one device compare
 * equal.
 */
#include "scale/serialports.h"

#include <QDir>
#include <QRegularExpression>

QString SerialPorts::deviceFor(const QString &portName)
{
    const QString name = portName.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,4})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (m.hasMatch()) {
        // Four digits at most, so toInt cannot overflow. COM0 would give ttyS-1 and is refused.
        const int n = m.captured(1).toInt();
        return n >= 1 ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : QString();
    }
    if (name.startsWith(QLatin1String("/dev/"))) {
        // A typed "/dev/../x" must not reach a file outside /dev.
        const QString clean = QDir::cleanPath(name);
        return clean.startsWith(QLatin1String("/dev/")) ? clean : QString();
    }
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (bare.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String(".."))
        return QStringLiteral("/dev/") + name;
    return QString();
}

QStringList SerialPorts::choices(const QStringList &systemDevices)
{
    QStringList names;
    QStringList covered;
    for (int i = 1; i <= 12; ++i) {
        names << QStringLiteral("COM%1").arg(i);
        covered << deviceFor(names.last());
    }
    for (const QString &d : systemDevices) {
        // Both ttyS0 and /dev/ttyS0 become /dev/ttyS0, which COM1 covers, and are left out;
        // ttyUSB0 is added once, as /dev/ttyUSB0.
        const QString dev = deviceFor(d);
        if (dev.isEmpty() || covered.contains(dev))
            continue;
        covered << dev;
        names << dev;
    }
    return names;
}
