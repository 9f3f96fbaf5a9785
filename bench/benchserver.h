#pragma once

#include <QString>
#include <QTemporaryDir>

// The PostgreSQL server a benchmark runs against when ZR_BENCH_ENGINE is
// "postgresql": a throw-away cluster of scripts/pgcluster.sh in a folder of
// its own, reached over its Unix socket, stopped again when the run ends.
class BenchServer
{
public:
    // The benchmarks of this run use the server engine.
    static bool wanted();
    // Started on first use; fatal when it cannot be.
    static BenchServer &get();

    // Copies an SQLite database (the benchmark's own) into a new database of
    // the server through ziriru-setup's import, and returns the libpq
    // connection string of that database.
    QString import(const QString &sqliteFile, const QString &name);

    ~BenchServer();
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

private:
    BenchServer();
    bool cluster(const QString &command);

    QTemporaryDir m_dir{QStringLiteral("/tmp/zr-bench-XXXXXX")};
    QString m_socket;
};
