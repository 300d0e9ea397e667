/*
 * Checks InterpretSequence, which takes the text after an escape character and then either moves
 * the cursor, sets Console.TextAttribute and Ansi's LastAnsiForeground, Bold and Blink, or writes
 * the text out. Parameterised cases set the cursor and attribute, interpret one sequence and
 * compare all six results. The fixed tests cover clearing, save and restore, and state carried
 * from one sequence to the next. Each fixture owns a Headless console.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/ansi_sequence.h"
#include "console/console.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

// The defaults describe a light grey (0x07) cursor at (10, 10) that nothing changes, so a case
// names only the fields that differ; a case with just a label and a sequence expects no change at
// all.
struct SequenceCase {
  const char* label;
  const char* sequence;             // what followed the escape character
  int column = 10, row = 10;        // cursor before
  uint8_t attribute = 0x07;         // colour before
  int cursorColumn = 10, cursorRow = 10;  // after
  uint8_t attributeAfter = 0x07;
  int lastForeground = 0;           // LastAnsiForeground after
  bool bold = false, blink = false; // after
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.label; }

class InterpretSequenceTest : public ::testing::TestWithParam<SequenceCase> {
 protected:
  Headless headless;
};

TEST_P(InterpretSequenceTest, MovesAndColours) {
  const SequenceCase& c = GetParam();
  MoveCursor(c.column, c.row);
  Console.TextAttribute = c.attribute;

  InterpretSequence(c.sequence);

  EXPECT_EQ(CursorColumn(), c.cursorColumn);
  EXPECT_EQ(CursorRow(), c.cursorRow);
  EXPECT_EQ(Console.TextAttribute, c.attributeAfter);
  EXPECT_EQ(Ansi.LastAnsiForeground, c.lastForeground);
  EXPECT_EQ(Ansi.Bold, c.bold);
  EXPECT_EQ(Ansi.Blink, c.blink);
}

// The expected attributes keep the foreground in the low nibble with 0x08 as bright, the
// background in the high nibble and 0x80 as blink, and ANSI colour numbers map to different
// attribute values. For example "[1;31m" gives 0x0C, bright plus red as 4, and records 1 as the
// last foreground. A parameterless "[m", an unknown "[7m" or "[J" gives the bright form of the
// last foreground on the old background, so 0x4F becomes 0x48. "[1;44m" on 0x0E gives 0x18,
// because the brightened foreground comes from the last foreground and not from the current
// yellow. Blink on its own only sets the flag. In "[100m" the third digit is read as a reset.
INSTANTIATE_TEST_SUITE_P(
    Colours, InterpretSequenceTest,
    ::testing::Values(
        SequenceCase{.label = "Reset", .sequence = "[0m", .attribute = 0x1E,
                     .attributeAfter = 0x07, .lastForeground = 7},
        SequenceCase{.label = "BoldRed", .sequence = "[1;31m", .attributeAfter = 0x0C,
                     .lastForeground = 1, .bold = true},
        SequenceCase{.label = "Red", .sequence = "[31m", .attribute = 0x1F,
                     .attributeAfter = 0x14, .lastForeground = 1},
        SequenceCase{.label = "BlinkingBlue", .sequence = "[5;34m", .attributeAfter = 0x81,
                     .lastForeground = 4, .blink = true},
        SequenceCase{.label = "ResetOnBlue", .sequence = "[0;44m", .attribute = 0x0E,
                     .attributeAfter = 0x17, .lastForeground = 7},
        SequenceCase{.label = "ResetBrown", .sequence = "[0;33m", .attribute = 0x4F,
                     .attributeAfter = 0x06, .lastForeground = 3},
        SequenceCase{.label = "ResetBoldBlinkIsPlainWhite", .sequence = "[0;1;5m",
                     .attributeAfter = 0x0F, .lastForeground = 7, .bold = true, .blink = true},
        SequenceCase{.label = "ResetBlink", .sequence = "[0;5m", .attribute = 0x4F,
                     .attributeAfter = 0x87, .lastForeground = 7, .blink = true},
        SequenceCase{.label = "BoldAloneBrightensTheLastForeground", .sequence = "[1m",
                     .attributeAfter = 0x08, .bold = true},
        SequenceCase{.label = "NoParameters", .sequence = "[m", .attribute = 0x4F,
                     .attributeAfter = 0x48},
        SequenceCase{.label = "ThirdDigitStartsTheNextNumber", .sequence = "[100m",
                     .attribute = 0x4E, .attributeAfter = 0x07, .lastForeground = 7},
        SequenceCase{.label = "BlinkAloneKeepsTheColour", .sequence = "[5m", .attribute = 0x1E,
                     .attributeAfter = 0x1E, .blink = true},
        SequenceCase{.label = "BackgroundKeepsForeground", .sequence = "[44m", .attribute = 0x0E,
                     .attributeAfter = 0x1E},
        SequenceCase{.label = "BoldWithBackground", .sequence = "[1;44m", .attribute = 0x0E,
                     .attributeAfter = 0x18, .bold = true},
        SequenceCase{.label = "ResetWithBothColours", .sequence = "[0;31;41m",
                     .attributeAfter = 0x44, .lastForeground = 1},
        SequenceCase{.label = "BlinkBoldGreen", .sequence = "[5;1;32m", .attributeAfter = 0x8A,
                     .lastForeground = 2, .bold = true, .blink = true},
        SequenceCase{.label = "UnknownParameterAlone", .sequence = "[7m", .attribute = 0x4F,
                     .attributeAfter = 0x48},
        SequenceCase{.label = "JReadLikeM", .sequence = "[J", .attribute = 0x4F,
                     .attributeAfter = 0x48},
        SequenceCase{.label = "JWithColour", .sequence = "[32J", .attributeAfter = 0x02,
                     .lastForeground = 2}),
    [](const ::testing::TestParamInfo<SequenceCase>& row) { return std::string(row.param.label); });

// H and f take the row, then the column, from 1, and a missing number means 1; a zero, a row past
// 25 or a column past 80 leaves the cursor where it was. Relative moves default to one step, and a
// move that would leave the screen is dropped whole, not clamped: column 78 plus 3 is 81 and is
// dropped, while 77 plus 3 is 80 and is taken. A count reads at most two digits, so "[123B" moves
// down 12, from row 10 to row 22.
INSTANTIATE_TEST_SUITE_P(
    Cursor, InterpretSequenceTest,
    ::testing::Values(
        SequenceCase{.label = "RowAndColumn", .sequence = "[12;40H", .cursorColumn = 40,
                     .cursorRow = 12},
        SequenceCase{.label = "FWorksAsH", .sequence = "[12;40f", .cursorColumn = 40,
                     .cursorRow = 12},
        SequenceCase{.label = "NoNumbersIsHome", .sequence = "[H", .cursorColumn = 1,
                     .cursorRow = 1},
        SequenceCase{.label = "ColumnOnly", .sequence = "[;7H", .cursorColumn = 7,
                     .cursorRow = 1},
        SequenceCase{.label = "RowOnly", .sequence = "[5H", .cursorColumn = 1, .cursorRow = 5},
        SequenceCase{.label = "RowWithEmptyColumn", .sequence = "[5;H", .cursorColumn = 1,
                     .cursorRow = 5},
        SequenceCase{.label = "ZeroIsIgnored", .sequence = "[0;0H"},
        SequenceCase{.label = "RowOffTheScreenIsIgnored", .sequence = "[26;1H"},
        SequenceCase{.label = "ColumnOffTheScreenIsIgnored", .sequence = "[5;81H"},
        // The row takes two digits; the third is the one character skipped after it.
        SequenceCase{.label = "ThreeDigitRow", .sequence = "[123;5H", .cursorColumn = 1,
                     .cursorRow = 12},
        SequenceCase{.label = "RightDroppedWhenItWouldLeave", .sequence = "[3C", .column = 78,
                     .cursorColumn = 78},
        SequenceCase{.label = "RightToTheLastColumn", .sequence = "[3C", .column = 77,
                     .cursorColumn = 80},
        SequenceCase{.label = "UpByOne", .sequence = "[A", .cursorRow = 9},
        SequenceCase{.label = "UpToTheTop", .sequence = "[9A", .cursorRow = 1},
        SequenceCase{.label = "UpDroppedWhenItWouldLeave", .sequence = "[10A"},
        SequenceCase{.label = "UpByZeroStays", .sequence = "[0A"},
        SequenceCase{.label = "DownTwoDigits", .sequence = "[15B", .cursorRow = 25},
        SequenceCase{.label = "DownDroppedWhenItWouldLeave", .sequence = "[16B"},
        SequenceCase{.label = "DownCountTakesTwoDigits", .sequence = "[123B", .cursorRow = 22},
        SequenceCase{.label = "LeftByOne", .sequence = "[D", .cursorColumn = 9},
        SequenceCase{.label = "LeftDroppedWhenItWouldLeave", .sequence = "[10D"},
        // Only a number at the second character counts.
        SequenceCase{.label = "CountNotAtTheStartIsIgnored", .sequence = "[;5C",
                     .cursorColumn = 11},
        SequenceCase{.label = "RestoreBeforeSaveStays", .sequence = "[u"}),
    [](const ::testing::TestParamInfo<SequenceCase>& row) { return std::string(row.param.label); });

class AnsiSequenceTest : public ::testing::Test {
 protected:
  Headless headless;
};

// "[2J" clears the whole screen in the current attribute, which the bottom-right cell shows, and
// homes the cursor without changing the attribute.
TEST_F(AnsiSequenceTest, ClearScreenParameter) {
  WriteText("abc");
  MoveCursor(30, 7);
  Console.TextAttribute = 0x1E;
  InterpretSequence("[2J");
  EXPECT_EQ(TrimmedRow(1), "");
  EXPECT_EQ(AttributeAt(80, 25), 0x1E);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(Console.TextAttribute, 0x1E);
}

// Each pass first refills row 3 in grey so the passes are independent. K, k and 2K all clear from
// the cursor to the line's end in the current attribute, leave the cells to its left and the next
// row alone, and keep the cursor where it is.
TEST_F(AnsiSequenceTest, ClearToLineEndIgnoresParameters) {
  for (const char* sequence : {"[K", "[k", "[2K"}) {
    MoveCursor(1, 3);
    Console.TextAttribute = 0x07;
    WriteText(std::string(80, 'x'));
    MoveCursor(5, 3);
    Console.TextAttribute = 0x20;
    InterpretSequence(sequence);
    EXPECT_EQ(RowText(3), "xxxx" + std::string(76, ' ')) << sequence;
    EXPECT_EQ(AttributeAt(5, 3), 0x20);
    EXPECT_EQ(AttributeAt(4, 3), 0x07);
    EXPECT_EQ(CursorColumn(), 5);
    EXPECT_EQ(CharacterAt(1, 4), ' ');
  }
}

// A restore leaves the saved position in place, so a second restore goes back to the same spot.
TEST_F(AnsiSequenceTest, SaveAndRestoreCursor) {
  MoveCursor(33, 17);
  InterpretSequence("[s");
  MoveCursor(2, 2);
  InterpretSequence("[u");
  EXPECT_EQ(CursorColumn(), 33);
  EXPECT_EQ(CursorRow(), 17);
  MoveCursor(2, 2);
  InterpretSequence("[u");  // restoring again goes back to the same place
  EXPECT_EQ(CursorColumn(), 33);
}

// After "[36m" the last foreground is cyan, so "[m" gives its bright form, 0x0B. "[0;5m" then
// gives grey with the blink bit, 0x87, and a final "[m" gives bright grey 0x0F with no blink bit.
TEST_F(AnsiSequenceTest, LastForegroundLastsAcrossSequences) {
  InterpretSequence("[36m");
  InterpretSequence("[m");  // bright form of cyan
  EXPECT_EQ(Console.TextAttribute, 0x0B);
  Ansi.Bold = true;
  InterpretSequence("[0;5m");  // the reset takes Bold away and makes light grey the last colour
  EXPECT_EQ(Console.TextAttribute, 0x87);
  InterpretSequence("[m");
  EXPECT_EQ(Console.TextAttribute, 0x0F);
}

// A sequence with an unknown final character is written as it stands from the cursor and followed
// by a line end, leaving the cursor at column 1 of the next row. That is why the second sequence
// lands at the start of row 3.
TEST_F(AnsiSequenceTest, UnknownSequenceIsWrittenWithALineEnd) {
  MoveCursor(5, 2);
  InterpretSequence("[\x0e");
  EXPECT_EQ(RowText(2, 5, 2), "[\x0e");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);

  InterpretSequence("[1;2x");
  EXPECT_EQ(RowText(3, 1, 5), "[1;2x");
  EXPECT_EQ(CursorRow(), 4);

  InterpretSequence("");  // nothing to look at: only the line end
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 5);
}

}  // namespace
}  // namespace vz
