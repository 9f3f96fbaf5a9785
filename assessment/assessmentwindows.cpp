#include "assessmentwindows.h"

void Assessment::registerWindows() {}
