// The program's entry on Windows: the installer's main procedure, run in the console.
#include "app/start_up.h"
#include "console/windows_program.h"

int main() { return vz::RunOnWindowsConsole(vz::RunInstaller); }
