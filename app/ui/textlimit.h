#pragma once

#include <QString>

class QLineEdit;

// A text box that holds at most a number of whole characters. QLineEdit's own
// limit counts UTF-16 units, so a character outside the Basic Multilingual
// Plane (an emoji, a rare CJK ideograph) at the limit would be cut in half
// and leave invalid text behind; this limit counts characters and never
// splits one.
namespace TextLimit {
void apply(QLineEdit *edit, int characters);
// The first `characters` whole characters of text.
QString leftCharacters(const QString &text, int characters);
int characterCount(const QString &text);
} // namespace TextLimit
