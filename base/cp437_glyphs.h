// Code page 437 as the PC screen shows it: each byte's glyph in Unicode, and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

// The glyph of a byte on the screen (0 shows as U+0020, 255 as U+00A0).
char32_t Cp437ToUnicode(uint8_t byte);

// The UTF-8 a terminal is sent to show a byte: never a control character; 0 and 255 as a space.
std::string_view Cp437GlyphUtf8(uint8_t byte);

// The byte whose glyph is `c` (U+0020 gives 32), or -1 when code page 437 has none.
int UnicodeToCp437(char32_t c);

void AppendUtf8(char32_t c, std::string& out);

}  // namespace vz
