// The program's life in a Windows console, around its main procedure.
#pragma once

namespace vz {

// Checks for a console and runs `program` in it through the program shell (RunProgramOn): takes
// it, runs the program, gives it back and writes the end reports. Returns the exit code; 1 when
// standard input and output are not a console.
int RunOnWindowsConsole(void (*program)());

}  // namespace vz
