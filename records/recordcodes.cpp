/*
 * Turns codes into numbers and back and picks the next code from a list; a code that does not
 * parse counts as -1 and so does not affect the choice.
 */
#include "records/recordcodes.h"

#include <QSet>

qint64 RecordCodes::numberOf(const QString &code)
{
    // At most 15 digits follow the letter, which fits a qint64.
    if (code.size() < 2 || code.size() > 16 || code.at(0).toUpper() != QLatin1Char('A'))
        return -1;
    for (int i = 1; i < code.size(); ++i)
        if (code.at(i) < QLatin1Char('0') || code.at(i) > QLatin1Char('9'))
            return -1;
    return code.mid(1).toLongLong();
}

QString RecordCodes::codeFor(qint64 n)
{
    // 5 gives A05, 123 gives A123.
    return QStringLiteral("A%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString RecordCodes::lowestFree(const QStringList &codes)
{
    QSet<qint64> used;
    for (const QString &c : codes)
        used.insert(numberOf(c));
    qint64 n = 1;
    while (used.contains(n))
        ++n;
    return codeFor(n);
}

QString RecordCodes::afterHighest(const QStringList &codes)
{
    qint64 high = 0;
    for (const QString &c : codes)
        high = std::max(high, numberOf(c));
    return codeFor(high + 1);
}
