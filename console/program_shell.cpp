#include "console/program_shell.h"

#include <cstdio>

#include "console/console.h"
#include "sys/clock.h"
#include "sys/runtime.h"

namespace vz {

namespace {

// Inside long file reads and waits for a lock: a Ctrl-C typed meanwhile is acted on as at any
// console write. Looking for keys services the host: a termination signal ends the program there.
void CheckConsoleStops() {
  if (KeyWaiting() && BreakRequested != 0) WriteText("");
}

}  // namespace

int RunProgramOn(ProgramHost& host, void (*program)()) {
  if (!host.Enter()) {
    std::fprintf(stderr, "vazazizi: cannot use the %s\n", host.Name());
    return 1;
  }
  StartConsole(host);
  SystemClock time;
  HostClock clock(time, host);
  SetClock(&clock);

  SetStopCheck(CheckConsoleStops);
  RunGuarded(program);
  SetStopCheck(nullptr);
  RunGuarded(RunExitHandlers);

  host.Leave(Console);
  SetClock(nullptr);
  Console.Screen = nullptr;
  WriteEndReports();
  return ProcessExitCode();
}

}  // namespace vz
