/*
 * Drives a private server through pgcluster.sh: start(), halt(), resume() and stop() each run the
 * script once with the socket folder, which also tells it which cluster is meant. The destructor
 * stops a cluster that start() was tried on, before m_dir removes the folder.
 */
#include "support/owncluster.h"

#include <QFile>
#include <QProcess>
#include <QtGlobal>

OwnCluster::OwnCluster(const QString &setupExe) : m_setupExe(setupExe)
{
    m_socket = m_dir.filePath(QStringLiteral("pg"));
}

OwnCluster::~OwnCluster()
{
    if (m_started)
        stop();
}

bool OwnCluster::run(const QString &command)
{
    QStringList args{QStringLiteral(ZR_SOURCE_DIR "/scripts/pgcluster.sh"), command, m_socket};
    if (command == QLatin1String("start"))
        args << m_setupExe;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), args);
    // A script that takes over two minutes counts as failed, like one that exits with an error.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("pgcluster.sh %s: %s", qPrintable(command), p.readAll().constData());
        return false;
    }
    return true;
}

bool OwnCluster::start()
{
    if (!m_dir.isValid())
        return false;
    // The server runs as nobody when the test runs as root: it must reach its folder.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    m_started = true; // a half-started cluster is stopped too
    return run(QStringLiteral("start"));
}

bool OwnCluster::halt()
{
    return run(QStringLiteral("halt"));
}

bool OwnCluster::resume()
{
    return run(QStringLiteral("resume"));
}

bool OwnCluster::stop()
{
    // Cleared before the script runs, so the destructor does not try a second stop.
    m_started = false;
    return run(QStringLiteral("stop"));
}
