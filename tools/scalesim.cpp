// ziriru-scale-sim: a baby scale for trying the program without one. It
// writes frames to a serial device, or to a pseudo-terminal it makes itself
// whose path it prints (type that path as the port on the settings page).
//
//   ziriru-scale-sim [--device PATH] [--baud N] [--interval MS] [--count N] [FRAME...]
//
// Without frames it sends "wn-03.620kg\r\n" once a second; several frames are
// sent in turn. "\r" and "\n" in a frame stand for CR and LF.
#include <QCoreApplication>
#include <QSerialPort>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;

QByteArray unescape(const QString &frame)
{
    QString s = frame;
    s.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
    return s.toLatin1();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QString device;
    int baud = 1200, interval = 1000, count = -1;
    QList<QByteArray> frames;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto value = [&](int *target) {
            bool ok = false;
            if (i + 1 < args.size())
                *target = args.at(++i).toInt(&ok);
            if (!ok) {
                err << a << " needs a number\n";
                std::exit(2);
            }
        };
        if (a == QLatin1String("--device") && i + 1 < args.size())
            device = args.at(++i);
        else if (a == QLatin1String("--baud"))
            value(&baud);
        else if (a == QLatin1String("--interval"))
            value(&interval);
        else if (a == QLatin1String("--count"))
            value(&count);
        else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out << "usage: ziriru-scale-sim [--device PATH] [--baud N] [--interval MS] [--count N] "
                   "[FRAME...]\n"
                   "Sends scale frames (default \"wn-03.620kg\\r\\n\" once a second) to a serial device, or "
                   "to\n"
                   "a pseudo-terminal whose path it prints: type that path as the port on the settings "
                   "page.\n";
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "unknown argument: " << a << "\n";
            return 2;
        } else {
            frames << unescape(a);
        }
    }
    if (frames.isEmpty())
        frames << QByteArray("wn-03.620kg\r\n");

    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });

    int fd = -1;
    QSerialPort port;
    if (device.isEmpty()) {
        char name[128] = {};
        int slave = -1;
        if (::openpty(&fd, &slave, name, nullptr, nullptr) != 0) {
            err << "cannot make a pseudo-terminal\n";
            return 1;
        }
        termios t;
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        // The slave end stays open here too, so the path lives while the program waits for a reader.
        out << "Scale on " << name << "  (type this as the port on the settings page; Ctrl+C ends)\n";
        out.flush();
    } else {
        port.setPortName(device);
        if (!port.open(QIODevice::WriteOnly) || !port.setBaudRate(baud) ||
            !port.setDataBits(QSerialPort::Data8) || !port.setParity(QSerialPort::NoParity) ||
            !port.setStopBits(QSerialPort::OneStop)) {
            err << "cannot open " << device << ": " << port.errorString() << "\n";
            return 1;
        }
        fd = int(port.handle());
        out << "Scale on " << device << " at " << baud << " baud (Ctrl+C ends)\n";
        out.flush();
    }
    for (int sent = 0; !g_stop && (count < 0 || sent < count); ++sent) {
        if (!writeAll(fd, frames.at(sent % frames.size()))) {
            err << "writing failed\n";
            return 1;
        }
        if (count < 0 || sent + 1 < count)
            QThread::msleep(ulong(std::max(0, interval)));
    }
    return 0;
}
