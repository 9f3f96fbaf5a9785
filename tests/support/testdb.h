#pragma once

#include "app/session.h"
#include "db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh program folder for one test: a temporary directory standing in for
// the executable's folder, a new database made by the setup code (schema,
// reference tables, Admin), the data module connected to it, and a session
// of the run.
//
// The database is ZIRiru.mdb in that folder, or, when the test runs as its
// PostgreSQL variant (ZR_TEST_ENGINE=postgresql, ZR_TEST_PGHOST the socket
// folder of the cluster of scripts/pgcluster.sh), a new database on that
// server copied from its zr_template, named in the folder's ZIRiru.ini as
// the program reads it, and dropped again at the end.
class TestDb
{
public:
    // subfolder: created inside the temporary folder (spaces, Chinese characters...).
    explicit TestDb(const QString &adminPassword = QString(), const QString &subfolder = QString());
    ~TestDb();

    bool ok() const { return m_ok; }
    // This run's engine is PostgreSQL.
    static bool postgres();
    // Points another connection at this test's database (a second workstation).
    void pointAt(Connection &other) const;
    // The libpq connection string of this test's database ("" on SQLite).
    QString conninfo() const { return m_conninfo; }
    // The connection string of a database on the test cluster, and one
    // statement run on its maintenance database (create / drop database).
    static QString serverConninfo(const QString &dbname);
    static bool onServer(const QString &sql, QString *error);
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
    bool makeServerDatabase();

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_serverDb;
    QString m_conninfo;
    std::unique_ptr<Database> m_data;
    Session m_session;
    bool m_ok = false;
    QString m_error;
};
