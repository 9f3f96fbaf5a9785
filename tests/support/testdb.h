#pragma once

#include "app/session.h"
#include "db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh program folder for one test: a temporary directory standing in for
// the executable's folder, a new ZIRiru.mdb made by the setup code (schema,
// reference tables, Admin), the data module connected to it, and a session
// of the run.
class TestDb
{
public:
    // subfolder: created inside the temporary folder (spaces, Chinese characters...).
    explicit TestDb(const QString &adminPassword = QString(), const QString &subfolder = QString());
    ~TestDb();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString folder() const { return m_folder; }
    QString dbPath() const;
    Database &data() { return *m_data; }
    Connection &connection() { return m_data->connection; }
    Session &session() { return m_session; }

    // Runs a statement on the data module's connection; fails the test on error.
    bool exec(const QString &sql, const QVariantMap &params = {});
    QVariant scalar(const QString &sql, const QVariantMap &params = {});

    // Shared reference data, made once per test run (creating it takes a while).
    static QString templatePath();

    // First value of a select on a database file opened on its own connection
    // (for files the data module is not attached to).
    static QVariant fileScalar(const QString &path, const QString &sql);
    // The bytes of a file ("" when it cannot be read).
    static QByteArray fileContents(const QString &path);

private:
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<Database> m_data;
    Session m_session;
    bool m_ok = false;
    QString m_error;
};
