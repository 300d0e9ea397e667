// The program's life on a terminal, around its main procedure.
#pragma once

#include <optional>

#include "console/glyph_encoding.h"

namespace vz {

// Checks for a terminal and runs `program` on it through the program shell (RunProgramOn): takes
// it, runs the program, gives it back and writes the end reports; a termination signal taken
// meanwhile then ends the process by that signal. Returns the exit code; 1 when standard input
// and output are not a terminal, or the terminal cannot show a screen (TERM).
// `encoding`: the glyphs' encoding when forced; otherwise chosen by TERM and the locale.
int RunOnTerminal(void (*program)(), std::optional<GlyphEncoding> encoding = std::nullopt);

// Whether a terminal of this TERM can show a full screen: not when TERM is unset, empty or "dumb".
bool TermShowsScreen(const char* term);

}  // namespace vz
