// What the command line and the environment settle before the screen is taken, the same for
// every system's main().
#pragma once

#include <optional>
#include <span>

#include "app/command_line.h"
#include "console/glyph_encoding.h"

namespace vz {

struct StartRequest {
  std::optional<int> ExitCode;            // set: end now with it (help, version, a wrong option or map)
  std::optional<GlyphEncoding> Encoding;  // forced by --encoding
  ScriptedRequest Script;                 // an action named: done without the screen (RunScripted)
};

// What main() does on every system. `argv` is the command line as started (the program's name
// first) and `driveVariable` the value of VAZAZIZI_DRIVES (null when unset), both UTF-8: the
// start is prepared (PrepareStart), then ended, or the named action is done without the screen
// (RunScripted), or `interactive` runs (the installer on the terminal or console). Returns the
// exit code.
int RunStart(std::span<const char* const> argv, const char* driveVariable,
             int (*interactive)(const StartRequest&));

// `arguments` without the program's name, `invokedAs` the name as started, `driveVariable` the
// value of VAZAZIZI_DRIVES (null when unset); all UTF-8. Help and the version go to standard
// output, a wrong option or drive map to standard error, as one line (exit code 2, or 64 when the
// command line names an action); otherwise the rights of the file work are settled
// (TakeDirectoryOwnersRights for the current directory: exit code 5 when they cannot be), the
// run's drive map and InvokedAs are set, and the mount lines that --drives-from skipped are said
// on standard error.
StartRequest PrepareStart(std::span<const char* const> arguments, const char* invokedAs, const char* driveVariable);

}  // namespace vz
