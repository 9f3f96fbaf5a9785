/*
 * Has SQLite call back into the object whenever a lock blocks the connection.
 */
#include "db/busywait.h"

#include "db/sqliteengine.h"

#include <sqlite3.h>

#include <thread>

bool BusyWait::install(const QSqlDatabase &db)
{
    sqlite3 *engine = SqliteEngine::of(db);
    // SQLite keeps one busy handler per connection, so this replaces any time-out set earlier.
    return engine && sqlite3_busy_handler(engine, &BusyWait::retry, this) == SQLITE_OK;
}

int BusyWait::retry(void *self, int count)
{
    auto *w = static_cast<BusyWait *>(self);
    const auto now = std::chrono::steady_clock::now();
    // A count of 0 marks a new lock wait, so each gets the full time-out.
    if (count == 0)
        w->m_start = now;
    else if (now - w->m_start >= std::chrono::milliseconds(w->m_timeoutMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}
