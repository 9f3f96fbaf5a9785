#include "scale/frameparser.h"

#include "core/numfmt.h"

#include <algorithm>
#include <cmath>

namespace ScaleFrame {

bool isNumberText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    return true;
}

QString keepNumberChars(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (isNumberText(QString(c)))
            out += c;
    return out;
}

namespace {
// A decimal number made of the kept characters: an optional leading minus,
// digits with at most one point, at least one digit.
bool toNumber(const QString &s, double *v)
{
    int i = 0, digits = 0, points = 0;
    if (s.startsWith(QLatin1Char('-')))
        ++i;
    for (; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('.'))
            ++points;
        else if (s.at(i).isDigit())
            ++digits;
        else
            return false; // a minus sign after the first character
    }
    if (digits == 0 || points > 1)
        return false;
    bool ok = false;
    *v = s.toDouble(&ok);
    return ok && std::isfinite(*v);
}
} // namespace

Reading parse(const QByteArray &frame)
{
    Reading r;
    // Single-byte characters; blanks and control characters around the frame go.
    QString text = QString::fromLatin1(frame);
    int from = 0, to = int(text.size());
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    text = text.mid(from, to - from);
    if (text.size() < 11)
        return r;
    const QString kept = keepNumberChars(text.left(11));
    r.kind = Reading::Weight;
    if (kept.isEmpty()) {
        r.text = QStringLiteral("0");
        return r;
    }
    double v = 0;
    if (!toNumber(kept, &v)) {
        r.kind = Reading::Error;
        r.text = QStringLiteral("“%1”不是有效的数字").arg(kept);
        return r;
    }
    r.text = NumFmt::fixed(v, 2);
    return r;
}

QList<QByteArray> Framer::feed(const QByteArray &chunk, bool afterPause, bool endsInPause)
{
    QList<QByteArray> frames;
    feed(chunk, afterPause, endsInPause, [&frames](const QByteArray &frame) {
        frames << frame;
        return false;
    });
    return frames;
}

Reading Framer::read(const QByteArray &chunk, bool afterPause, bool endsInPause)
{
    Reading r;
    feed(chunk, afterPause, endsInPause, [&r](const QByteArray &frame) {
        r = parse(frame);
        return r.kind != Reading::Ignored;
    });
    return r;
}

void Framer::feed(const QByteArray &chunk, bool afterPause, bool endsInPause,
                  const std::function<bool(const QByteArray &)> &take)
{
    if (afterPause) {
        m_frame.clear();
        m_started = true;
    }
    bool taking = true;
    // The frame in hand has ended; the next byte begins one.
    auto endFrame = [&] {
        if (taking && m_started && !m_frame.isEmpty())
            taking = !take(m_frame);
        m_frame.clear();
        m_started = true;
    };
    auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    const char *from = chunk.constData();
    const char *const end = from + chunk.size();
    while (from < end) {
        if (!taking) {
            // Enough taken: the frames up to the chunk's last line end are passed over.
            const char *last = end;
            while (last > from && !isLineEnd(last[-1]))
                --last;
            if (last > from) {
                m_frame.clear();
                m_started = true;
                from = last;
            }
        }
        const char *const eol = std::find_if(from, end, isLineEnd);
        if (m_started) {
            m_frame.append(from, eol - from);
            if (m_frame.size() > kFrameLimit) {
                // No scale sends such a frame: noise, dropped up to the next line end.
                m_frame.clear();
                m_started = false;
            }
        }
        if (eol == end)
            break;
        endFrame();
        from = eol + 1;
    }
    if (endsInPause)
        endFrame();
}

void Framer::reset()
{
    m_frame.clear();
    m_started = false;
}

} // namespace ScaleFrame
