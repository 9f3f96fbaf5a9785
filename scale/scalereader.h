#pragma once

#include "app/outcome.h"
#include "scale/commsettings.h"
#include "scale/frameparser.h"
#include "scale/scaleport.h"

#include <QObject>

// The assessment window's scale: the port button "开串口" / "关串口" (its
// caption is the port's state), opening at the window's creation when the
// settings say so, and every chunk the scale sends turned into a weight for
// the weight box: the reading of its first frame seen whole.
//
// One box at a time: while a box of the reader is open, the chunks that
// arrive are still read, but a bad frame is only counted, a good reading is
// kept (the latest one) and given to the weight box when the box closes,
// and a port that goes away is said after it.
class ScaleReader : public QObject
{
    Q_OBJECT
public:
    // iniPath empty: ZIRiru.ini next to the program.
    explicit ScaleReader(const QString &iniPath = QString(), QObject *parent = nullptr);

    // The window's creation: the settings read, the port opened when InOpen is 1.
    void windowOpened();
    // The port button: the settings read again, then open or close by the caption.
    void portButtonClicked();
    // The window's destruction: an open port is closed.
    void windowClosing();
    // One chunk from the scale (ScalePort::chunkReceived tells the pauses).
    void receive(const QByteArray &chunk, bool afterPause = true, bool endsInPause = true);
    // Bad frames that came while a box was open, over the reader's life.
    int badFramesNotShown() const { return m_badFramesNotShown; }

    QString caption() const { return m_caption; }
    ScalePort &port() { return m_port; }

    static const char *const kOpen;  // "开串口"
    static const char *const kClose; // "关串口"

signals:
    void captionChanged(const QString &caption);
    // A reading for the weight box, as the scale sent it.
    void weightReceived(const QString &text);
    // What the reader has to tell the operator as it happens (a port that
    // fails, a frame that is no number), one box at a time. The window shows
    // it before the signal returns: the box is open until then.
    void told(const Outcome &outcome);

private:
    void applySettings();
    // Opens the port; the caption says 关串口 then, or the failure is reported.
    void openPort();
    void setCaption(const char *caption);
    void failed(const QString &error);
    // Tells a box; what arrived while it was open follows once it is closed.
    void showBox(const QString &text, bool portFailure);

    QString m_iniPath;
    CommSettings m_settings;
    ScalePort m_port;
    ScaleFrame::Framer m_frames;
    QString m_caption;
    bool m_boxOpen = false;
    int m_badFramesNotShown = 0;
    QString m_heldWeight;  // the latest reading while the box was open
    QString m_heldFailure; // the port went away while the box was open
};
