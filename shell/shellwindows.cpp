#include "shellwindows.h"

void Shell::registerWindows() {}
