#pragma once

#include <QByteArray>
#include <QString>

// The Chinese faces the program draws with, made from the installed Noto CJK
// faces at build time. Those map the Kangxi radicals (U+2F00...) and the CJK
// radical supplement (U+2E80...) onto the very glyphs of the ideographs they
// look like (⼩ and 小 are one glyph). A PDF writer that names each embedded
// glyph by the lowest character reaching it then calls 小 "⼩", and copying
// or searching the PDF's text fails. The derived face leaves those radical
// characters out of its character map (radicals with glyphs of their own
// stay) and carries a family name of its own; its glyphs, metrics and
// everything else are the original's.
namespace CjkFont {

// One face out of a font file (a collection's face by its index): the same
// face with the aliasing radicals dropped from its character map and the
// names given. Empty, with *error saying why, when the data is no OpenType
// font or has no Unicode character map of format 12.
QByteArray derive(const QByteArray &fontFile, int faceIndex, const QString &family, const QString &style,
                  QString *error = nullptr);

} // namespace CjkFont
