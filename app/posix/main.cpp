// The program's entry: the command line, then the installer's main procedure on the terminal, or
// the action the command line names without it.
#include <cstdlib>
#include <span>

#include "app/directories.h"
#include "app/program_start.h"
#include "app/start_up.h"
#include "console/posix/terminal_program.h"

int main(int argc, char** argv) {
  const auto arguments = std::span<const char* const>(argv, static_cast<size_t>(argc)).subspan(argc > 0 ? 1 : 0);
  const vz::StartRequest start =
      vz::PrepareStart(arguments, argc > 0 ? argv[0] : nullptr, std::getenv(vz::DriveMapVariable));
  // An action named on the command line is decided here, before the terminal is taken.
  return vz::RunStart(start, [](const vz::StartRequest& request) {
    return vz::RunOnTerminal(vz::RunInstaller, request.Encoding);
  });
}
