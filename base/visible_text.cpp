/*
 * Turns text into what can be printed as one line: printable ASCII and valid UTF-8 pass through,
 * while control characters, C1 controls and bytes that start no valid sequence become backslash
 * escapes. VisibleText walks the bytes, asks Utf8Sequence about each byte of 128 or more, and
 * hands every rejected byte to AppendEscaped.
 */
#include "base/visible_text.h"

#include <cstdint>

namespace vz {

namespace {

void AppendEscaped(std::string& out, uint8_t byte) {
  switch (byte) {
    case 0x1B: out += "\\e"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  // Other bytes become \x and two lowercase hex digits: 0xFF gives \xff.
  static constexpr char Digits[] = "0123456789abcdef";
  out += "\\x";
  out += Digits[byte >> 4];
  out += Digits[byte & 15];
}

// The length of the valid UTF-8 sequence at the start of `text` (its first byte 128 or more)
// and its code point; 0 when it is none.
size_t Utf8Sequence(std::string_view text, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  uint32_t minimum;
  // Leads 0xC0, 0xC1 and above 0xF4 are refused, as they could only start overlong or out-of-range
  // sequences.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3Fu);
  }
  // Overlong forms, values past U+10FFFF and surrogates are refused.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = byte >= 0x80 ? Utf8Sequence(text.substr(i), codePoint) : 0;
    if (length == 0) {
      AppendEscaped(out, byte);
      ++i;
    } else if (codePoint < 0xA0) {  // a C1 control
      for (size_t k = 0; k < length; ++k) AppendEscaped(out, static_cast<uint8_t>(text[i + k]));
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace vz
