// Writing a block of the installer's coloured message lines.
#pragma once

#include <initializer_list>
#include <string_view>

#include "base/short_text.h"
#include "console/coded_writer.h"
#include "console/console.h"

namespace vz {

inline void WriteCodedLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) WriteCodedLine(line);
}

// A refusal of the program's own ("DoH! " and why), in the DoH! colour. The dialogues write over
// rows that still show older text, so the rest of each of its rows is cleared and no old end
// reads as part of it. The reason is plain text (a backtick in a directory's name is no colour
// code) cut to 255 characters, and wraps between words, each further row indented as the first.
inline void WriteRefusal(std::string_view reason) {
  constexpr std::string_view Indent = "  ";
  WriteCoded("  `%DoH! ");
  reason = reason.substr(0, ShortTextCapacity);
  do {
    const size_t room = static_cast<size_t>(ScreenColumns - CursorColumn());  // the last column stays free
    size_t cut = reason.size();
    if (cut > room) {
      cut = reason.find_last_of(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = room;  // a word longer than a row is cut inside
    }
    WriteText(reason.substr(0, cut));
    ClearToLineEnd();
    WriteLineEnd();
    reason.remove_prefix(cut);
    if (!reason.empty() && reason.front() == ' ') reason.remove_prefix(1);
    if (!reason.empty()) WriteText(Indent);
  } while (!reason.empty());
}

}  // namespace vz
