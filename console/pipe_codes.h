// Pipe colour codes: "|" and two digits set the foreground (00-31), "|B" and a digit the
// background (0-7).
#pragma once

#include <string_view>

#include "base/short_text.h"

namespace vz {

void WritePiped(std::string_view text);
ShortText StripPipeCodes(std::string_view text);

}  // namespace vz
