// A FileChange shown as a unified diff instead of being made: "--- NAME" and "+++ NAME", then
// hunks with three lines of context. Lines are split at LF as `patch` splits them (a CR stays
// part of its line), and "\ No newline at end of file" follows a last line without one, so the
// diff applied with `patch` gives exactly the bytes the change writes on the file as it is now.
// Streamed: the file is read twice (once to count each hunk's lines, once to write them) and
// never held in memory; only the hunks' line numbers are kept.
#pragma once

#include <functional>
#include <string_view>

#include "sys/file_change.h"

namespace vz {

using DiffSink = std::function<void(std::string_view bytes)>;

// Writes the diff of `change` to `sink`, with `shownName` after "--- " and "+++ " (quoted as C
// strings where it holds a blank, a quote, a control character or, but on Windows, a backslash);
// nothing when the change leaves the file as it is, and nothing for Erase. True when it wrote a
// diff. Automatic: a file that cannot be read ends the program with its run-time error; a file
// changed by another program between the two readings is refused with error 5 and a note.
bool WriteChangeDiff(const FileChange& change, std::string_view shownName, const DiffSink& sink);

// `name` as a diff's header names it.
std::string DiffFileName(std::string_view name);

}  // namespace vz
