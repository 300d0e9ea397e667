/*
 * Converts names between the program's code page 437 text and the system's UTF-8. HostName widens
 * each high byte to its character; TextOfHostName decodes UTF-8 back, with "?" for anything
 * unmappable or malformed.
 */
#include "sys/host_names.h"

#include <cstdint>

#include "base/cp437_glyphs.h"

namespace vz {

std::string HostName(std::string_view text) {
  std::string name;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 128) name.push_back(c);
    else AppendUtf8(Cp437ToUnicode(byte), name);
  }
  return name;
}

std::string TextOfHostName(std::string_view name) {
  std::string text;
  size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<uint8_t>(name[i]);
    if (lead < 128) {
      text.push_back(name[i++]);
      continue;
    }
    // A stray continuation byte (0x80 to 0xBF) gets length 0 and so counts as invalid.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    char32_t code = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    bool valid = length != 0 && i + length <= name.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<uint8_t>(name[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. An overlong form decoding below 128 yields
    // "?".
    const int byte = valid && code >= 128 ? UnicodeToCp437(code) : -1;
    text.push_back(byte >= 128 ? static_cast<char>(byte) : '?');
    // An invalid sequence skips only its lead byte, so the bytes after it are read afresh.
    i += valid ? length : 1;
  }
  return text;
}

}  // namespace vz
