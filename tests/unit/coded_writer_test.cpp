/*
 * Tests WriteCoded, which writes a text that may hold backtick colour codes and ANSI escape
 * sequences. The test checks the screen cells, the cursor and the text attribute that the write
 * leaves behind. A table of CodedCase rows feeds one parameterized test: each row sets a cursor
 * and an attribute, fills the screen with '.' cells, writes its text and reads the cells back from
 * where the write began. The fixture tests after the table check what crosses from one WriteCoded
 * call to the next. The attribute and the saved cursor carry over, while bold and an unfinished
 * sequence do not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ansi_sequence.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;
using namespace std::string_literals;

// `length` cells read row after row from (column, row), across row ends.
std::string CellsFrom(int column, int row, size_t length) {
  // The start index is linear, so reading goes on past column 80 into the next row. With 80
  // columns, (5, 3) starts at index 2*80+4 = 164. The loop also stops at the last screen cell, so
  // a read near the end can return fewer than `length` characters.
  std::string text;
  for (size_t i = static_cast<size_t>((row - 1) * ScreenColumns + (column - 1));
       text.size() < length && i < Console.ScreenCells.size(); ++i)
    text.push_back(static_cast<char>(Console.ScreenCells[i].Character));
  return text;
}

// Works with the '.' fill in the test: a clear replaces every '.' cell, so finding none means the
// screen was cleared.
bool ScreenHolds(uint8_t character) {
  for (const Cell& cell : Console.ScreenCells)
    if (cell.Character == character) return true;
  return false;
}

// One row of the table. Fields left at their defaults describe the plain case: the cursor starts
// and ends at (1, 1), the attribute is 0x07 before and after, nothing is shown and nothing is
// cleared.
struct CodedCase {
  const char* label;
  std::string text{};
  int column = 1, row = 1;          // cursor before
  uint8_t attribute = 0x07;         // colour before
  std::string shown{};              // the cells written, read on from (shownColumn, shownRow)
  std::vector<uint8_t> shownAttributes{};  // one per shown cell; empty: not checked
  int cursorColumn = 1, cursorRow = 1;   // after
  uint8_t attributeAfter = 0x07;
  int clearedTo = -1;               // the colour the screen was cleared in; -1: not cleared
  int shownColumn = 0, shownRow = 0;     // 0: where the cursor started
};

// gtest calls this to print a parameter in failure messages, so a failing row is shown by its
// label alone.
void PrintTo(const CodedCase& c, std::ostream* out) { *out << c.label; }

// Each test gets its own Headless object, which lives as long as the test does.
class WriteCodedTest : public ::testing::TestWithParam<CodedCase> {
 protected:
  Headless headless;
};

TEST_P(WriteCodedTest, WritesColoursAndMoves) {
  const CodedCase& c = GetParam();
  Console.ScreenCells.fill(Cell{'.', 0x70});  // so that every written or cleared cell shows
  MoveCursor(c.column, c.row);
  Console.TextAttribute = c.attribute;

  WriteCoded(c.text);

  // A shownColumn or shownRow of zero falls back to the starting cursor, because most rows read
  // their output from where the cursor began.
  const int column = c.shownColumn != 0 ? c.shownColumn : c.column;
  const int row = c.shownRow != 0 ? c.shownRow : c.row;
  EXPECT_EQ(CellsFrom(column, row, c.shown.size()), c.shown);
  // The attributes are checked on consecutive linear cells from the same start as the text, one
  // expected value per shown character.
  for (size_t i = 0; i < c.shownAttributes.size(); ++i) {
    const int index = (row - 1) * ScreenColumns + (column - 1) + static_cast<int>(i);
    EXPECT_EQ(Console.ScreenCells[static_cast<size_t>(index)].Attribute, c.shownAttributes[i])
        << "cell " << i;
  }
  EXPECT_EQ(CursorColumn(), c.cursorColumn);
  EXPECT_EQ(CursorRow(), c.cursorRow);
  EXPECT_EQ(Console.TextAttribute, c.attributeAfter);
  // When no clear is expected, at least one '.' must survive. When a clear is expected, none may
  // survive, because a clear repaints every cell.
  EXPECT_EQ(ScreenHolds('.'), c.clearedTo < 0);
  if (c.clearedTo >= 0) {
    // Cell (80, 25) is far from every write in the table, so after a clear it still holds the
    // colour the clear used.
    EXPECT_EQ(AttributeAt(80, 25), c.clearedTo);
  }
}

// '[' followed by these 253 semicolons makes 254 sequence characters. In TerminatorFillsTheBuffer
// the 'm' is therefore the 255th character, and in TerminatorPastAFullBuffer the extra ';' pushes
// the 'm' to the 256th.
const std::string Semicolons253(253, ';');

// Worked examples from the table. In MorePrompt, '<' goes out in 0x07, "`@" sets foreground 12 so
// "MORE" is 0x0C, and "`4" makes '>' 0x04; six cells leave the cursor at column 7. In
// BlinkingRedKeepsBackground, "`b" is foreground 20 (16 for blink plus red 4), so 0x17 becomes
// 0x80|0x10|0x04 = 0x94. The name generator turns each label into a test name, so labels must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteCodedTest,
    ::testing::Values(
        CodedCase{.label = "EmptyText", .text = ""},
        CodedCase{.label = "MorePrompt", .text = "<`@MORE`4>", .shown = "<MORE>",
                  .shownAttributes = {0x07, 0x0C, 0x0C, 0x0C, 0x0C, 0x04},
                  .cursorColumn = 7, .attributeAfter = 0x04},
        CodedCase{.label = "TrailingBacktickDropped", .text = "ab`", .shown = "ab",
                  .cursorColumn = 3},
        CodedCase{.label = "UnknownCodesAndDoubleBacktickWriteNothing", .text = "a`zb``c",
                  .shown = "abc", .cursorColumn = 4},
        CodedCase{.label = "UpperCaseBAndRAreNoCodes", .text = "`B`R5x", .shown = "5x",
                  .cursorColumn = 3},
        CodedCase{.label = "BlinkingRedKeepsBackground", .text = "`bx", .attribute = 0x17,
                  .shown = "x", .shownAttributes = {0x94}, .cursorColumn = 2,
                  .attributeAfter = 0x94},
        CodedCase{.label = "ForegroundCodeStopsBlinking", .text = "`%x", .attribute = 0x9C,
                  .shown = "x", .cursorColumn = 2, .attributeAfter = 0x1F},
        CodedCase{.label = "BlackBackgroundThenClear", .text = "`r0`c", .column = 30, .row = 10,
                  .attribute = 0x4F, .cursorColumn = 1, .cursorRow = 3, .attributeAfter = 0x0F,
                  .clearedTo = 0x0F},
        CodedCase{.label = "UpperCaseClear", .text = "`Cx", .column = 9, .row = 9, .shown = "x",
                  .cursorColumn = 2, .cursorRow = 3, .clearedTo = 0x07, .shownColumn = 1,
                  .shownRow = 3},
        CodedCase{.label = "BackgroundDigit", .text = "`r5x", .attribute = 0x0E, .shown = "x",
                  .shownAttributes = {0x5E}, .cursorColumn = 2, .attributeAfter = 0x5E},
        CodedCase{.label = "BackgroundEightIsBlack", .text = "`r8x", .attribute = 0x4F,
                  .shown = "x", .cursorColumn = 2, .attributeAfter = 0x0F},
        CodedCase{.label = "BackgroundNineIsConsumedAndIgnored", .text = "`r9x",
                  .attribute = 0x4F, .shown = "x", .cursorColumn = 2, .attributeAfter = 0x4F},
        CodedCase{.label = "ROtherCharacterConsumesBoth", .text = "`rzxy", .shown = "xy",
                  .cursorColumn = 3},
        CodedCase{.label = "RAtTheEndOfTheText", .text = "a`r", .shown = "a", .cursorColumn = 2},
        CodedCase{.label = "TabFromColumnOne", .text = "`r1\tx", .shown = "       x",
                  .shownAttributes = std::vector<uint8_t>(8, 0x17), .cursorColumn = 9,
                  .attributeAfter = 0x17},
        CodedCase{.label = "TabFromColumnEight", .text = "\tx", .column = 8,
                  .shown = "        x", .cursorColumn = 17},
        CodedCase{.label = "TabFromColumnEighty", .text = "\tx", .column = 80,
                  .shown = "        x", .cursorColumn = 9, .cursorRow = 2},
        CodedCase{.label = "FormFeedMidText", .text = "abc\fde", .column = 10, .row = 5,
                  .shown = "de", .cursorColumn = 3, .clearedTo = 0x07, .shownColumn = 1,
                  .shownRow = 1},
        CodedCase{.label = "EscapeWithoutBracketShowsItsGlyph", .text = "a\x1bxb",
                  .shown = "a\x1b" "b", .cursorColumn = 4},
        CodedCase{.label = "SequenceCutShortWritesNothing", .text = "ab\x1b[12", .shown = "ab",
                  .cursorColumn = 3},
        CodedCase{.label = "LoneEscapeAtTheEnd", .text = "ab\x1b", .shown = "ab",
                  .cursorColumn = 3},
        CodedCase{.label = "SequenceColours", .text = "a\x1b[1;31mb", .shown = "ab",
                  .shownAttributes = {0x07, 0x0C}, .cursorColumn = 3, .attributeAfter = 0x0C},
        CodedCase{.label = "SequenceMovesCursor", .text = "\x1b[3;5Hx", .shown = "x",
                  .cursorColumn = 6, .cursorRow = 3, .shownColumn = 5, .shownRow = 3},
        CodedCase{.label = "ByteFourteenEndsAndIsShown", .text = "\x1b[\x0e", .shown = "[\x0e",
                  .cursorColumn = 1, .cursorRow = 2},
        CodedCase{.label = "CarriageReturnKeepsWhatWasCollected",
                  .text = "\x1b[12\rX\x1b[;40H", .column = 5, .row = 2, .shown = "X",
                  .cursorColumn = 1, .cursorRow = 12},
        CodedCase{.label = "EscapeInsideSequenceKeepsWhatWasCollected",
                  .text = "\x1b[3\x1b[;5H", .cursorColumn = 1, .cursorRow = 3},
        CodedCase{.label = "TabInsideSequence", .text = "\x1b[\t31m", .shown = "       ",
                  .cursorColumn = 8, .attributeAfter = 0x04},
        CodedCase{.label = "FormFeedInsideSequence", .text = "ab\x1b[3\f1mx", .shown = "x",
                  .shownAttributes = {0x04}, .cursorColumn = 2, .attributeAfter = 0x04,
                  .clearedTo = 0x07},
        CodedCase{.label = "BacktickCodeInsideSequence", .text = "\x1b[3`@1mx", .shown = "x",
                  .shownAttributes = {0x04}, .cursorColumn = 2, .attributeAfter = 0x04},
        CodedCase{.label = "ClearInsideSequenceDropsIt", .text = "\x1b[3`c1m", .shown = "1m",
                  .cursorColumn = 3, .cursorRow = 3, .clearedTo = 0x07, .shownColumn = 1,
                  .shownRow = 3},
        CodedCase{.label = "BoldLastsWithinTheText", .text = "\x1b[1m\x1b[31mz", .shown = "z",
                  .shownAttributes = {0x0C}, .cursorColumn = 2, .attributeAfter = 0x0C},
        CodedCase{.label = "AbandonedSequenceClearsBold", .text = "\x1b[1m\x1bx\x1b[31mz",
                  .shown = "\x1bz", .shownAttributes = {0x08, 0x04}, .cursorColumn = 3,
                  .attributeAfter = 0x04},
        CodedCase{.label = "NulIsAnOrdinaryCharacter", .text = "a\0b"s, .shown = "a\0b"s,
                  .cursorColumn = 4},
        CodedCase{.label = "TerminatorFillsTheBuffer", .text = "\x1b[" + Semicolons253 + "mZ",
                  .shown = "Z", .shownAttributes = {0x08}, .cursorColumn = 2,
                  .attributeAfter = 0x08},
        // The terminator no longer fits: the sequence ends there but is not understood.
        CodedCase{.label = "TerminatorPastAFullBuffer",
                  .text = "\x1b[" + Semicolons253 + ";mZ", .shown = "[" + Semicolons253 + ";",
                  .cursorColumn = 2, .cursorRow = 5}),
    [](const ::testing::TestParamInfo<CodedCase>& row) { return std::string(row.param.label); });

class CodedWriterTest : public ::testing::Test {
 protected:
  Headless headless;
};

// Each code's position gives its foreground: "1".."9" are 1 to 9, "0" is 10, and "!@#$%" are 11 to
// 15.
TEST_F(CodedWriterTest, ForegroundCodes) {
  const std::string codes = "123456789" "0!@#$%";
  for (size_t i = 0; i < codes.size(); ++i) {
    // 0xB0 is a cyan background with blinking on and foreground 0. It is reset each round, so
    // every code is checked from the same start: for example '!' at index 10 must give 0x30|11 =
    // 0x3B, with blinking cleared and the background kept.
    Console.TextAttribute = 0xB0;  // blinking, cyan background
    WriteCoded("`"s + codes[i]);
    EXPECT_EQ(Console.TextAttribute, 0x30 | (i + 1)) << "code " << codes[i];
  }
}

TEST_F(CodedWriterTest, EveryTextStartsAfresh) {
  // Bold set by one text is dropped when the next text starts, so the plain "31m" gives red 0x04
  // rather than bright red 0x0C.
  WriteCoded("\x1b[1m");
  WriteCoded("\x1b[31m");  // Bold from the text before does not count
  EXPECT_EQ(Console.TextAttribute, 0x04);

  WriteCoded("\x1b[1m");
  WriteCoded("");
  InterpretSequence("[31m");  // an empty text clears Bold too
  EXPECT_EQ(Console.TextAttribute, 0x04);

  // The text "\x1b[1" ends inside a sequence, and the next text does not resume it: "mx" is
  // written as two characters.
  MoveCursor(1, 1);
  WriteCoded("\x1b[1");
  WriteCoded("mx");  // the unfinished sequence is gone: these are ordinary characters
  EXPECT_EQ(RowText(1, 1, 2), "mx");

  WriteCoded("\x1b[12\r");
  // Nothing collected before the carriage return survives into this text. The empty row field
  // gives row 1, so the cursor lands on (40, 1).
  WriteCoded("\x1b[;40H");  // nor is anything kept by a carriage return
  EXPECT_EQ(CursorColumn(), 40);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(CodedWriterTest, ColourAndSavedCursorCarryOver) {
  WriteCoded("\x1b[33m");
  // Bold in a later text still brightens the last ANSI foreground: brown 3 becomes 14, so the
  // attribute is 0x0E.
  WriteCoded("\x1b[1m");  // bright form of the last ANSI foreground, brown
  EXPECT_EQ(Console.TextAttribute, 0x0E);

  MoveCursor(10, 5);
  WriteCoded("\x1b[s");
  MoveCursor(1, 1);
  // The restore in a later text returns to the cursor saved by an earlier one. The "`4" before it
  // sets the colour, and the restore leaves that colour unchanged.
  WriteCoded("`4x\x1b[u");
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(Console.TextAttribute, 0x04);
}

TEST_F(CodedWriterTest, LineEndsTheText) {
  MoveCursor(5, 24);
  // The trailing backtick is dropped. "ab" lands at columns 5 and 6 of row 24, and the line end
  // then moves the cursor to column 1 of row 25.
  WriteCodedLine("`2ab`");
  EXPECT_EQ(RowText(24, 5, 2), "ab");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(Console.TextAttribute, 0x02);
}

}  // namespace
}  // namespace vz
