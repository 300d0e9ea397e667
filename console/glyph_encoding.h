// How the screen's glyphs go out to the terminal: as UTF-8, or as the code page 437 bytes that
// BBS terminals (SyncTERM and the like) show directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vz {

enum class GlyphEncoding : uint8_t { Utf8, Cp437 };

// The bytes that show a cell's character in `encoding`. Never a control: in code page 437 the
// glyphs of the control range (and 127) go out as the nearest printable glyph, 0 and 255 as a
// space.
std::string_view GlyphBytes(uint8_t character, GlyphEncoding encoding);

// The character set named by the locale (the part of "en_US.CP437@euro" between '.' and '@'),
// taken from the first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
std::string_view LocaleCharset(const char* lcAll, const char* lcCtype, const char* lang);

// The encoding to use: `forced` (the command line) wins; then a terminal known to show code page
// 437 (TERM syncterm, ansi-bbs, pcansi, ansi.sys, or one of their variants "name-..."); then a
// locale whose character set is CP437 (IBM437, 437); else UTF-8.
GlyphEncoding ChooseGlyphEncoding(std::optional<GlyphEncoding> forced, std::string_view term,
                                  std::string_view localeCharset);

// "cp437", "CP437", "ibm437", "utf-8", "UTF8" and the like; empty for any other name.
std::optional<GlyphEncoding> EncodingByName(std::string_view name);

}  // namespace vz
