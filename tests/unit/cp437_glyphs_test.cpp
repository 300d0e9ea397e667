/*
 * Tests the code page 437 tables. It checks known glyphs across the byte ranges, the UTF-8 glyph
 * sent for every byte, the reverse map from Unicode back to a byte, and AppendUtf8. DecodeOne is a
 * small UTF-8 reader used to check the glyph strings independently of the code under test.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/cp437_glyphs.h"

namespace vz {
namespace {

// Decodes one UTF-8 character that fills `text`; U+FFFF when it is not exactly one.
char32_t DecodeOne(std::string_view text) {
  if (text.empty()) return 0xFFFF;
  auto lead = static_cast<uint8_t>(text[0]);
  // The sequence length comes from the lead byte alone, and continuation bytes are masked without
  // being validated. For example, "é" is C3 A9: C3 < 0xE0 gives 2 bytes, C3 & 0x1F = 3, and (3 <<
  // 6) | (A9 & 0x3F) = 0xE9.
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return 0xFFFF;
  char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
  return c;
}

TEST(Cp437Glyphs, KnownGlyphsOfEveryRange) {
  struct {
    uint8_t byte;
    char32_t glyph;
  } const cases[] = {{1, U'☺'}, {3, U'♥'}, {7, U'•'}, {8, U'◘'}, {10, U'◙'}, {13, U'♪'},
                     {27, U'←'}, {31, U'▼'}, {65, U'A'}, {127, U'⌂'}, {128, U'Ç'}, {158, U'₧'},
                     {176, U'░'}, {196, U'─'}, {219, U'█'}, {224, U'α'}, {254, U'■'}, {255, 0xA0}};
  // Byte 255 maps to U+00A0, the no-break space.
  for (auto c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437Glyphs, SentGlyphsAreNeverControls) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string_view sent = Cp437GlyphUtf8(static_cast<uint8_t>(byte));
    char32_t shown = DecodeOne(sent);
    // Bytes 0 and 255 are sent as a plain space. Every other byte must be sent as exactly one
    // UTF-8 character, and that character must not be a control character or a variation selector.
    if (byte == 0 || byte == 255) {
      EXPECT_EQ(sent, " ") << byte;
      continue;
    }
    EXPECT_EQ(shown, Cp437ToUnicode(static_cast<uint8_t>(byte))) << byte;
    EXPECT_GE(shown, 0x20u) << byte;
    EXPECT_FALSE(shown >= 0x7F && shown <= 0x9F) << byte;       // DEL and C1
    EXPECT_FALSE(shown >= 0xFE00 && shown <= 0xFE0F) << byte;   // no variation selector
  }
}

TEST(Cp437Glyphs, UnicodeMapsBackToItsByte) {
  // Byte 0 is left out of the round trip. Every byte from 1 to 255 must map back from its own
  // glyph, and characters outside the code page give -1.
  for (int byte = 1; byte < 256; ++byte)
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte) << byte;
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'😀'), -1);
}

TEST(Cp437Glyphs, AppendUtf8EncodesEveryLength) {
  // The four characters take 1, 2, 3 and 4 UTF-8 bytes, so each encoding length is checked once.
  for (char32_t c : {U'A', U'é', U'░', U'😀'}) {
    std::string out;
    AppendUtf8(c, out);
    EXPECT_EQ(DecodeOne(out), c);
  }
}

}  // namespace
}  // namespace vz
