/*
 * Tests ShowCrunchedScreen, which decodes a compact byte stream straight into screen cells
 * starting at the top-left. Each DecodeCase lists its bytes and the spans of cells they should
 * produce. The test fills the screen with an Untouched cell and compares all the cells against the
 * expected screen. It also checks that the call leaves the text attribute and the cursor as they
 * were before.
 */
#include "console/crunched_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

// What the screen holds before decoding: cells the image leaves alone keep it.
constexpr Cell Untouched{'#', 0x5A};

// The text is laid out cell after cell from (column, row), all in one attribute; a span longer
// than the row's remaining cells runs into the next row.
struct Span {
  int column, row;
  std::string text;
  uint8_t attribute;
};

struct DecodeCase {
  const char* what;
  std::vector<uint8_t> bytes;
  // A case with an empty list expects every cell to stay Untouched.
  std::vector<Span> written;  // every cell the image writes; all others stay Untouched
  int length = -1;            // -1: all the bytes
};

std::vector<uint8_t> Repeat(uint8_t byte, int count) {
  return std::vector<uint8_t>(static_cast<size_t>(count), byte);
}

// The parts are concatenated in order, for streams built from repeated codes followed by literal
// bytes.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::string Spaces(size_t n) { return std::string(n, ' '); }

// The rules the cases show: bytes 0–15 set the foreground, 16–23 set background 0–7, 24 goes to
// the next row, 25 n writes n+1 spaces, 26 n c writes n+1 copies of c, 27 toggles blink, 28–31 do
// nothing, and any other byte is written as itself. For example, 26 99 'A' writes 100 cells: 80 on
// row 1 and 20 on row 2. The 24 then returns to column 1 of row 2, where 'B' replaces the first of
// those 'A's.
const DecodeCase DecodeCases[] = {
    {"characters go out in the current attribute, which starts black on black",
     {'A', 0xDB, 0xFF, 12, 'z'},
     {{1, 1, "A\xDB\xFF", 0x00}, {4, 1, "z", 0x0C}}},
    {"a row break after a short row goes to column 1 of the next row",
     {'A', 24, 'B', 24, 24, 'C'},
     {{1, 1, "A", 0}, {1, 2, "B", 0}, {1, 4, "C", 0}}},
    {"a row break after exactly 80 cells leaves no empty row",
     {26, 79, 'A', 24, 'B'},
     {{1, 1, std::string(80, 'A'), 0}, {1, 2, "B", 0}}},
    {"a row break goes by the row start, not by where a long row ran to",
     {26, 99, 'A', 24, 'B'},
     {{1, 1, std::string(80, 'A'), 0}, {1, 2, std::string("B").append(19, 'A'), 0}}},
    {"run count 255 writes 256 cells",
     {25, 255, 'x'},
     {{1, 1, Spaces(80), 0},
      {1, 2, Spaces(80), 0},
      {1, 3, Spaces(80), 0},
      {1, 4, Spaces(16) + "x", 0}}},
    {"run count 0 writes one cell", {26, 0, 'Q', 'R', 25, 0, 'S'}, {{1, 1, "QR S", 0}}},
    {"a run may repeat a byte that is otherwise a code", {26, 2, 24}, {{1, 1, "\x18\x18\x18", 0}}},
    {"codes 28-31 change nothing", {28, 'A', 29, 30, 31, 'B'}, {{1, 1, "AB", 0}}},
    {"blink toggled twice is as before",
     {12, 27, 27, 'A', 27, 'B'},
     {{1, 1, "A", 0x0C}, {2, 1, "B", 0x8C}}},
    {"a background keeps a blinking foreground blinking",
     {27, 14, 20, 'A', 23, 'B'},
     {{1, 1, "A", 0xCE}, {2, 1, "B", 0xFE}}},
    {"a foreground keeps the background",
     {21, 4, 'A', 15, 'B'},
     {{1, 1, "A", 0x54}, {2, 1, "B", 0x5F}}},
    {"a space run cut by the end is dropped", {'A', 25}, {{1, 1, "A", 0}}},
    {"a character run cut by the end is dropped", {'A', 26, 5}, {{1, 1, "A", 0}}},
    {"the length, not the data, ends the image", {'A', 'B', 'C'}, {{1, 1, "AB", 0}}, 2},
    {"length 0 writes nothing", {'A'}, {}, 0},
    {"cells past the last one of the screen are not written",
     Join({Repeat(24, 24), {25, 255, 24, 'Z'}}),
     {{1, 25, Spaces(80), 0}}},
    {"row breaks beyond the screen write nothing", Join({Repeat(24, 40), {'Z', 26, 9, 'Y'}}), {}},
};

TEST(ShowCrunchedScreen, DecodesEachByteCode) {
  for (const DecodeCase& c : DecodeCases) {
    SCOPED_TRACE(c.what);
    // A new Headless object per case keeps one case's state out of the next.
    Headless headless;
    Console.ScreenCells.fill(Untouched);
    Console.TextAttribute = 0x1E;
    // The attribute 0x1E and the cursor (7, 9) are set so the end of the test can confirm the
    // decode leaves both unchanged.
    MoveCursor(7, 9);

    ScreenBuffer expected;
    expected.fill(Untouched);
    for (const Span& span : c.written)
      for (size_t i = 0; i < span.text.size(); ++i)
        expected[(span.row - 1) * ScreenColumns + span.column - 1 + static_cast<int>(i)] =
            Cell{static_cast<uint8_t>(span.text[i]), span.attribute};

    // -1 means all the bytes. Shorter lengths show that decoding stops at the length even when
    // more data follows.
    auto length =
        static_cast<uint16_t>(c.length < 0 ? c.bytes.size() : static_cast<size_t>(c.length));
    ShowCrunchedScreen(c.bytes.data(), length);

    // ASSERT inside the loop ends the whole test at the first wrong cell, reported as a 1-based
    // column and row.
    for (int cell = 0; cell < CellCount; ++cell) {
      ASSERT_EQ(Console.ScreenCells[cell], expected[cell])
          << "cell (" << cell % ScreenColumns + 1 << ", " << cell / ScreenColumns + 1 << ")";
    }
    EXPECT_EQ(Console.TextAttribute, 0x1E);
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 9);
  }
}

}  // namespace
}  // namespace vz
