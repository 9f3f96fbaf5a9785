// libFuzzer target over the scale's chunk parser: any bytes a scale (or a
// noisy line) may send. Built and run by scripts/fuzz-scale.sh.
#include "scale/frameparser.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray chunk(reinterpret_cast<const char *>(data), int(size));
    const ScaleFrame::Reading r = ScaleFrame::parse(chunk);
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
    return 0;
}
