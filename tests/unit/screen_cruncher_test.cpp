/*
 * Checks the screen cruncher, which packs a ScreenSource picture into bytes, and the reader that
 * builds a ScreenSource from a text drawing. Pictures are crunched, then decoded by
 * ShowCrunchedScreen onto a screen filled with a marker cell. Every cell must come back: written
 * cells as drawn, unwritten ones still marked. The reader's tests build text sources with a
 * legend, a characters grid and a colours grid, and expect SourceError for each malformed form.
 */
#include "tools/screen_cruncher.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console/console.h"
#include "console/crunched_image.h"
#include "tests/support/headless.h"
#include "tools/screen_source.h"

namespace vz {
namespace {
using namespace vz::test;
using tools::ScreenSource;
using tools::SourceCell;

// A marker none of these pictures use, so a cell the decoder skipped can be told apart from one it
// wrote.
constexpr Cell Untouched{'#', 0x5A};

void Write(ScreenSource& screen, int column, int row, uint8_t character, uint8_t attribute) {
  // Columns and rows count from 1: column 3, row 2 lands at index ScreenColumns + 2. Written marks
  // the cell as part of the picture.
  screen[(row - 1) * ScreenColumns + column - 1] = SourceCell{character, attribute, true};
}

// Crunched and decoded onto a marked screen, the picture comes back cell by cell.
void ExpectRoundTrip(const ScreenSource& picture) {
  Headless headless;
  std::vector<uint8_t> bytes = tools::CrunchScreen(picture);
  // ShowCrunchedScreen takes its length as uint16_t, so a longer output could not be passed whole.
  ASSERT_LE(bytes.size(), 65535u);
  Console.ScreenCells.fill(Untouched);
  ShowCrunchedScreen(bytes.data(), static_cast<uint16_t>(bytes.size()));
  for (int cell = 0; cell < CellCount; ++cell) {
    const SourceCell& drawn = picture[cell];
    Cell want = drawn.Written ? Cell{drawn.Character, drawn.Attribute} : Untouched;
    ASSERT_EQ(Console.ScreenCells[cell], want)
        << "cell (" << cell % ScreenColumns + 1 << ", " << cell / ScreenColumns + 1 << ")";
  }
}

TEST(CrunchScreen, RoundTripsPicturesTheStoredImagesDoNotShow) {
  {
    SCOPED_TRACE("a run longer than 256 cells over row ends, then a row after untouched ones");
    ScreenSource picture{};
    // The 300 cells fill rows 1 to 3 and columns 1 to 60 of row 4. The spaces then replace columns
    // 21 to 80 of row 4, leaving a run of 0xB0 of 3 × 80 + 20 = 260 cells. Rows 6 to 8 stay
    // untouched between x and y.
    for (int i = 0; i < 300; ++i) Write(picture, i % 80 + 1, i / 80 + 1, 0xB0, 0x04);
    for (int column = 21; column <= 80; ++column) Write(picture, column, 4, ' ', 0x04);
    Write(picture, 1, 5, 'x', 0x04);
    Write(picture, 1, 9, 'y', 0x04);
    ExpectRoundTrip(picture);
  }
  {
    SCOPED_TRACE("characters that are codes, blinking and every background");
    ScreenSource picture{};
    for (int i = 0; i < 80; ++i)
      Write(picture, i + 1, 2, static_cast<uint8_t>(i % 34), static_cast<uint8_t>(i * 37));
    for (int i = 0; i < 40; ++i) Write(picture, i + 1, 3, ' ', static_cast<uint8_t>(0x80 | i));
    ExpectRoundTrip(picture);
  }
  {
    SCOPED_TRACE("the whole screen, down to the last cell");
    ScreenSource picture{};
    for (int cell = 0; cell < CellCount; ++cell)
      picture[cell] = SourceCell{static_cast<uint8_t>(32 + cell % 200),
                                 static_cast<uint8_t>(cell / 7 % 256), true};
    ExpectRoundTrip(picture);
  }
}

TEST(CrunchScreen, RefusesAnUntouchedCellBeforeAWrittenOneInARow) {
  ScreenSource picture{};
  // Cell (1, 3) stays unwritten before the written (2, 3), the order the cruncher refuses.
  Write(picture, 2, 3, 'x', 0x07);
  EXPECT_THROW(tools::CrunchScreen(picture), tools::SourceError);
}

// A source with one colour letter, "r", and the given first rows (the rest untouched).
std::string Source(const std::string& glyphRow, const std::string& colourRow,
                   const std::string& legend = "colour r 04 red\n") {
  // Rows are labelled right-aligned, " 1|" then "2|" to "25|", with 80 cells between the bars. In
  // the colours grid, "." marks an untouched cell.
  std::string text = "# a test picture\n" + legend + "characters\n";
  text += " 1|" + glyphRow + "|\n";
  for (int row = 2; row <= 25; ++row)
    text += std::to_string(row) + "|" + std::string(80, ' ') + "|\n";
  text += "\ncolours\n";
  text += " 1|" + colourRow + "|\n";
  for (int row = 2; row <= 25; ++row)
    text += std::to_string(row) + "|" + std::string(80, '.') + "|\n";
  return text;
}

TEST(ReadScreenSource, ReadsGlyphsColoursAndUntouchedCells) {
  std::istringstream in(
      Source("\xE2\x96\x91\xE2\x98\xBA"
             "A" +
                 std::string(77, ' '),
             "rrr" + std::string(77, '.'), "colour r 8C blinking light red\n"));
  ScreenSource picture = tools::ReadScreenSource(in);
  EXPECT_EQ(picture[0], (SourceCell{0xB0, 0x8C, true}));  // ░
  EXPECT_EQ(picture[1], (SourceCell{0x01, 0x8C, true}));  // ☺
  EXPECT_EQ(picture[2], (SourceCell{'A', 0x8C, true}));
  // The fourth cell's colour is ".", so it is unwritten even though its glyph is a space;
  // picture[80] is row 2's first cell.
  EXPECT_FALSE(picture[3].Written);
  EXPECT_FALSE(picture[80].Written);
}

TEST(ReadScreenSource, RejectsMalformedSources) {
  const std::string blank(80, ' ');
  const std::string red(80, 'r');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"an untouched cell inside a row", Source(blank, std::string(".").append(red, 1))},
      {"a colour letter not in the legend", Source(blank, std::string("q").append(red, 1))},
      {"a row of 79 cells", Source(blank.substr(1), red.substr(1))},
      {"a glyph outside code page 437", Source("\xE2\x82\xAC" + blank.substr(1), red)},
      {"a colour without two hex digits", Source(blank, red, "colour r 4 red\n")},
      {"a letter defined twice", Source(blank, red, "colour r 04\ncolour r 0C\n")},
      {"a missing grid", "colour r 04\ncharacters\n"},
      {"rows out of order",
       [&] {
         std::string text = Source(blank, red);
         // find hits the first characters row, so two rows now claim to be row 2.
         return text.replace(text.find(" 1|"), 3, " 2|");
       }()},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    EXPECT_THROW(tools::ReadScreenSource(in), tools::SourceError) << c.what;
  }
}

}  // namespace
}  // namespace vz
