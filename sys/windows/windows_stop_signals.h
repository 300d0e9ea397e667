// The console control handler of the command-line actions (sys/stop_signals.h on Windows).
#pragma once

#include <windows.h>

namespace vz {

// Ctrl-C and Ctrl-Break ask the program to stop at its next check. A closed console window or a
// shutdown asks the same, then waits (ClosingConsoleGraceMilliseconds at most) while the program
// unwinds and ends itself, for the process is ended once this returns. A logoff, which reaches
// only services and is then another user's, is let pass.
BOOL WINAPI StopSignalHandler(DWORD event);

}  // namespace vz
