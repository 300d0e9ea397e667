// The animated "press a key" prompt under the title screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz {

uint8_t FlipLetterCase(uint8_t c);
// Shows the text between two dots with a bouncing white highlight until a key is pressed; then
// blanks itself and swallows the key (an extended key's scan code stays for the next read).
void AttractPrompt(std::string_view text);

}  // namespace vz
