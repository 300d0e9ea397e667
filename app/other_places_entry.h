// How the module's entry in LORD's list of other places (3RDPARTY.DAT) is told from the others:
// by what its lines are, never by a text they merely mention (a comment, another module's name).
#pragma once

#include <string_view>

namespace vz {

// A command line that runs the module's program: not a comment (";" first), and the file name of
// its first word is GORVO.EXE in any case, after any directory (DOS "\" or Unix "/").
bool RunsIgmProgram(std::string_view line);

// A name line that is the module's name: its words, colour codes left out, are "Gorvo Wixtel" in
// any case, however recoloured or spaced.
bool NamesIgm(std::string_view line);

}  // namespace vz
