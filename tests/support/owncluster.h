#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL cluster of one test's own (scripts/pgcluster.sh),
// for a test that stops the server and starts it again: the cluster the
// other tests share stays untouched. Its socket lives in a short folder of
// its own under /tmp (a socket path may not be long).
class OwnCluster
{
public:
    // setupExe: ziriru-setup, which makes the database zr_template there.
    explicit OwnCluster(const QString &setupExe);
    ~OwnCluster(); // stops it and removes it
    OwnCluster(const OwnCluster &) = delete;
    OwnCluster &operator=(const OwnCluster &) = delete;

    bool start();
    bool halt(); // fast shutdown: open sessions are ended, the data kept
    bool resume();
    bool stop();
    // The socket folder, the host of a connection string.
    QString socket() const { return m_socket; }

private:
    bool run(const QString &command);

    QString m_setupExe;
    QTemporaryDir m_dir{QStringLiteral("/tmp/zr-srv-XXXXXX")};
    QString m_socket;
    bool m_started = false;
};
