// A change to one text file, described before it is made. The same description is made
// (ApplyChange) or shown as a unified diff (change_diff.h), so what a preview shows is what the
// change does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/runtime.h"
#include "sys/text_file.h"

namespace vz {

enum class ChangeKind : uint8_t {
  Append,      // Lines added at the end in one write (a last line without its line end gets one first)
  Filter,      // each line kept whole or dropped by Rule (what follows a Ctrl-Z kept as it is), then
               // Lines; replaced through TemporaryName
  Window,      // First - 1 lines dropped, the next Count kept (empty past the end), the rest dropped,
               // then Lines; replaced through TemporaryName
  WriteWhole,  // Lines are the whole new content; replaced through TemporaryName, or created
  Erase,       // erased when it is there
};

// What a filter's rule says of a line: its fate in the copy (LineFate, text_file.h: kept,
// dropped, or held until the next line says), and whether it is a line the rule looks for.
struct LineVerdict {
  LineFate Fate = LineFate::Keep;
  bool Found = false;
};
// Decides on each line's first 255 characters in turn, from the first line (an empty file has one
// empty line). Each use of a change takes a fresh copy, so a rule may keep state.
using LineRule = std::function<LineVerdict(std::string_view line)>;
// Sees each line of a filter with its verdict, in order (the screen's listing).
using LineWatch = std::function<void(std::string_view line, const LineVerdict& verdict)>;

struct FileChange {
  ChangeKind Kind = ChangeKind::Append;
  std::string Name;           // the file, as this system names it
  std::string TemporaryName;  // beside it, for a replacement ("" for Name + ".tmp")
  std::vector<std::string> Lines;
  LineRule Rule;              // Filter
  int First = 1;              // Window
  int Count = 0;              // Window
};

// Making a change in steps, for a caller that shows something in between: BeginChange opens
// what the change reads and writes (nothing for Erase), WriteChange writes the new content (a
// filter's copy, `watch` seeing each line), EndChange closes and commits it (or erases).
struct ChangeInProgress {
  TextFile Source;
  TextFile Target;
};
void BeginChange(ChangeInProgress& files, const FileChange& change, const Where& where = Where::current());
void WriteChange(ChangeInProgress& files, const FileChange& change, const LineWatch& watch = {},
                 const Where& where = Where::current());
void EndChange(ChangeInProgress& files, const FileChange& change, const Where& where = Where::current());
// All three steps. Automatic, as every text-file operation: a failure ends the program with its
// run-time error, the file as it was; only a failed erase stays pending, as EraseIfExists leaves
// it, for the next automatic operation.
void ApplyChange(const FileChange& change, const LineWatch& watch = {}, const Where& where = Where::current());

}  // namespace vz
