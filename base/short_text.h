// Texts of at most 255 single-byte characters (code page 437).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

// Held as a std::string; the capacity is kept where a text is stored (Cut).
using ShortText = std::string;
constexpr size_t ShortTextCapacity = 255;

// The first `capacity` characters of a text.
inline ShortText Cut(std::string_view text, size_t capacity = ShortTextCapacity) {
  return ShortText(text.substr(0, capacity));
}

}  // namespace vz
