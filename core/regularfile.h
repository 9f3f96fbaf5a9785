#pragma once

#include <QByteArray>
#include <QString>

// Reading a file the operator's folder holds, which may be anything: only a
// regular file is read. A FIFO, a device or a folder in its place is refused
// at once instead of waiting for a writer that never comes.
namespace RegularFile {
constexpr qint64 kDefaultLimit = 64 * 1024 * 1024;
// The whole file into *data; false with the reason in *error (Chinese).
bool read(const QString &path, QByteArray *data, QString *error, qint64 maxBytes = kDefaultLimit);
} // namespace RegularFile
