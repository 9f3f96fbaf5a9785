#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now" for the program: today's date of the pickers, the
// status line's time and login times. Tests fix it.
namespace Clock {
QDateTime now();
QDate today();
void setFixed(const QDateTime &t); // an invalid value returns to the system clock
} // namespace Clock
