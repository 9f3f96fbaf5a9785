#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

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

struct Result
{
    int operators = 0;
    int babies = 0;
    int visits = 0;
    int visitsMerged = 0; // visits of the same baby and age in days, the later one kept
    bool adminCreated = false;
};

// Creates newPath (refusing an existing file) from the older file. When the
// older file has no operator Admin, one is added with adminPassword.
bool run(const QString &legacyMdb, const QString &newPath, const QString &adminPassword, Result *result,
         QString *error);

} // namespace LegacyImport
