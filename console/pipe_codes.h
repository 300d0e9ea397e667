// Pipe colour codes: "|" and two digits set the foreground (00-31), "|B" and a digit the
// background (0-7).
#pragma once

#include <string>
#include <string_view>

namespace vz {

void WritePiped(std::string_view text);
std::string StripPipeCodes(std::string_view text);

}  // namespace vz
