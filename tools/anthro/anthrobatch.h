#pragma once

#include <QByteArray>
#include <QString>

class ReferenceLines;

// Z-scores, percentiles and category words for a whole data set: a CSV in,
// the same rows out with the results added. Each row stands alone; a row
// that cannot be assessed gets empty results and a reason, and the run goes on.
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

// Reads CSV text (UTF-8, an optional byte-order mark, LF or CR LF line ends,
// fields quoted as usual) and writes the result in the same form. False with
// *error when the input as a whole cannot be used: not UTF-8, no header, a
// required column missing, a quote left open.
bool process(const QByteArray &in, ReferenceLines &lines, QByteArray *out, Summary *summary, QString *error);

// What --help prints.
QString usage();

} // namespace Anthro
