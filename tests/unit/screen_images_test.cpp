/*
 * Checks the two stored screen images. Each must decode cell for cell to the drawing in its text
 * source. The title and error screens are then checked feature by feature against what they should
 * show. Every image is decoded onto a screen filled with a marker cell, so cells the image leaves
 * alone stay marked and can be asserted untouched. Helpers compare text with per-character
 * foregrounds, check that art areas use only given attributes and block characters, and count the
 * cells of an attribute.
 */
#include "console/screen_images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "console/console.h"
#include "console/crunched_image.h"
#include "tests/support/headless.h"
#include "tools/screen_source.h"

namespace vz {
namespace {
using namespace vz::test;

// The marker cell; its attribute 0x5A is why CountAttribute also checks IsUntouched.
constexpr Cell Untouched{'#', 0x5A};

void ShowOnMarkedScreen(std::span<const uint8_t> image) {
  Console.ScreenCells.fill(Untouched);
  ShowCrunchedScreen(image.data(), static_cast<uint16_t>(image.size()));
}

bool IsUntouched(int column, int row) { return CellAt(column, row) == Untouched; }

// The block and shade characters the art is drawn with, and the blank.
const std::set<uint8_t> ArtCharacters = {' ', 176, 177, 178, 219, 220, 221, 222, 223, 254, 250};

struct Image {
  const char* source;
  // A function returning the image's bytes, so TitleScreenImage and ErrorScreenImage can be listed
  // by name.
  std::span<const uint8_t> (*bytes)();
};
void PrintTo(const Image& c, std::ostream* out) { *out << c.source; }

class ScreenImageTest : public ::testing::TestWithParam<Image> {
 protected:
  Headless headless;
};

TEST_P(ScreenImageTest, DecodesToItsDrawingCellByCell) {
  // VZ_IMAGE_SOURCE_DIR gives the directory of the text drawings; binary mode reads their bytes
  // without line-end translation.
  std::ifstream in(std::string(VZ_IMAGE_SOURCE_DIR) + "/" + GetParam().source, std::ios::binary);
  ASSERT_TRUE(in) << GetParam().source;
  const tools::ScreenSource drawing = tools::ReadScreenSource(in);
  std::span<const uint8_t> image = GetParam().bytes();
  ASSERT_LE(image.size(), 65535u);
  // An attribute and cursor set before the decode and checked after it: showing an image must
  // leave both as they were.
  Console.TextAttribute = 0x1E;
  MoveCursor(40, 12);

  ShowOnMarkedScreen(image);

  for (int cell = 0; cell < CellCount; ++cell) {
    const tools::SourceCell& drawn = drawing[cell];
    Cell want = drawn.Written ? Cell{drawn.Character, drawn.Attribute} : Untouched;
    ASSERT_EQ(Console.ScreenCells[cell], want)
        << "cell (" << cell % ScreenColumns + 1 << ", " << cell / ScreenColumns + 1 << ")";
  }
  EXPECT_EQ(Console.TextAttribute, 0x1E);
  EXPECT_EQ(CursorColumn(), 40);
  EXPECT_EQ(CursorRow(), 12);
}

INSTANTIATE_TEST_SUITE_P(Images, ScreenImageTest,
                         ::testing::Values(Image{"title_screen.txt", TitleScreenImage},
                                           Image{"error_screen.txt", ErrorScreenImage}));

// Text expected on the screen: its characters and, per character, the foreground as a hex digit
// on black ("." where the colour is free, such as the spaces between words).
struct Text {
  // column and row count from 1. foregrounds holds one entry per character, either a hex digit or
  // ".".
  int column, row;
  std::string characters;
  std::string foregrounds;
};

void ExpectText(const Text& text) {
  // A length mismatch would misalign colours with characters, so it stops the check at once.
  ASSERT_EQ(text.characters.size(), text.foregrounds.size()) << text.characters;
  SCOPED_TRACE(text.characters);
  // RowText takes the row first, then the column and the count.
  EXPECT_EQ(RowText(text.row, text.column, static_cast<int>(text.characters.size())),
            text.characters);
  for (size_t i = 0; i < text.foregrounds.size(); ++i) {
    char digit = text.foregrounds[i];
    if (digit == '.') continue;
    int column = text.column + static_cast<int>(i);
    // A digit d demands attribute 0x0d exactly, foreground d on black with no blink, so "C" means
    // 0x0C.
    EXPECT_EQ(AttributeAt(column, text.row), std::stoi(std::string(1, digit), nullptr, 16))
        << "column " << column;
  }
}

// Every cell of the given rectangle that the image writes and that is not blank on black has one of
// the attributes and is drawn with the art's characters (plus `extra`).
void ExpectArt(int left, int top, int right, int bottom, std::set<uint8_t> attributes,
               std::set<uint8_t> extra = {}) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      const Cell& cell = CellAt(column, row);
      // Skipped: cells the image did not write, and spaces whose background bits 0x70 are clear,
      // which show black whatever their foreground.
      if (cell == Untouched || (cell.Character == ' ' && (cell.Attribute & 0x70) == 0)) continue;
      SCOPED_TRACE("cell (" + std::to_string(column) + ", " + std::to_string(row) + ")");
      EXPECT_TRUE(attributes.count(cell.Attribute)) << std::hex << int(cell.Attribute);
      EXPECT_TRUE(ArtCharacters.count(cell.Character) || extra.count(cell.Character))
          << int(cell.Character);
    }
}

