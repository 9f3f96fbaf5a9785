#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSerialPort;

// The scale's serial port: opened for this program alone with the fixed line
// settings (8 data bits, no parity, 1 stop bit, XON/XOFF, DTR and RTS on),
// receive only. QSerialPort has no read-interval time-out, so it is made
// here: the bytes that arrive until the line has been idle longer than the
// time-out, or 4096 of them, come out as one chunk, on the user-interface
// thread, in the order of arrival.
class ScalePort : public QObject
{
    Q_OBJECT
public:
    explicit ScalePort(QObject *parent = nullptr);
    ~ScalePort() override;

    // Take effect at once when the port is open, else at the next open.
    void setPortName(const QString &name);
    void setBaudRate(int baud);
    void setReadTimeOut(int ms);
    QString portName() const { return m_name; }
    int readTimeOut() const { return m_timeOut; }

    // False with the operator's text: "此串口已经打开", or "打开串口出错" CR LF
    // "此串口不存在或被占用", or "初始化缓冲区出错".
    bool open(QString *error);
    // Stops reception; nothing when closed.
    void close();
    bool isOpen() const;

    static constexpr int kChunkLimit = 4096;
    static const char *const kAlreadyOpen;
    static const char *const kCannotOpen;
    static const char *const kCannotSetUp;
    static const char *const kLost; // "串口已断开"

signals:
    void OnReceiveData(const QByteArray &chunk);
    // The device went away while open (an adapter pulled out): the port is
    // closed already; said once.
    void lost(const QString &error);

private:
    void readAvailable();
    void flush();
    void onError(int error);
    // The line hung up (the other end closed, the device went away)?
    bool hungUp() const;
    void checkLine();

    QSerialPort *m_port;
    QTimer m_idle;
    QTimer m_watch; // notices a device that goes away without a read error
    QByteArray m_buffer;
    QString m_name = QStringLiteral("COM1");
    int m_baud = 1200;
    int m_timeOut = 50;
};
