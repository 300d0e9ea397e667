// Writing a block of the installer's coloured message lines.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/coded_writer.h"

namespace vz {

inline void WriteCodedLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) WriteCodedLine(line);
}

}  // namespace vz
