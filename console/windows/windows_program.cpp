/*
 * Checks that both standard handles are consoles, failing with a message and exit code 1, then
 * runs the program through RunProgramOn on a console display timed by the system clock.
 */
#include "console/windows/windows_program.h"

#include <cstdio>
#include <windows.h>

#include "console/program_shell.h"
#include "console/windows/windows_console_display.h"
#include "sys/clock.h"

namespace vz {

int RunOnWindowsConsole(void (*program)()) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // The mode read is discarded; only success matters.
  if (!GetConsoleMode(input, &mode) || !GetConsoleMode(output, &mode)) {
    std::fputs("vazazizi: standard input and output must be a console\n", stderr);
    return 1;
  }
  SystemClock systemClock;
  WindowsConsoleDisplay display(input, output, systemClock);
  return RunProgramOn(display, program);
}

}  // namespace vz
