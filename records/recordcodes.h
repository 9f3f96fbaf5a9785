#pragma once

#include <QString>
#include <QStringList>

// Codes of babies and operators: "A" followed by a number of at least two
// digits. The number is read whole, so codes stay unique past A99.
namespace RecordCodes {
// The number of a code "A<digits>" (either letter case), or -1 for any other code.
qint64 numberOf(const QString &code);
QString codeFor(qint64 n);
// Babies: the lowest number from 1 on that no code uses, so a deleted
// baby's code is given again.
QString lowestFree(const QStringList &codes);
// Operators: one more than the highest number in use ("A01" when none).
QString afterHighest(const QStringList &codes);
} // namespace RecordCodes
