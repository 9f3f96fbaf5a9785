#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>
#include <functional>
#include <string>

class QIODevice;
class ReferenceLines;

// Z-scores, percentiles and category words for a whole data set: a CSV in,
// the same rows out with the results added. Each row stands alone; a row
// that cannot be assessed gets empty results and a reason, and the run goes on.
// The input is read and the output written in blocks, so a file of any size
// runs in the same memory.
namespace Anthro {

struct Summary
{
    int rows = 0; // data rows read
    int bad = 0;  // rows with a reason
};

// The columns added, in order (a column of the input with one of these names
// is filled in place instead).
extern const char *const kResultColumns[];
extern const int kResultColumnCount;

// Takes the next block of the output, in order; false stops the run (the
// sink keeps its own reason).
using Sink = std::function<bool(const char *data, qsizetype size)>;

// Told the data rows and the input bytes done so far, every few thousand
// rows; false stops the run.
using Progress = std::function<bool(qint64 rows, qint64 bytesRead)>;

// Raised (by a signal handler) to stop a run. It is looked at before every
// record and every block read, also while the rest of a refused input is
// read for its encoding, so a run ends promptly however long its input goes on.
using StopFlag = volatile std::sig_atomic_t;

enum class Status {
    Done,
    Unusable,   // the input as a whole cannot be used; *error says why
    SinkFailed, // the sink refused a block
    Stopped,    // progress said stop, or the stop flag was raised
    Ambiguous,  // the header names a column it reads or fills in twice; *error says which
};

// Reads CSV text from in (UTF-8, an optional byte-order mark, LF or CR LF
// line ends, fields quoted as usual) and hands the result, in the same form,
// to out block by block. Unusable with *error when the input as a whole
// cannot be used: not UTF-8, no header, a required column missing, a quote
// left open, a record longer than any row can be, a read that fails;
// Ambiguous for a header naming a column it reads or fills in twice. A refused header still has the rest of
// the input read, so that a byte of it that is not UTF-8 is what is said; a
// refused record ends the run at once. Whatever was handed to out before a
// failure is to be thrown away.
Status process(QIODevice *in, ReferenceLines &lines, const Sink &out, Summary *summary, QString *error,
               const Progress &progress = Progress(), const StopFlag *stop = nullptr);

// The same on a whole text in memory; false with *error when the input
// cannot be used.
bool process(const QByteArray &in, ReferenceLines &lines, QByteArray *out, Summary *summary, QString *error);

// Appends NumFmt::fixed(v, decimals) as Latin-1 text, the same to the last
// byte, without its allocations (a data set formats up to eleven numbers a row).
void appendFixed(std::string *out, double v, int decimals);

// What --help prints.
QString usage();

} // namespace Anthro
