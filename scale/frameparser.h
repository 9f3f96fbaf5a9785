#pragma once

#include <QByteArray>
#include <QString>

// A chunk received from the baby scale turned into the weight box's text.
// The scale sends frames such as "wn-00.620kg": the first eleven characters
// of a chunk, trimmed, hold the reading and no other digits, points or minus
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

Reading parse(const QByteArray &chunk);

// The characters a reading is made of: "-", "." and "0" to "9".
QString keepNumberChars(const QString &text);
bool isNumberText(const QString &text);

} // namespace ScaleFrame
