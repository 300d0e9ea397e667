// The program's entry: the command line, then the installer's main procedure on the terminal, or
// the action the command line names without it.
#include <cstdlib>
#include <span>

#include "app/directories.h"
#include "app/program_start.h"
#include "app/start_up.h"
#include "console/posix/terminal_program.h"

int main(int argc, char** argv) {
  // An action named on the command line is decided before the terminal is taken.
  return vz::RunStart(std::span<const char* const>(argv, static_cast<size_t>(argc)), std::getenv(vz::DriveMapVariable),
                      [](const vz::StartRequest& request) {
                        return vz::RunOnTerminal(vz::RunInstaller, request.Encoding);
                      });
}
