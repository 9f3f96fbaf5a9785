#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// What the baby scale sends turned into the weight box's text.
// The scale sends frames such as "wn-00.620kg": the first eleven characters
// of a frame, trimmed, hold the reading and no other digits, points or minus
// signs; a plus sign, letters and units are dropped.
namespace ScaleFrame {

struct Reading
{
    enum Kind {
        Ignored, // fewer than eleven characters after trimming
        Weight,  // text: the weight as "##0.00", "0" when no digit was there
        Error,   // text: why the kept characters are not a number
    };
    Kind kind = Ignored;
    QString text;
};

Reading parse(const QByteArray &frame);

// The characters a reading is made of: "-", "." and "0" to "9".
QString keepNumberChars(const QString &text);
bool isNumberText(const QString &text);

// Cuts the port's chunks into the frames seen whole. A frame runs from its
// first character (the first byte after a pause longer than the time-out,
// or the byte after a line end) to its line end (CR, LF or both), or to the
// pause that ends its chunk. Bytes whose frame began before what was seen
// (the port opened in the middle of a frame, or a frame longer than
// kFrameLimit) are dropped up to the next line end. A frame cut by the
// port's chunk limit is joined with its rest from the next chunk.
class Framer
{
public:
    static constexpr int kFrameLimit = 4096;

    // The frames this chunk completes, in order, without their line ends;
    // empty lines give none. afterPause: the line was idle longer than the
    // time-out before the chunk's first byte; endsInPause: the chunk was
    // ended by a pause (or by the line's end), not by the chunk limit.
    QList<QByteArray> feed(const QByteArray &chunk, bool afterPause, bool endsInPause);
    // The reading of a chunk: that of the first frame it completes that is
    // not ignored (the frames after it are passed over).
    Reading read(const QByteArray &chunk, bool afterPause, bool endsInPause);
    // A port opened anew: where the next byte stands in its frame is unknown.
    void reset();
    // Bytes of a frame that has not ended yet.
    int held() const { return int(m_frame.size()); }

private:
    // Hands each frame the chunk completes to take() until it says enough.
    void feed(const QByteArray &chunk, bool afterPause, bool endsInPause,
              const std::function<bool(const QByteArray &)> &take);

    QByteArray m_frame;
    bool m_started = false; // m_frame began at a frame's first character
};

} // namespace ScaleFrame
