// libFuzzer target over the scale's frame parser and the cutting of chunks
// into frames: any bytes a scale (or a noisy line) may send. Built and run by
// scripts/fuzz-scale.sh.
#include "scale/frameparser.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {
void check(const ScaleFrame::Reading &r)
{
    switch (r.kind) {
    case ScaleFrame::Reading::Ignored:
        if (!r.text.isEmpty())
            std::abort();
        break;
    case ScaleFrame::Reading::Weight: {
        // Always a number the weight box can show, with two decimals (or the bare "0").
        bool ok = false;
        r.text.toDouble(&ok);
        if (!ok || (r.text != QLatin1String("0") && r.text.indexOf(QLatin1Char('.')) != r.text.size() - 3))
            std::abort();
        break;
    }
    case ScaleFrame::Reading::Error:
        if (r.text.isEmpty())
            std::abort();
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    check(ScaleFrame::parse(bytes));

    // The same bytes as two chunks, cut where the first byte says, with the
    // pauses its bits say.
    if (size < 1)
        return 0;
    const int flags = data[0];
    const QByteArray rest = bytes.mid(1);
    const int at = rest.isEmpty() ? 0 : (flags >> 4) % int(rest.size() + 1);
    ScaleFrame::Framer framer, reader;
    for (const QByteArray &chunk : {rest.left(at), rest.mid(at)}) {
        const QList<QByteArray> frames = framer.feed(chunk, flags & 1, flags & 2);
        for (const QByteArray &frame : frames)
            if (frame.isEmpty() || frame.size() > ScaleFrame::Framer::kFrameLimit || frame.contains('\r') ||
                frame.contains('\n'))
                std::abort();
        // Reading a chunk passes over the frames after its reading, and ends
        // where cutting it into frames does.
        check(reader.read(chunk, flags & 1, flags & 2));
        if (framer.held() > ScaleFrame::Framer::kFrameLimit || reader.held() != framer.held())
            std::abort();
    }
    return 0;
}
