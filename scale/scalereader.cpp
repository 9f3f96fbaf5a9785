/*
 * Turns the chunks of the scale's port into weights and operator messages, and sets the button's
 * caption as the port opens and closes. Both ways of opening read the settings first and end in
 * openPort. Chunks come back through receive, failures through failed. These paths share
 * m_boxOpen: while it is set they store their results, and showBox hands them on once the told
 * signal has returned.
 */
#include "scale/scalereader.h"

#include <QDebug>
#include <QMetaMethod>

#include <utility>

const char *const ScaleReader::kOpen = "开串口";
const char *const ScaleReader::kClose = "关串口";

ScaleReader::ScaleReader(const QString &iniPath, QObject *parent)
    : QObject(parent), m_iniPath(iniPath), m_caption(QString::fromUtf8(kOpen))
{
    connect(&m_port, &ScalePort::chunkReceived, this,
            [this](const QByteArray &chunk, bool afterPause, bool endsInPause) {
                receive(chunk, afterPause, endsInPause);
            });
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

// Reached when an open fails and when an open port is lost. The caption goes back first, so it
// already reads 开串口 while the message is shown.
void ScaleReader::failed(const QString &error)
{
    setCaption(kOpen);
    const QString text = error + QLatin1Char('\r') + QStringLiteral("请检查") + m_settings.port +
                         QStringLiteral("端口是否存在!");
    if (m_boxOpen)
        m_heldFailure = text;
    else
        showBox(text, true);
}

void ScaleReader::showBox(const QString &text, bool portFailure)
{
    // The counter runs over the reader's life, so the difference is this box's share: 3 before and
    // 5 after logs 2.
    const int badBefore = m_badFramesNotShown;
    m_boxOpen = true;
    // A port that fails is a warning; a frame that is no number is told.
    Outcome box;
    if (portFailure)
        box.warning(text);
    else
        box.information(text);
    if (!isSignalConnected(QMetaMethod::fromSignal(&ScaleReader::told)))
        qCritical("scale: no window shows the reader's box: %s", qUtf8Printable(text));
    emit told(box);
    m_boxOpen = false;
    if (m_badFramesNotShown > badBefore)
        qInfo("scale: %d more bad frames while a message was open", m_badFramesNotShown - badBefore);
    // The exchange empties the held text before the signal goes out, so a nested call cannot send
    // it twice.
    if (!m_heldWeight.isNull())
        emit weightReceived(std::exchange(m_heldWeight, QString()));
    if (!m_heldFailure.isNull())
        showBox(std::exchange(m_heldFailure, QString()), true);
}

void ScaleReader::windowOpened()
{
    applySettings();
    if (!m_settings.inOpen) {
        setCaption(kOpen);
        return;
    }
    openPort();
}

void ScaleReader::portButtonClicked()
{
    applySettings();
    // The caption decides, not the port.
    if (m_caption != QString::fromUtf8(kOpen)) {
        // ScalePort::close emits no lost signal, so the caption has to be set here.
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
    m_frames.reset();
    setCaption(kClose);
}

void ScaleReader::windowClosing()
{
    if (m_caption == QString::fromUtf8(kClose))
        m_port.close();
}

void ScaleReader::receive(const QByteArray &chunk, bool afterPause, bool endsInPause)
{
    // Read even while a box is open, so the framer misses no chunk or pause; only the result is
    // held back.
    const ScaleFrame::Reading r = m_frames.read(chunk, afterPause, endsInPause);
    switch (r.kind) {
    case ScaleFrame::Reading::Ignored:
        return;
    case ScaleFrame::Reading::Error:
        if (m_boxOpen)
            ++m_badFramesNotShown;
        else
            showBox(r.text, false);
        return;
    case ScaleFrame::Reading::Weight:
        if (m_boxOpen)
            m_heldWeight = r.text;
        else
            emit weightReceived(r.text);
        return;
    }
}
