#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;
class QTemporaryFile;

// Where the batch tool writes its result, and how a failed write is told.
namespace ResultFile {

// Why the result must not go to out (a file name, or standard output when
// out is empty): it is the input or the database (by any spelling or link),
// or it exists and is not a regular file. Empty when out may be written.
QString refusal(const QString &out, const QString &in, const QString &db);

// The result, written in blocks as it is made, appears whole or not at all:
// it goes into a temporary file beside out, flushed to the disk and renamed
// over out at commit(), so an earlier out stays as it was on failure. For
// standard output (out empty) it goes into a temporary file in the
// temporary folder, copied out at commit(). Not committed, nothing is left.
class Writer
{
public:
    explicit Writer(const QString &out);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Each false with error() naming the file and the cause.
    bool open();
    bool write(const char *data, qsizetype size);
    bool commit();
    // Drops what was written (also called by the destructor before commit()).
    void cancel();
    QString error() const { return m_error; }

private:
    QString m_out;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QTemporaryFile> m_spool;
    QString m_error;
};

// The cause of a failed write (an errno value), in words: a full disk, a
// file too large, no permission... with the system's own text.
QString cause(int errnum);

} // namespace ResultFile
