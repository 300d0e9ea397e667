// Writing a block of the installer's coloured message lines.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/coded_writer.h"
#include "console/console.h"
#include "sys/short_text.h"

namespace vz {

inline void WriteCodedLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) WriteCodedLine(line);
}

// A line of the program's own (a refusal that says why): the dialogues write over rows that
// still show older text, so the rest of its last row is cleared and no old end reads as part
// of it. Cut to 255 characters.
inline void WriteOwnLine(std::string_view text) {
  WriteCoded(text.substr(0, ShortTextCapacity));
  ClearToLineEnd();
  WriteLineEnd();
}

}  // namespace vz