int CountAttribute(int left, int top, int right, int bottom, uint8_t attribute) {
  int count = 0;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      count += CellAt(column, row).Attribute == attribute && !IsUntouched(column, row);
  return count;
}

class TitleScreen : public ::testing::Test {
 protected:
  // Each test decodes the title image afresh onto a marked screen.
  void SetUp() override { ShowOnMarkedScreen(TitleScreenImage()); }
  Headless headless;
};

TEST_F(TitleScreen, LeavesRowsOneElevenTwelveAndFourteenOnAlone) {
  // Rows 15 to 25 must stay untouched as well as rows 1, 11, 12 and 14.
  for (int row : {1, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
    for (int column = 1; column <= ScreenColumns; ++column)
      EXPECT_TRUE(IsUntouched(column, row)) << "(" << column << ", " << row << ")";
}

TEST_F(TitleScreen, NamesTheProgramWithLightRedCapitals) {
  // Each capital is C, lower case is 4, and spaces are free. The 22 characters from column 29 end
  // at column 50.
  ExpectText({29, 13, "The IGM Config Program", "C44.C44.C44444.C444444"});
}

TEST_F(TitleScreen, SpellsTheModuleWithSmallLettersSteppingDown) {
  // Each letter sits one column right and one row down from the one before it, starting at (15, 5)
  // and at (69, 5).
  const Text letters[] = {{15, 5, "o", "8"}, {16, 6, "r", "8"}, {17, 7, "v", "8"},
                          {18, 8, "o", "8"}, {69, 5, "i", "8"}, {70, 6, "x", "8"},
                          {71, 7, "t", "8"}, {72, 8, "e", "8"}, {73, 9, "l", "8"}};
  for (const Text& letter : letters) ExpectText(letter);
}

TEST_F(TitleScreen, DrawsTheCapitalsAndTheEmblemInTheirColours) {
  // The two side areas may use only these three attributes, and 0x4F must appear in each.
  ExpectArt(6, 2, 14, 10, {0x04, 0x4F, 0x44});
  EXPECT_GT(CountAttribute(6, 3, 8, 5, 0x4F), 0) << "the white stroke in the G's upright";
  ExpectArt(60, 2, 67, 10, {0x04, 0x4F, 0x44});
  EXPECT_GT(CountAttribute(60, 2, 67, 10, 0x4F), 0);
  EXPECT_GT(CountAttribute(60, 2, 67, 10, 0x44), 0);
  // In the middle area each of five attributes appears in exactly one cell, and backslash and
  // slash are allowed besides the block characters.
  ExpectArt(27, 2, 52, 9, {0x04, 0x4C, 0x47, 0x7C, 0x48, 0x45, 0x44}, {'\\', '/'});
  for (int single : {0x47, 0x7C, 0x48, 0x45, 0x44})
    EXPECT_EQ(CountAttribute(27, 2, 52, 9, static_cast<uint8_t>(single)), 1) << std::hex << single;
  // The pair sits at columns 39 and 40 of row 2, its colour free, between two 0x4C cells.
  ExpectText({39, 2, "\\/", ".."});
  EXPECT_EQ(AttributeAt(38, 2), 0x4C);
  EXPECT_EQ(AttributeAt(41, 2), 0x4C);
}

TEST_F(TitleScreen, KeepsEverythingElseOnItsRowsBlank) {
  // Wider than the ExpectArt areas: columns 15 to 18 and 69 to 73 hold the stepping letters, and
  // row 13, columns 29 to 50, holds the program's name.
  auto inArt = [](int column, int row) {
    return (column >= 6 && column <= 18 && row <= 10) ||
           (column >= 27 && column <= 52 && row <= 9) ||
           (column >= 60 && column <= 73 && row <= 10) ||
           (row == 13 && column >= 29 && column <= 50);
  };
  for (int row : {2, 3, 4, 5, 6, 7, 8, 9, 10, 13})
    for (int column = 1; column <= ScreenColumns; ++column) {
      if (inArt(column, row) || IsUntouched(column, row)) continue;
      EXPECT_EQ(CharacterAt(column, row), ' ') << "(" << column << ", " << row << ")";
      EXPECT_EQ(AttributeAt(column, row) & 0x70, 0) << "(" << column << ", " << row << ")";
    }
}

class ErrorScreen : public ::testing::Test {
 protected:
  void SetUp() override { ShowOnMarkedScreen(ErrorScreenImage()); }
  Headless headless;
};

TEST_F(ErrorScreen, LeavesRoomForTheTitleBarAndTheRestOfTheScreen) {
  struct Area {
    int left, top, right, bottom;
  };
  // Areas the image leaves unwritten on rows 1 to 4 and row 20, and every cell of rows 21 to 25.
  const Area untouched[] = {{36, 1, 80, 1}, {37, 2, 80, 2},   {74, 3, 80, 3},
                            {79, 4, 80, 4}, {79, 20, 80, 20}, {1, 21, 80, 25}};
  for (const Area& area : untouched)
    for (int row = area.top; row <= area.bottom; ++row)
      for (int column = area.left; column <= area.right; ++column)
        EXPECT_TRUE(IsUntouched(column, row)) << "(" << column << ", " << row << ")";
}

TEST_F(ErrorScreen, HoldsEveryTextOfTheReportForm) {
  const std::string dash = "\xC4";
  auto dashes = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += dash;
    return s;
  };
  // Foregrounds match characters one for one: the first text has 5 + 1 + 15 + 1 + 5 = 27
  // characters and 27 entries.
  const Text texts[] = {
      {47, 3, dashes(5) + "\xAF Runtime error \xAE" + dashes(5), "88777F.D5FFFFFFFFF5D.F77788"},
      {53, 6, "[general info]", "87777777.77778"},
      {43, 8, "runtime error  :", "D588888.D5888..8"},
      {43, 9, "class of error :", "D5888.D5.D5888.8"},
      {43, 10, "description", "D5888888888"},
      {44, 11, "\xC0\xAF", "5D"},
      {53, 13, "[specific info]", "877777777.77778"},
      {43, 15, "error segment  :", "D5888.D588888..8"},
      {43, 16, "error offset   :", "D5888.D58888...8"},
      {44, 18, "!\xAD send this info to zephrondel \xAD!", "59.9188.9188.9188.91.9188888888.95"},
  };
  for (const Text& text : texts) ExpectText(text);
}

TEST_F(ErrorScreen, ShadesTheFrameLinesFromTheirEnds) {
  struct Line {
    int column, row;
    uint8_t left, right;  // the corner characters
    int length;
  };
  const Line lines[] = {{43, 4, 0xDA, 0xBF, 36},
                        {41, 5, 0xDA, 0xBF, 40},
                        {41, 19, 0xC0, 0xD9, 40},
                        {43, 20, 0xC0, 0xD9, 36}};
  for (const Line& line : lines) {
    SCOPED_TRACE("row " + std::to_string(line.row));
    for (int i = 0; i < line.length; ++i) {
      int column = line.column + i;
      // Distance from the nearer end. With length 36, i of 0 to 2 and 33 to 35 give 0x0F, 3 to 5
      // and 30 to 32 give 0x07, and the rest give 0x08.
      int fromEnd = std::min(i, line.length - 1 - i);
      uint8_t character = i == 0 ? line.left : i == line.length - 1 ? line.right : 0xC4;
      EXPECT_EQ(CharacterAt(column, line.row), character) << "column " << column;
      EXPECT_EQ(AttributeAt(column, line.row), fromEnd < 3   ? 0x0F
                                               : fromEnd < 6 ? 0x07
                                                             : 0x08)
          << "column " << column;
    }
  }
  for (int row = 6; row <= 18; ++row) {
    // The sides shade the same way from the box's top and bottom: rows 6 and 18 at 0x0F, rows 7,
    // 8, 16 and 17 at 0x07, and rows 9 to 15 at 0x08.
    uint8_t colour = row == 6 || row == 18 ? 0x0F : row <= 8 || row >= 16 ? 0x07 : 0x08;
    for (int column : {41, 80}) {
      EXPECT_EQ(CharacterAt(column, row), 0xB3) << "(" << column << ", " << row << ")";
      EXPECT_EQ(AttributeAt(column, row), colour) << "(" << column << ", " << row << ")";
    }
  }
}

TEST_F(ErrorScreen, LeavesTheValuePlacesBlankOnBlack) {
  auto expectBlank = [](int left, int right, int row) {
    for (int column = left; column <= right; ++column) {
      EXPECT_EQ(CharacterAt(column, row), ' ') << "(" << column << ", " << row << ")";
      EXPECT_EQ(AttributeAt(column, row) & 0x70, 0) << "(" << column << ", " << row << ")";
    }
  };
  // The labels run from column 43 to 58, so the values start at 59; row 11's place starts at 47,
  // after the two characters at 44 and 45.
  for (int row : {8, 9, 15, 16}) expectBlank(59, 79, row);
  expectBlank(47, 79, 11);
  // Every space inside the box is on black.
  for (int row = 6; row <= 18; ++row)
    for (int column = 42; column <= 79; ++column)
      if (CharacterAt(column, row) == ' ') {
        EXPECT_EQ(AttributeAt(column, row) & 0x70, 0) << "(" << column << ", " << row << ")";
      }
}

TEST_F(ErrorScreen, DrawsThePictureInGreysWithItsCaption) {
  ExpectText({27, 18, "oh shit!", "88888888"});
  // The caption's letters are not art characters, so once checked they are overwritten with
  // blank-on-black cells through the reference CellAt returns, and ExpectArt skips them.
  for (int column = 27; column <= 34; ++column) CellAt(column, 18) = Cell{' ', 0};
  // Greys only: 0x08, 0x07 and 0x0F on black, plus four attributes with background 7, each of
  // which must appear at least once.
  ExpectArt(1, 1, 40, 20, {0x08, 0x07, 0x0F, 0x78, 0x7F, 0x77, 0x7E});
  for (int attribute : {0x78, 0x7F, 0x77, 0x7E})
    EXPECT_GT(CountAttribute(1, 1, 40, 20, static_cast<uint8_t>(attribute)), 0)
        << std::hex << attribute;
}

}  // namespace
}  // namespace vz
