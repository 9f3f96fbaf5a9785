/*
 * Keeps a PostgreSQL cluster running for one benchmark run and fills databases in it from SQLite
 * files. The first get() starts the cluster through the shell script, and the destructor of the
 * static stops it at exit. import() works over the cluster's socket: it creates the database, lets
 * ServerSetup fill it, then analyzes it.
 */
#include "bench/benchserver.h"

#include "setup/serversetup.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool BenchServer::wanted()
{
    return qEnvironmentVariable("ZR_BENCH_ENGINE")
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

BenchServer &BenchServer::get()
{
    static BenchServer server;
    return server;
}

bool BenchServer::cluster(const QString &command)
{
    QProcess p;
    // Merged channels put the script's error output into the warning below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QStringLiteral(ZR_SOURCE_DIR "/scripts/pgcluster.sh"), command, m_socket});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("pgcluster.sh %s: %s", qPrintable(command), p.readAll().constData());
        return false;
    }
    return true;
}

BenchServer::BenchServer()
{
    // The server runs as nobody when the benchmark runs as root.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    m_socket = m_dir.filePath(QStringLiteral("pg"));
    if (!cluster(QStringLiteral("start")))
        qFatal("the PostgreSQL cluster of the benchmarks did not start");
}

BenchServer::~BenchServer()
{
    // Members are destroyed after this body, so the cluster stops while its folder still exists.
    cluster(QStringLiteral("stop"));
}

QString BenchServer::import(const QString &sqliteFile, const QString &name)
{
    {
        // The inner block destroys the handle and the query before removeDatabase(), which
        // requires that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-maint"));
        db.setConnectOptions(QStringLiteral("host=%1 dbname=postgres user=postgres").arg(m_socket));
        if (!db.open())
            qFatal("server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // The name is unquoted here, where PostgreSQL folds it to lower case, but goes unchanged
        // into conninfo. It must therefore be a plain lower-case identifier not yet used in the
        // cluster.
        if (!q.exec(QStringLiteral("create database %1").arg(name)))
            qFatal("create database: %s", qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-maint"));
    const QString conninfo = QStringLiteral("host=%1 dbname=%2 user=postgres").arg(m_socket, name);
    ServerSetup::Result r;
    QString error;
    if (!ServerSetup::create(conninfo, QString(), sqliteFile, &r, &error))
        qFatal("import into the server: %s", qPrintable(error));
    // Fresh statistics for the planner, as autovacuum would give a while later.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-analyze"));
        db.setConnectOptions(conninfo);
        // A failure here is ignored, as the imported data is already complete.
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("analyze"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-analyze"));
    return conninfo;
}
