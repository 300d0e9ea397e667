/*
 * Checks how the console chooses between Utf8 and Cp437 output and how it sends each glyph.
 * ChooseGlyphEncoding takes an explicit choice first, then the TERM name, then the charset that
 * LocaleCharset reads from the locale variables. EncodingByName maps option text to an encoding.
 * GlyphBytes gives the bytes for one code page 437 glyph, and the renderer and the row helpers
 * must use it for every cell.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/cp437_glyphs.h"
#include "console/glyph_encoding.h"
#include "console/posix/terminal_renderer.h"

namespace vz {
namespace {

using enum GlyphEncoding;

// A TERM name from a listed family counts either bare or with a '-' suffix. Failing that, a 437
// charset in any case gives Cp437, and everything else, empty values included, gives Utf8.
TEST(GlyphEncoding, ChosenByTheOptionThenTermThenLocale) {
  struct {
    std::optional<GlyphEncoding> forced;
    std::string_view term, charset;
    GlyphEncoding chosen;
  } const cases[] = {
      {std::nullopt, "xterm-256color", "UTF-8", Utf8},
      {std::nullopt, "", "", Utf8},
      {std::nullopt, "syncterm", "UTF-8", Cp437},
      {std::nullopt, "syncterm-256color", "", Cp437},
      {std::nullopt, "ansi-bbs", "", Cp437},
      {std::nullopt, "pcansi", "", Cp437},
      {std::nullopt, "pcansi-25", "", Cp437},
      {std::nullopt, "ansi.sys", "", Cp437},
      {std::nullopt, "ansi", "", Utf8},           // plain ANSI says nothing of the code page
      {std::nullopt, "synctermx", "", Utf8},      // a variant only after a '-'
      {std::nullopt, "linux", "", Utf8},
      {std::nullopt, "xterm", "CP437", Cp437},
      {std::nullopt, "xterm", "cp437", Cp437},
      {std::nullopt, "xterm", "IBM437", Cp437},
      {std::nullopt, "xterm", "ISO-8859-1", Utf8},
      {Utf8, "syncterm", "CP437", Utf8},          // the option wins
      {Cp437, "xterm", "UTF-8", Cp437},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseGlyphEncoding(c.forced, c.term, c.charset), c.chosen) << c.term << " " << c.charset;
}

// The first non-empty value of all, ctype and lang gives the charset, which is the part after '.'
// up to any '@'. For example, de_DE.IBM437@euro gives IBM437, and a value without '.' gives an
// empty charset.
TEST(GlyphEncoding, LocaleCharsetFollowsThePrecedenceOfTheVariables) {
  struct {
    const char *all, *ctype, *lang;
    std::string_view charset;
  } const cases[] = {
      {nullptr, nullptr, "en_US.CP437", "CP437"},
      {nullptr, nullptr, "de_DE.IBM437@euro", "IBM437"},
      {nullptr, "C.UTF-8", "en_US.CP437", "UTF-8"},
      {"en_GB.CP437", "C.UTF-8", "en_US.UTF-8", "CP437"},
      {"", "", "en_US.CP437", "CP437"},  // empty counts as unset
      {nullptr, nullptr, "C", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LocaleCharset(c.all, c.ctype, c.lang), c.charset) << c.lang;
}

TEST(GlyphEncoding, NamesOfTheEncodings) {
  for (const char* name : {"cp437", "CP437", "ibm437", "IBM-437", "437"}) EXPECT_EQ(EncodingByName(name), Cp437) << name;
  for (const char* name : {"utf-8", "UTF8", "utf_8"}) EXPECT_EQ(EncodingByName(name), Utf8) << name;
  // Unknown or empty names give an empty optional.
  for (const char* name : {"", "latin1", "cp850", "utf-16"}) EXPECT_FALSE(EncodingByName(name)) << name;
}

TEST(GlyphEncoding, CodePage437BytesGoOutAsThemselvesAndNeverAsControls) {
  // Printable ASCII and 0x80 to 0xFE go out as themselves; 0x00, 0xFF and the control range are
  // changed to printable bytes.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view sent = GlyphBytes(static_cast<uint8_t>(byte), Cp437);
    ASSERT_EQ(sent.size(), 1u) << byte;
    const auto out = static_cast<uint8_t>(sent[0]);
    EXPECT_TRUE(out >= 0x20 && out != 0x7F) << byte;
    if ((byte >= 0x20 && byte < 0x7F) || (byte >= 0x80 && byte < 0xFF)) {
      EXPECT_EQ(out, byte);
    }
  }
  EXPECT_EQ(GlyphBytes(0, Cp437), " ");
  EXPECT_EQ(GlyphBytes(255, Cp437), " ");
  EXPECT_EQ(GlyphBytes(0x10, Cp437), ">");  // ► as the nearest printable glyph
  EXPECT_EQ(GlyphBytes(0xDC, Utf8), Cp437GlyphUtf8(0xDC));
}

TEST(GlyphEncoding, TheRendererSendsEveryGlyphInTheTerminalsEncoding) {
  // Four cells are in attribute 0x04 and the rest are blank. The Cp437 renderer sends the bytes
  // themselves, with 0x0D sent as 'd', while the Utf8 renderer sends the Unicode forms.
  ScreenBuffer cells{};
  cells.fill(Cell{' ', 0x07});
  cells[0] = Cell{0xDC, 0x04};  // ▄ ▀ █ and a control-range glyph
  cells[1] = Cell{0xDF, 0x04};
  cells[2] = Cell{0xDB, 0x04};
  cells[3] = Cell{0x0D, 0x04};  // ♪ would be a carriage return
  TerminalRenderer bbs(TerminalFeatures{.Glyphs = Cp437});
  TerminalRenderer utf8;
  std::string raw, encoded;
  bbs.Render(cells, 1, 2, false, raw);
  utf8.Render(cells, 1, 2, false, encoded);
  EXPECT_NE(raw.find("\x1b[0;31;40m\xDC\xDF\xDB" "d "), std::string::npos) << raw;
  EXPECT_NE(encoded.find("\x1b[0;31;40m\u2584\u2580\u2588\u266A "), std::string::npos) << encoded;

  std::string rows;
  // The row helpers apply the same mapping; the coloured one ends each row with a reset before CR
  // LF.
  AppendColouredRows(cells, rows, Cp437);
  EXPECT_EQ(rows, "\x1b[0;31;40m\xDC\xDF\xDB" "d\x1b[0m\r\n");
  rows.clear();
  AppendPlainRows(cells, 1, 1, rows, Cp437);
  EXPECT_EQ(rows, "\xDC\xDF\xDB" "d\r\n");
}

}  // namespace
}  // namespace vz
