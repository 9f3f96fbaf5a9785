#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// Carrying an older installation over: reads the working tables of an older
// Access-format ZIRiru.mdb (through the mdb-export command of Debian's
// mdbtools) into a new database made by the setup code. Operators, babies
// and visits come over; plain passwords are stored as hashes; the reference
// tables are the program's own, not the old file's.
namespace LegacyImport {

struct Table
{
    QStringList columns;
    QVector<QVector<QVariant>> rows; // NULL cells are null QVariants
};

// CSV as mdb-export writes it: quoted text ("" inside), unquoted empty = NULL.
Table parseCsv(const QByteArray &csv);

// Told how many of the rows to carry (operators, babies and visits) are
// done, now and then during the carry-over and once at its end; false
// cancels it: nothing is kept and no file is made.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct Result
{
    int operators = 0;
    int babies = 0;
    int visits = 0;
    int visitsMerged = 0; // visits of the same baby and age in days, the later one kept
    bool adminCreated = false;
};

// Carries the older tables TUser, BBInfor and CpFx, as mdb-export writes
// them (columns found by name in any letter case, missing ones read as NULL),
// into a new database at newPath (refusing an existing file) in one
// transaction; the file appears only when complete. Plain passwords become
// hashes (a missing one stays so); dates are read as the program reads its
// own ("2024-05-07 08:01:02", "2024/5/7"...) and stored in its form, numbers
// as numbers, a cell that does not read as such is NULL; texts come over as
// they are. Of two visits of one baby at one age in days the later row is
// kept. When no operator is Admin (in any letter case), one is added with
// adminPassword. A baby without a code, or two babies or two operators with
// one code (letter case aside), fail it all with the engine's text. Needs no
// Access file and no mdb-export. A cancel through progress fails it with
// *error saying so.
bool importTables(const Table &users, const Table &babies, const Table &visits, const QString &newPath,
                  const QString &adminPassword, Result *result, QString *error,
                  const Progress &progress = Progress());

// Creates newPath (refusing an existing file) from the older file: its three
// tables read through mdb-export, then importTables().
bool run(const QString &legacyMdb, const QString &newPath, const QString &adminPassword, Result *result,
         QString *error, const Progress &progress = Progress());

} // namespace LegacyImport
