#include "recordswindows.h"

void Records::registerWindows() {}
