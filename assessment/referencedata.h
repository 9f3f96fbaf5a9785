#pragma once

#include <QSqlDatabase>
#include <QString>

// Loads the reference lines (data/reference.csv, derived from the WHO Child
// Growth Standards by tools/gen_reference.py) into the six reference tables.
namespace ReferenceData {
// Rows: sex,measure,day,sd3neg,sd2neg,sd0,sd2,sd3,sd,l,m,s; '#' lines are comments.
bool load(QSqlDatabase db, const QByteArray &csv, QString *error);
// The same inside a transaction the caller holds (nothing begun or ended here).
bool insertRows(QSqlDatabase db, const QByteArray &csv, QString *error);
} // namespace ReferenceData
