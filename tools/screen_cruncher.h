// Turns a picture into the crunched run-length form that ShowCrunchedScreen decodes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/screen_source.h"

namespace vz::tools {

// Decoded onto any screen, the bytes write every written cell of the picture with its character
// and attribute and no other cell. Throws SourceError when an untouched cell comes before a
// written one in a row (the form cannot skip cells inside a row).
std::vector<uint8_t> CrunchScreen(const ScreenSource& screen);

}  // namespace vz::tools
