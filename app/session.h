#pragma once

#include <QString>

// Who is logged in, for the whole run: set by the login, read by the main window.
extern QString OperatorName;
extern QString OperatorRight;
