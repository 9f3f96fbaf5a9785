#pragma once

#include <QSqlDatabase>
#include <QString>

// Creation of a new, working ZIRiru.mdb: schema, reference tables, and the
// built-in operator Admin with the right "系统管理员".
namespace SetupDb {
// The reference data compiled into the program (ReferenceData::bundledCsv).
QByteArray bundledReferenceCsv();

// Creates the database at path; refuses an existing file. The file appears
// only when it is complete. An empty password leaves Admin without one.
bool create(const QString &path, const QString &adminPassword, QString *error);
bool create(const QString &path, const QString &adminPassword, const QByteArray &referenceCsv,
            QString *error);

// Schema and reference tables only, written straight to path (refusing an
// existing file; removed again on failure).
bool createEmpty(const QString &path, QString *error);
bool createEmpty(const QString &path, const QByteArray &referenceCsv, QString *error);

// Brings the file at path up to Schema::kVersion as the program does when
// it opens it (the copy beside it first, all steps in one transaction).
// *from: the version it had (Schema::kVersion when there was nothing to do).
bool upgrade(const QString &path, int *from, QString *error);

// Adds the built-in operator Admin ("管理员", right "系统管理员") with the
// password's hash (none for an empty password); false when the hash cannot
// be made or the row not written.
bool insertAdmin(QSqlDatabase db, const QString &adminPassword, QString *error);

// Six characters for an operator password (the login box takes six).
QString generatePassword();
} // namespace SetupDb
