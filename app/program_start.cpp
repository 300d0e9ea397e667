#include "app/program_start.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/directories.h"
#include "app/scripted_actions.h"
#include "base/visible_text.h"
#include "sys/file_rights.h"
#include "sys/run_error_codes.h"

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
  // Scripts tell a wrong command line from a run-time error 2 by its own code.
  const int usage = line.ActionNamed ? UsageExitCode : 2;
  switch (line.Action) {
    case CommandAction::Help: return {Print(HelpText(), stdout, 0), {}, {}};
    case CommandAction::Version: return {Print(VersionText(), stdout, 0), {}, {}};
    case CommandAction::Fail: return {Refuse(line.Error, usage), {}, {}};
    case CommandAction::Run: break;
  }
  // Whose rights the file work has is settled before the first file is looked at: run by root
  // in a module directory that another user owns, that user's. Never root's when that fails.
  std::string error;
  if (!TakeDirectoryOwnersRights(".", error)) return {Refuse(error, run_error::FileAccessDenied), {}, {}};
  // A malformed drive map is refused before the terminal is taken: nothing is shown or written.
  std::vector<std::string> notes;
  if (!ReadDriveMap(line.Drives, driveVariable, Drives, error, line.DrivesFrom, &notes))
    return {Refuse(error, usage), {}, {}};
  std::string said;
  for (const std::string& note : notes) said += "vazazizi: " + VisibleText(note) + "\n";
  Print(said, stderr, 0);
  InvokedAs = invokedAs != nullptr ? invokedAs : "";
  return {std::nullopt, line.Encoding, line.Script};
}

int RunStart(std::span<const char* const> argv, const char* driveVariable,
             int (*interactive)(const StartRequest&)) {
  const StartRequest start =
      PrepareStart(argv.subspan(argv.empty() ? 0 : 1), argv.empty() ? nullptr : argv.front(), driveVariable);
  if (start.ExitCode) return *start.ExitCode;
  if (start.Script.Action != ScriptedAction::None) return RunScripted(start.Script);
  return interactive(start);
}

}  // namespace vz
