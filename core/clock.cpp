/*
 * Returns the system time unless a valid fixed time is held, which now() and today() share.
 */
#include "core/clock.h"

namespace {
QDateTime &fixed()
{
    static QDateTime t;
    return t;
}
} // namespace

QDateTime Clock::now()
{
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime &t)
{
    fixed() = t;
}
