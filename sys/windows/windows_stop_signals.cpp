#include "sys/stop_signals.h"

#include <cstdlib>
#include <windows.h>

#include "sys/runtime.h"

namespace vz {

namespace {

volatile LONG requested = 0;

BOOL WINAPI OnControl(DWORD) {
  InterlockedExchange(&requested, 1);
  return TRUE;  // acted on at the next check
}

}  // namespace

void InstallStopSignals() { SetConsoleCtrlHandler(OnControl, TRUE); }

// Ctrl-C ends the program with BreakExitCode, as in the installer's screen.
void CheckStopSignals() {
  if (InterlockedExchange(&requested, 0) != 0) Halt(BreakExitCode);
}

int StopSignalTaken() { return 0; }

void EndByStopSignal(int) { std::_Exit(BreakExitCode); }

}  // namespace vz
