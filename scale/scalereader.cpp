#include "scale/scalereader.h"

#include "app/messages.h"
#include "scale/frameparser.h"

const char *const ScaleReader::kOpen = "开串口";
const char *const ScaleReader::kClose = "关串口";

ScaleReader::ScaleReader(const QString &iniPath, QObject *parent)
    : QObject(parent), m_iniPath(iniPath), m_caption(QString::fromUtf8(kOpen))
{
    connect(&m_port, &ScalePort::OnReceiveData, this, &ScaleReader::Comm1ReceiveData);
    connect(&m_port, &ScalePort::lost, this, [this](const QString &why) { failed(why); });
}

void ScaleReader::applySettings()
{
    m_settings = CommSettings::readForScale(m_iniPath.isEmpty() ? CommSettings::iniPath() : m_iniPath);
    m_port.setBaudRate(m_settings.baudRate);
    m_port.setPortName(m_settings.port);
    m_port.setReadTimeOut(m_settings.readTimeOut);
}

void ScaleReader::setCaption(const char *caption)
{
    const QString c = QString::fromUtf8(caption);
    if (c == m_caption)
        return;
    m_caption = c;
    emit captionChanged(c);
}

void ScaleReader::failed(const QString &error)
{
    setCaption(kOpen);
    Messages::get().warning(error + QLatin1Char('\r') + QStringLiteral("请检查") + m_settings.port +
                            QStringLiteral("端口是否存在!"));
}

void ScaleReader::FormCreate()
{
    applySettings();
    if (!m_settings.inOpen) {
        setCaption(kOpen);
        return;
    }
    openPort();
}

void ScaleReader::btnGetDataClick()
{
    applySettings();
    // The caption decides, not the port.
    if (m_caption != QString::fromUtf8(kOpen)) {
        m_port.close();
        setCaption(kOpen);
        return;
    }
    openPort();
}

void ScaleReader::openPort()
{
    QString error;
    if (!m_port.open(&error)) {
        failed(error);
        return;
    }
    setCaption(kClose);
}

void ScaleReader::FormDestroy()
{
    if (m_caption == QString::fromUtf8(kClose))
        m_port.close();
}

void ScaleReader::Comm1ReceiveData(const QByteArray &chunk)
{
    const ScaleFrame::Reading r = ScaleFrame::parse(chunk);
    switch (r.kind) {
    case ScaleFrame::Reading::Ignored:
        return;
    case ScaleFrame::Reading::Error:
        Messages::get().information(r.text);
        return;
    case ScaleFrame::Reading::Weight:
        emit weightReceived(r.text);
        return;
    }
}
