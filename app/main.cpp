// The program's entry: the installer's main procedure, run on the terminal.
#include "app/start_up.h"
#include "console/terminal_program.h"

int main() { return vz::RunOnTerminal(vz::RunInstaller); }
