#pragma once

#include <QByteArray>
#include <QString>

// An older installation's tables as mdb-export writes them
// (tests/fixtures/legacy), and a stand-in for mdb-export that answers from them.

// The export of one table: TUser, BBInfor or CpFx.
QByteArray exported(const char *table);

// All that is read of an older file before mdb-export: its first bytes.
QByteArray jetHeader();

bool writeFile(const QString &path, const QByteArray &bytes);

// A stand-in for mdb-export in bin/ that answers from the fixtures beside it
// (and checks it is asked as the real one is); TABLE.fails beside it makes
// the export of TABLE fail, saying what the file holds.
bool writeStandInMdbExport(const QString &bin);
