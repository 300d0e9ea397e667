// The program's entry: the installer's main procedure, run on the terminal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/directories.h"
#include "app/start_up.h"
#include "console/terminal_program.h"

int main(int argc, char** argv) {
  // A malformed drive map is refused before the terminal is taken: nothing is shown or written.
  std::string error;
  if (!vz::ReadDriveMap(argc, argv, std::getenv(vz::DriveMapVariable), vz::Drives, error)) {
    std::fprintf(stderr, "vazazizi: %s\n", error.c_str());
    return 2;
  }
  vz::InvokedAs = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  return vz::RunOnTerminal(vz::RunInstaller);
}
