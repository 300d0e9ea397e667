#include "app/program_start.h"

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/directories.h"
#include "sys/file_rights.h"
#include "sys/visible_text.h"

namespace vz {

namespace {

// Help, the version and option errors never take the screen.
int Print(const std::string& text, std::FILE* stream, int exitCode) {
  std::fwrite(text.data(), 1, text.size(), stream);
  return std::fflush(stream) == 0 ? exitCode : 1;
}

// A refusal repeats the argument or value refused: its control characters are shown escaped.
int Refuse(const std::string& reason, int exitCode) {
  return Print("vazazizi: " + VisibleText(reason) + "\n", stderr, exitCode);
}

}  // namespace

StartRequest PrepareStart(std::span<const char* const> arguments, const char* invokedAs, const char* driveVariable) {
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.Action) {
    case CommandAction::Help: return {Print(HelpText(), stdout, 0), {}};
    case CommandAction::Version: return {Print(VersionText(), stdout, 0), {}};
    case CommandAction::Fail: return {Refuse(line.Error, 2), {}};
    case CommandAction::Run: break;
  }
  // Whose rights the file work has is settled before the first file is looked at: run by root
  // in a module directory that another user owns, that user's. Never root's when that fails.
  std::string error;
  if (!TakeDirectoryOwnersRights(".", error)) return {Refuse(error, 5), {}};
  // A malformed drive map is refused before the terminal is taken: nothing is shown or written.
  if (!ReadDriveMap(line.Drives, driveVariable, Drives, error))
    return {Refuse(error, 2), {}};
  InvokedAs = invokedAs != nullptr ? invokedAs : "";
  return {std::nullopt, line.Encoding};
}

}  // namespace vz
