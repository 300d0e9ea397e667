// The program's life in a Windows console, around its main procedure.
#pragma once

namespace vz {

// Checks for a console, takes it, runs `program` on the console, walks the exit-handler chain,
// gives the console back and writes the default error report. Returns the exit code; 1 when
// standard input and output are not a console.
int RunOnWindowsConsole(void (*program)());

}  // namespace vz
