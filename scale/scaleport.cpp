#include "scale/scaleport.h"

#include "scale/commsettings.h"
#include "scale/serialports.h"

#include <QSerialPort>

#include <algorithm>

#include <poll.h>

const char *const ScalePort::kAlreadyOpen = "此串口已经打开";
const char *const ScalePort::kCannotOpen = "打开串口出错\r\n此串口不存在或被占用";
const char *const ScalePort::kCannotSetUp = "初始化缓冲区出错";
const char *const ScalePort::kLost = "串口已断开";

ScalePort::ScalePort(QObject *parent) : QObject(parent), m_port(new QSerialPort(this))
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        endChunk();
        handOver();
    });
    m_handOver.setSingleShot(true);
    m_handOver.setInterval(0);
    connect(&m_handOver, &QTimer::timeout, this, &ScalePort::handOver);
    m_watch.setInterval(500);
    connect(&m_watch, &QTimer::timeout, this, &ScalePort::checkLine);
    connect(m_port, &QSerialPort::readyRead, this, &ScalePort::readAvailable);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(e); });
}

ScalePort::~ScalePort()
{
    close();
}

void ScalePort::setPortName(const QString &name)
{
    m_name = name;
}

void ScalePort::setBaudRate(int baud)
{
    m_baud = baud;
    if (m_port->isOpen())
        m_port->setBaudRate(baud);
}

void ScalePort::setReadTimeOut(int ms)
{
    m_timeOut = std::clamp(ms, 0, CommSettings::kMaxReadTimeOut);
}

bool ScalePort::isOpen() const
{
    return m_port->isOpen();
}

bool ScalePort::open(QString *error)
{
    auto fail = [error](const char *text) {
        if (error)
            *error = QString::fromUtf8(text);
        return false;
    };
    if (m_port->isOpen())
        return fail(kAlreadyOpen);
    const QString device = SerialPorts::deviceFor(m_name);
    if (device.isEmpty())
        return fail(kCannotOpen);
    m_port->setPortName(device);
    // What arrives while nobody reads waits in the driver, not here.
    m_port->setReadBufferSize(16 * kChunkLimit);
    // Another program holding the port makes this fail: the port is ours alone.
    if (!m_port->open(QIODevice::ReadOnly))
        return fail(kCannotOpen);
    if (!m_port->setBaudRate(m_baud) || !m_port->setDataBits(QSerialPort::Data8) ||
        !m_port->setParity(QSerialPort::NoParity) || !m_port->setStopBits(QSerialPort::OneStop) ||
        !m_port->setFlowControl(QSerialPort::SoftwareControl)) {
        m_port->close();
        return fail(kCannotSetUp);
    }
    // Scales that take their power from the modem lines need them on; a
    // line without them (a pseudo-terminal) works all the same.
    m_port->setDataTerminalReady(true);
    m_port->setRequestToSend(true);
    m_port->clearError();
    m_buffer.clear();
    m_ready.clear();
    m_lastRead.start();
    m_watch.start();
    return true;
}

void ScalePort::close()
{
    m_idle.stop();
    m_handOver.stop();
    m_watch.stop();
    m_buffer.clear();
    m_ready.clear();
    if (m_port->isOpen())
        m_port->close();
}

void ScalePort::readAvailable()
{
    const QByteArray data = m_port->readAll();
    if (data.isEmpty()) {
        // Readable but nothing to read: the line has hung up.
        checkLine();
        return;
    }
    // A pause longer than the time-out since the last bytes ended the chunk
    // before them, even when the idle timer has not had its turn yet. Bytes
    // that come sooner after the open may be the rest of a frame.
    const bool paused = m_lastRead.elapsed() > m_timeOut;
    m_lastRead.restart();
    if (paused)
        endChunk();
    if (m_buffer.isEmpty())
        m_bufferAfterPause = paused;
    m_buffer += data;
    qsizetype cut = 0;
    while (m_buffer.size() - cut >= kChunkLimit) {
        m_ready << Chunk{m_buffer.mid(cut, kChunkLimit), m_bufferAfterPause, false};
        m_bufferAfterPause = false;
        cut += kChunkLimit;
    }
    m_buffer.remove(0, cut);
    // A chunk ends when the line has been idle for longer than the time-out.
    if (m_buffer.isEmpty())
        m_idle.stop();
    else
        m_idle.start(m_timeOut + 1);
    // Handed over from the event loop: a receiver's modal box must not hold
    // up QSerialPort's readyRead, or the bytes would pile up unread.
    if (!m_ready.isEmpty())
        m_handOver.start();
}

void ScalePort::endChunk()
{
    m_idle.stop();
    if (m_buffer.isEmpty())
        return;
    m_ready << Chunk{m_buffer, m_bufferAfterPause, true};
    m_buffer.clear();
}

void ScalePort::handOver()
{
    // A receiver that opens a modal box comes back here from its event loop
    // for the chunks that arrive meanwhile; each is taken before it is handed
    // over, so every chunk goes out once and in order. A receiver that closes
    // the port empties the list.
    while (!m_ready.isEmpty()) {
        const Chunk c = m_ready.takeFirst();
        emit chunkReceived(c.bytes, c.afterPause, c.endsInPause);
    }
}

bool ScalePort::hungUp() const
{
    pollfd p{int(m_port->handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void ScalePort::checkLine()
{
    if (!m_port->isOpen() || !hungUp())
        return;
    // What arrived before still counts.
    endChunk();
    handOver();
    if (!m_port->isOpen())
        return; // closed by whoever took a chunk, or found lost meanwhile
    close();
    emit lost(QString::fromUtf8(kLost));
}

void ScalePort::onError(int error)
{
    // Only a device that went away ends the reception; the modem-line
    // requests a pseudo-terminal refuses are no loss.
    if (error != QSerialPort::ResourceError || !m_port->isOpen())
        return;
    const QString why = m_port->errorString();
    close();
    emit lost(why);
}
