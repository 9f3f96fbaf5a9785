#pragma once

#include <QString>

class Messages;
class QLineEdit;

// A text box that holds at most a number of whole characters. QLineEdit's own
// limit counts UTF-16 units, so a character outside the Basic Multilingual
// Plane (an emoji, a rare CJK ideograph) at the limit would be cut in half
// and leave invalid text behind; this limit counts characters and never
// splits one.
//
// The box shows its limit: a small count at its right end ("3/20") and a tool
// tip. What the operator types or pastes beyond the limit is cut at a whole
// character and said with a warning naming the field (when one is given),
// through the window's messages.
// A text set by the program is cut without a word.
namespace TextLimit {
void apply(Messages &messages, QLineEdit *edit, int characters, const QString &field = QString());
// The first `characters` whole characters of text.
QString leftCharacters(const QString &text, int characters);
int characterCount(const QString &text);
// The warning for text cut at the limit: "[宝宝姓名]最多只能输入20个字，多出的部分已去掉！".
QString cutWarning(const QString &field, int characters);
// The object name of the count shown in the box.
extern const char *const kCountName; // "textLimitCount"
} // namespace TextLimit
