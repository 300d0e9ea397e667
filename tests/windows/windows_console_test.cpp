/*
 * Checks two conversions of the Windows console display: KeyFromRecord turning a key event record
 * into a DOS-style key, and CharInfoOf turning a screen cell into the console's character and
 * attributes. Each table row is run through its function and compared field by field, with the
 * row's label or character in any failure message.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "console/windows/windows_console_display.h"

namespace vz {
namespace {

// Builds a record with a repeat count of one; it defaults to a press, so only the released case
// passes false.
KEY_EVENT_RECORD Record(WORD virtualKey, WORD scan, wchar_t character, bool down = true) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = down ? TRUE : FALSE;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = virtualKey;
  record.wVirtualScanCode = scan;
  record.uChar.UnicodeChar = character;
  return record;
}

TEST(WindowsConsoleKeys, RecordsBecomeDosKeys) {
  struct Case {
    const char* what;
    KEY_EVENT_RECORD record;
    // Typed characters give their code page 437 byte with scan 0; extended keys give code 0 and
    // their scan, as Down gives 0, 80 even without a scan code in the record.
    int code, scan;  // code -1: no key
  } cases[] = {
      {"a", Record('A', 30, L'a'), 'a', 0},
      {"Enter", Record(VK_RETURN, 28, L'\r'), 13, 0},
      {"Esc", Record(VK_ESCAPE, 1, 27), 27, 0},
      {"Backspace", Record(VK_BACK, 14, 8), 8, 0},
      {"Ctrl-C kept as a key", Record('C', 46, 3), 3, 0},
      {"e acute", Record(0, 0, L'\u00e9'), 0x82, 0},
      {"light shade", Record(0, 0, L'\u2591'), 0xB0, 0},
      {"no code page 437 glyph", Record(0, 0, L'\u20ac'), -1, 0},
      {"Up", Record(VK_UP, 72, 0), 0, 72},
      {"Down", Record(VK_DOWN, 80, 0), 0, 80},
      {"Left", Record(VK_LEFT, 75, 0), 0, 75},
      {"Right", Record(VK_RIGHT, 77, 0), 0, 77},
      {"Home", Record(VK_HOME, 71, 0), 0, 71},
      {"End", Record(VK_END, 79, 0), 0, 79},
      {"PgUp", Record(VK_PRIOR, 73, 0), 0, 73},
      {"PgDn", Record(VK_NEXT, 81, 0), 0, 81},
      {"Ins", Record(VK_INSERT, 82, 0), 0, 82},
      {"Del", Record(VK_DELETE, 83, 0), 0, 83},
      {"F1", Record(VK_F1, 59, 0), 0, 59},
      {"F10", Record(VK_F10, 68, 0), 0, 68},
      {"F11", Record(VK_F11, 87, 0), 0, 133},
      {"F12", Record(VK_F12, 88, 0), 0, 134},
      {"Down without its scan code", Record(VK_DOWN, 0, 0), 0, 80},
      {"Shift alone", Record(VK_SHIFT, 42, 0), -1, 0},
      {"a released", Record('A', 30, L'a', false), -1, 0},
  };
  // A negative code expects no key at all, as for a release or Shift alone; the ASSERT below ends
  // the test before an empty key would be read.
  for (const Case& c : cases) {
    const std::optional<Key> key = KeyFromRecord(c.record);
    if (c.code < 0) {
      EXPECT_FALSE(key.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(key.has_value()) << c.what;
    EXPECT_EQ(key->Code, c.code) << c.what;
    EXPECT_EQ(key->Scan, c.scan) << c.what;
  }
}

// Only the low seven attribute bits survive: 0x9C with the blink bit 0x80 cleared becomes 0x1C.
TEST(WindowsConsoleCells, GlyphsAndPcAttributesBlinkNotShown) {
  struct Case {
    Cell cell;
    wchar_t glyph;
    WORD attributes;
  } cases[] = {
      {{'A', 0x07}, L'A', 0x07},
      {{1, 0x1E}, L'\u263A', 0x1E},       // a control byte is its glyph, yellow on blue
      {{0xB1, 0x4F}, L'\u2592', 0x4F},    // white on red
      {{0, 0x70}, L' ', 0x70},
      {{255, 0x02}, L'\u00A0', 0x02},
      {{0x7F, 0x9C}, L'\u2302', 0x1C},    // blinking light red on blue: the blink bit dropped
  };
  for (const Case& c : cases) {
    const CHAR_INFO info = CharInfoOf(c.cell);
    // The character is printed as a number so that a control byte stays readable in a failure
    // message.
    EXPECT_EQ(info.Char.UnicodeChar, c.glyph) << int(c.cell.Character);
    EXPECT_EQ(info.Attributes, c.attributes) << int(c.cell.Character);
  }
}

}  // namespace
}  // namespace vz
