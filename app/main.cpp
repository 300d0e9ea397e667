// The program's entry: the command line, then the installer's main procedure on the terminal.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "app/command_line.h"
#include "app/directories.h"
#include "app/start_up.h"
#include "console/terminal_program.h"

namespace {

// Help, the version and option errors never take the screen.
int Print(const std::string& text, std::FILE* stream, int exitCode) {
  std::fwrite(text.data(), 1, text.size(), stream);
  return std::fflush(stream) == 0 ? exitCode : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = std::span<const char* const>(argv, static_cast<size_t>(argc)).subspan(argc > 0 ? 1 : 0);
  const vz::CommandLine line = vz::ParseCommandLine(arguments);
  switch (line.Action) {
    case vz::CommandAction::Help: return Print(vz::HelpText(), stdout, 0);
    case vz::CommandAction::Version: return Print(vz::VersionText(), stdout, 0);
    case vz::CommandAction::Fail: return Print(std::string("vazazizi: ") + line.Error + "\n", stderr, 2);
    case vz::CommandAction::Run: break;
  }
  // A malformed drive map is refused before the terminal is taken: nothing is shown or written.
  std::string error;
  if (!vz::ReadDriveMap(line.Drives, std::getenv(vz::DriveMapVariable), vz::Drives, error))
    return Print("vazazizi: " + error + "\n", stderr, 2);
  vz::InvokedAs = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  return vz::RunOnTerminal(vz::RunInstaller, line.Encoding);
}
