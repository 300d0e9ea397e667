// Headers named beside the including file rather than from the source root: each would be found
// next to a file in console/ or sys/ before any include path, walking round the layers.
#include "posix/terminal_display.h"
#include "../app/install.h"
#include "sys/../app/install.h"
#include "console/console.h"
