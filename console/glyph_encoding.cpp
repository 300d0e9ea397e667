#include "console/glyph_encoding.h"

#include <array>
#include <string>

#include "base/cp437_glyphs.h"

namespace vz {

namespace {

// Stand-ins for the glyphs a code page 437 terminal would take as controls: the nearest
// printable glyph of the same code page.
constexpr std::array<char, 32> ControlStandIns = {
    ' ',    'o',    'o',    'v',    '*',    '+',    '+',    '\xF9',  // 0-7
    '\xDB', 'o',    '\xDB', 'o',    'o',    'd',    'd',    '*',     // 8-15
    '>',    '<',    '|',    '!',    'P',    'S',    '\xDC', '|',     // 16-23
    '^',    'v',    '>',    '<',    '\xC0', '-',    '^',    'v',     // 24-31
};

// The identity pass must come first: every byte goes out as itself unless one of the later
// assignments (0-31, 127, 255) overrides it.
constexpr std::array<char, 256> MakeCp437Bytes() {
  std::array<char, 256> bytes{};
  for (int byte = 0; byte < 256; ++byte) bytes[byte] = static_cast<char>(byte);
  for (int byte = 0; byte < 32; ++byte) bytes[byte] = ControlStandIns[byte];
  bytes[127] = '^';  // DEL: ignored by terminals, so the cell would not advance
  bytes[255] = ' ';  // shown blank, as in UTF-8
  return bytes;
}

constexpr std::array<char, 256> Cp437Bytes = MakeCp437Bytes();

// Lower case, letters and digits only: "IBM-437" and "ibm437" compare equal.
std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') folded.push_back(static_cast<char>(c - 'A' + 'a'));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded.push_back(c);
  }
  return folded;
}

bool IsNameOrVariant(std::string_view term, std::string_view name) {
  // "pcansi-25" matches "pcansi", but "pcansix" does not; TERM is not folded, so the comparison is
  // case-sensitive.
  return term == name || (term.starts_with(name) && term.size() > name.size() && term[name.size()] == '-');
}

}  // namespace

std::string_view GlyphBytes(uint8_t character, GlyphEncoding encoding) {
  if (encoding == GlyphEncoding::Utf8) return Cp437GlyphUtf8(character);
  // The view points into the namespace-scope table, so it stays valid after the call returns.
  return std::string_view(&Cp437Bytes[character], 1);
}

std::string_view LocaleCharset(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string_view locale;
  // The first variable that is set and not empty wins even if it has no dot: LC_ALL "", LC_CTYPE
  // "C", LANG "en_US.UTF-8" gives "C", so the result is empty.
  for (const char* value : {lcAll, lcCtype, lang}) {
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  locale.remove_prefix(dot + 1);
  // With no '@', find yields npos and substr keeps the rest: "de_DE.UTF-8" gives "UTF-8".
  return locale.substr(0, locale.find('@'));
}

std::optional<GlyphEncoding> EncodingByName(std::string_view name) {
  const std::string folded = Folded(name);
  if (folded == "utf8") return GlyphEncoding::Utf8;
  if (folded == "cp437" || folded == "ibm437" || folded == "437") return GlyphEncoding::Cp437;
  return std::nullopt;
}

GlyphEncoding ChooseGlyphEncoding(std::optional<GlyphEncoding> forced, std::string_view term,
                                  std::string_view localeCharset) {
  if (forced) return *forced;
  for (std::string_view bbs : {"syncterm", "ansi-bbs", "pcansi", "ansi.sys"})
    if (IsNameOrVariant(term, bbs)) return GlyphEncoding::Cp437;
  // Going through EncodingByName lets spellings such as "IBM-437" count as code page 437.
  if (!localeCharset.empty() && EncodingByName(localeCharset) == GlyphEncoding::Cp437) return GlyphEncoding::Cp437;
  return GlyphEncoding::Utf8;
}

}  // namespace vz
