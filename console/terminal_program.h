// The program's life on a terminal, around its main procedure.
#pragma once

namespace vz {

// Checks for a terminal, takes it, runs `program` on the console, walks the exit-handler chain,
// gives the terminal back and writes the default error report. Returns the exit code; 1 when
// standard input and output are not a terminal.
int RunOnTerminal(void (*program)());

}  // namespace vz
