#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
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
//
// Chunks are never handed over from inside QSerialPort's readyRead, so a
// receiver that opens a modal box does not stop the reading: the chunks that
// arrive meanwhile are handed to it from the box's event loop, one inside
// the other. At most 64 KiB wait unread.
class ScalePort : public QObject
{
    Q_OBJECT
public:
    explicit ScalePort(QObject *parent = nullptr);
    ~ScalePort() override;

    // Take effect at once when the port is open, else at the next open. A
    // time-out is held to 0 to 60000 ms, so its timer never overflows.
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
    // One chunk. afterPause: the line was idle longer than the time-out
    // before its first byte (the bytes that come sooner than that after the
    // open may begin inside a frame, so they do not count as after a pause).
    // endsInPause: the chunk was ended by a pause or by the line's end, not
    // by the 4096-byte limit, so the next byte does not continue it.
    void chunkReceived(const QByteArray &chunk, bool afterPause, bool endsInPause);
    // The device went away while open (an adapter pulled out): the port is
    // closed already; said once.
    void lost(const QString &error);

private:
    struct Chunk
    {
        QByteArray bytes;
        bool afterPause;
        bool endsInPause;
    };
    void readAvailable();
    // The chunk being collected ends: a pause (or the line's end) ended it.
    void endChunk();
    void handOver();
    void onError(int error);
    // The line hung up (the other end closed, the device went away)?
    bool hungUp() const;
    void checkLine();

    QSerialPort *m_port;
    QTimer m_idle;
    QTimer m_handOver;        // chunks cut by the limit, handed over outside readyRead
    QTimer m_watch;           // notices a device that goes away without a read error
    QElapsedTimer m_lastRead; // since the last bytes arrived, or the open
    QByteArray m_buffer;      // the chunk being collected
    bool m_bufferAfterPause = false;
    QList<Chunk> m_ready; // cut, not yet handed over
    QString m_name = QStringLiteral("COM1");
    int m_baud = 1200;
    int m_timeOut = 50;
};
