// Compiled by the test messages_window_side_only as a file of a QtCore-only
// library would be: without the window side's definitions. It must not
// compile.
#include "app/ui/messages.h"
