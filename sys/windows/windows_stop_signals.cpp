#include "sys/windows/windows_stop_signals.h"

#include <cstdlib>
#include <windows.h>

#include "sys/platform.h"
#include "sys/runtime.h"
#include "sys/stop_signals.h"

namespace vz {

namespace {

volatile LONG requested = 0;

}  // namespace

BOOL WINAPI StopSignalHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&requested, 1);
      return TRUE;  // acted on at the next check
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Ended when this returns: the program's next check unwinds it and it ends itself first.
      InterlockedExchange(&requested, 1);
      Sleep(ClosingConsoleGraceMilliseconds);
      return TRUE;
    default:
      return TRUE;  // a logoff reaches only services, and is another user's
  }
}

void InstallStopSignals() { SetConsoleCtrlHandler(StopSignalHandler, TRUE); }

// Ctrl-C ends the program with BreakExitCode, as in the installer's screen.
void CheckStopSignals() {
  if (InterlockedExchange(&requested, 0) != 0) Halt(BreakExitCode);
}

int StopSignalTaken() { return 0; }

void EndByStopSignal(int) { std::_Exit(BreakExitCode); }

}  // namespace vz
