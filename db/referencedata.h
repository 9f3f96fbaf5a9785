#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Loads the reference lines (data/reference.csv, derived from the WHO Child
// Growth Standards by tools/gen_reference.py) into the reference tables. The
// file is compiled into every program that links the data layer: the setup
// tool fills a new database from it, the program a database it upgrades.
namespace ReferenceData {
// Rows: sex,measure,key,sd3neg,sd2neg,sd0,sd2,sd3,sd,l,m,s; '#' lines are
// comments. The key is the day, or the millimetres of length (wfl) or height
// (wfh). only: the rows of these measures ("len", "wfl", ...); empty: all.
bool load(QSqlDatabase db, const QByteArray &csv, QString *error, const QStringList &only = {});
// The same inside a transaction the caller holds (nothing begun or ended
// here).
bool insertRows(QSqlDatabase db, const QByteArray &csv, QString *error, const QStringList &only = {});
// The reference data compiled into the program (empty when it cannot be read).
QByteArray bundledCsv();
} // namespace ReferenceData
