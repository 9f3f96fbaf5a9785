#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>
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
// A raised stop flag ends a write that waits (standard output a pipe nobody
// reads) and the copy out: the call fails with stopped() true.
class Writer
{
public:
    explicit Writer(const QString &out, const volatile std::sig_atomic_t *stop = nullptr);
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
    bool stopped() const { return m_stopped; }
    // Standard output has had a part of the result (a copy out stopped or failed).
    bool partlyOut() const { return m_partlyOut; }

private:
    QString m_out;
    const volatile std::sig_atomic_t *m_stop;
    bool m_stopped = false;
    bool m_partlyOut = false;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QTemporaryFile> m_spool;
    QString m_error;
};

// The cause of a failed write (an errno value), in words: a full disk, a
// file too large, no permission... with the system's own text.
QString cause(int errnum);

} // namespace ResultFile
