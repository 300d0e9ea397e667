// The backtick colour-code writer: nearly every text the program shows goes through it.
#pragma once

#include <string_view>

namespace vz {

void WriteCoded(std::string_view text);
void WriteCodedLine(std::string_view text);  // WriteCoded, then a line end

}  // namespace vz
