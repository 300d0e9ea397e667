// The program's entry: the command line, then the installer's main procedure on the terminal.
#include <cstdlib>
#include <span>

#include "app/directories.h"
#include "app/program_start.h"
#include "app/start_up.h"
#include "console/terminal_program.h"

int main(int argc, char** argv) {
  const auto arguments = std::span<const char* const>(argv, static_cast<size_t>(argc)).subspan(argc > 0 ? 1 : 0);
  const vz::StartRequest start =
      vz::PrepareStart(arguments, argc > 0 ? argv[0] : nullptr, std::getenv(vz::DriveMapVariable));
  if (start.ExitCode) return *start.ExitCode;
  return vz::RunOnTerminal(vz::RunInstaller, start.Encoding);
}
