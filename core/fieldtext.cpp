/*
 * Decodes text into code points, tests each by its Unicode category and builds a warning when one
 * is refused.
 */
#include "core/fieldtext.h"

#include <QChar>

namespace FieldText {

bool isRefused(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool holdsRefused(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A pair is joined and skipped as one code point: tested alone, each half has category
        // Other_Surrogate, which would let a format character such as U+E0001 through.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isRefused(c))
            return true;
    }
    return false;
}

QString check(const QString &field, const QString &text)
{
    if (!holdsRefused(text))
        return QString();
    return QLatin1Char('[') + field + QStringLiteral("]不能包含控制字符或文字方向符号！");
}

} // namespace FieldText
