#pragma once

#include <QString>

// Names and codes as the register and the operator page store them. A
// character that shows as nothing, breaks the line or turns the text around
// it the other way (pasted from a document or a web page, say) is refused
// rather than stored, so a name reads in the lists and reports as it was
// typed. Everything else a name holds is kept: Chinese, Latin, the middle
// dot of transcribed names (U+00B7, U+30FB), apostrophes, hyphens, spaces,
// characters outside the Basic Multilingual Plane, variation selectors.
namespace FieldText {
// Refused: control characters (Unicode category Cc: TAB, CR, LF, U+0001...),
// format characters (Cf: the direction marks, embeddings, overrides and
// isolates U+200E, U+200F, U+202A-U+202E, U+2066-U+2069, U+061C, the
// zero-width characters, the byte order mark...), and the line and
// paragraph separators U+2028, U+2029.
bool isRefused(char32_t c);
bool holdsRefused(const QString &text);
// The warning for a field whose text holds one, naming the field:
// "[宝宝姓名]不能包含控制字符或文字方向符号！"; empty when the text may be stored.
QString check(const QString &field, const QString &text);
} // namespace FieldText
