/*
 * Rewrites a statement from the Jet dialect into one SQLite accepts, working on the text with
 * patterns rather than a full parser. toSqlite() first turns isnull() calls into "is null" tests,
 * then moves a leading "top N" to the end as "limit N". A statement with neither comes back
 * unchanged.
 */
#include "db/jetsql.h"

#include <QRegularExpression>

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index just past the parenthesis that closes the one at `open`, or -1.
int matchingParen(const QString &s, int open)
{
    int depth = 0;
    QChar quote;
    for (int i = open; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Parentheses inside quotes do not count. A doubled quote closes and reopens the text at
        // once, which comes to the same.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i + 1;
    }
    return -1;
}

QString rewriteIsNull(QString s)
{
    static const QRegularExpression re(QStringLiteral("\\bisnull\\s*\\("),
                                       QRegularExpression::CaseInsensitiveOption);
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch m = re.match(s, from);
        if (!m.hasMatch())
            return s;
        const int start = m.capturedStart();
        // Without Unicode properties \b knows only ASCII word characters, so a Chinese letter just
        // before "isnull" would pass as a word boundary.
        if (start > 0 && isIdentChar(s.at(start - 1))) {
            from = m.capturedEnd();
            continue;
        }
        const int open = m.capturedEnd() - 1;
        const int end = matchingParen(s, open);
        if (end < 0)
            return s;
        // For "isnull(x)" open is 6 and end is 9, so one character, "x", is taken.
        const QString inner = s.mid(open + 1, end - open - 2);
        const QString replacement = QLatin1Char('(') + inner + QStringLiteral(" is null)");
        s.replace(start, end - start, replacement);
        from = start + replacement.size();
    }
}

QString rewriteTop(QString s)
{
    // Anchored at the start, so only the first select of the statement is looked at.
    static const QRegularExpression re(QStringLiteral("^(\\s*select\\s+(?:distinct\\s+)?)top\\s+(\\d+)\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return s;
    const QString n = m.captured(2);
    s.replace(0, m.capturedLength(), m.captured(1));
    // A closing ';' has to go, or the limit would land behind the end of the statement: "select
    // top 1 * from TUser;" becomes "select * from TUser limit 1".
    while (!s.isEmpty() && (s.endsWith(QLatin1Char(';')) || s.back().isSpace()))
        s.chop(1);
    return s + QStringLiteral(" limit ") + n;
}

} // namespace

QString JetSql::toSqlite(const QString &jet)
{
    return rewriteTop(rewriteIsNull(jet));
}
