// What the command line and the environment settle before the screen is taken, the same for
// every system's main().
#pragma once

#include <optional>
#include <span>

#include "console/glyph_encoding.h"

namespace vz {

struct StartRequest {
  std::optional<int> ExitCode;            // set: end now with it (help, version, a wrong option or map)
  std::optional<GlyphEncoding> Encoding;  // forced by --encoding
};

// `arguments` without the program's name, `invokedAs` the name as started, `driveVariable` the
// value of VAZAZIZI_DRIVES (null when unset); all UTF-8. Help and the version go to standard
// output, a wrong option or drive map to standard error, as one line (exit code 2); otherwise
// the rights of the file work are settled (TakeDirectoryOwnersRights for the current directory:
// exit code 5 when they cannot be), and the run's drive map and InvokedAs are set.
StartRequest PrepareStart(std::span<const char* const> arguments, const char* invokedAs, const char* driveVariable);

}  // namespace vz
