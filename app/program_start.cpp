#include "app/program_start.h"

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/directories.h"

namespace vz {

namespace {

// Help, the version and option errors never take the screen.
int Print(const std::string& text, std::FILE* stream, int exitCode) {
  std::fwrite(text.data(), 1, text.size(), stream);
  return std::fflush(stream) == 0 ? exitCode : 1;
}

}  // namespace

StartRequest PrepareStart(std::span<const char* const> arguments, const char* invokedAs, const char* driveVariable) {
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.Action) {
    case CommandAction::Help: return {Print(HelpText(), stdout, 0), {}};
    case CommandAction::Version: return {Print(VersionText(), stdout, 0), {}};
    case CommandAction::Fail: return {Print("vazazizi: " + line.Error + "\n", stderr, 2), {}};
    case CommandAction::Run: break;
  }
  // A malformed drive map is refused before the terminal is taken: nothing is shown or written.
  std::string error;
  if (!ReadDriveMap(line.Drives, driveVariable, Drives, error))
    return {Print("vazazizi: " + error + "\n", stderr, 2), {}};
  InvokedAs = invokedAs != nullptr ? invokedAs : "";
  return {std::nullopt, line.Encoding};
}

}  // namespace vz
