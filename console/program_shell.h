// The program's life on a screen it takes, written once for every system: each system's console
// backend gives only its host (console/program_host.h) and the checks before it (RunOnTerminal,
// RunOnWindowsConsole).
#pragma once

#include "console/program_host.h"

namespace vz {

// Takes `host`, runs `program` on the console over it with the host's clock (a Ctrl-C is acted on
// inside long file work and waits for a lock too), walks the exit-handler chain, gives the host
// back, then writes the default error report and the notes (WriteEndReports). Returns the exit
// code; 1, said on standard error, when the host cannot be taken.
int RunProgramOn(ProgramHost& host, void (*program)());

}  // namespace vz
