#include "console/windows/windows_program.h"

#include <cstdio>
#include <new>
#include <string>
#include <windows.h>

#include "console/console.h"
#include "console/windows/windows_console_display.h"
#include "sys/clock.h"
#include "sys/runtime.h"

namespace vz {

int RunOnWindowsConsole(void (*program)()) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode) || !GetConsoleMode(output, &mode)) {
    std::fputs("vazazizi: standard input and output must be a console\n", stderr);
    return 1;
  }
  SystemClock systemClock;
  WindowsConsoleDisplay display(input, output, systemClock);
  if (!display.Enter()) {
    std::fputs("vazazizi: cannot use the console\n", stderr);
    return 1;
  }
  StartConsole(display);
  WindowsConsoleClock clock(systemClock, display);
  SetClock(&clock);

  RunGuarded(program);
  RunGuarded(RunExitHandlers);

  display.Leave(Console);
  SetClock(nullptr);
  Console.Screen = nullptr;

  WriteEndReports();
  return ProcessExitCode();
}

}  // namespace vz
