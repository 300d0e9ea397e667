// Stop requests while the program holds no terminal (the command-line actions): Ctrl-C, a
// termination or hang-up signal (on Windows Ctrl-C, Ctrl-Break and a closed console) end it at
// its next check for stops, so that unwinding removes every temporary file first.
#pragma once

namespace vz {

// Installs the handlers once per process.
void InstallStopSignals();
// Ends the program (ProgramHalt) when a stop was requested; for SetStopCheck.
void CheckStopSignals();
// The signal that ended the program through CheckStopSignals, 0 when none.
int StopSignalTaken();
// Ends the process by `signal` with its default action, as a shell expects of a stopped program.
[[noreturn]] void EndByStopSignal(int signal);

}  // namespace vz
