#pragma once

#include <QSqlDatabase>

#include <chrono>

// How a connection waits for another program's lock. SQLite's own busy
// time-out sleeps longer and longer between tries, up to 100 ms, so a
// program that saves back to back can keep a reader out for the whole
// time-out; this wait tries again every millisecond until the time is up.
// It must outlive the connection it is installed on.
class BusyWait
{
public:
    explicit BusyWait(int timeoutMs) : m_timeoutMs(timeoutMs) {}
    BusyWait(const BusyWait &) = delete;
    BusyWait &operator=(const BusyWait &) = delete;

    // On an open SQLite connection; false when it is none.
    bool install(const QSqlDatabase &db);
    int timeout() const { return m_timeoutMs; }

private:
    static int retry(void *self, int count);

    int m_timeoutMs;
    std::chrono::steady_clock::time_point m_start;
};
