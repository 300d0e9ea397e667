// Texts for a person's terminal that may repeat names and values others wrote (a directory's
// name, a line of GORVO.CFG, an argument): no byte of them may act on that terminal.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// `text` with every control character shown escaped: "\e" for Esc, "\n", "\r", "\t", and "\xNN"
// (two lower-case hex digits) for the other bytes below 32, for 127, for the C1 controls (as
// UTF-8, U+0080 to U+009F, or as lone bytes) and for every byte that is no part of valid UTF-8.
// Printable characters, UTF-8 ones included, stay as they are; so does "\" (Windows paths), so
// the result is for reading, not for turning back into the bytes.
std::string VisibleText(std::string_view text);

}  // namespace vz
