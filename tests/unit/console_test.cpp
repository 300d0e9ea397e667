/*
 * Tests the text console against a Headless display and clock. It covers writing, wrapping and
 * scrolling, control characters, cursor bounds, attribute arithmetic, clearing, extended keys,
 * break handling, pauses and saving the screen. One randomized test checks that WriteText leaves
 * exactly the same cells and cursor as writing each byte with WriteChar.
 */
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "console/console.h"
#include "console/screen_save.h"
#include "sys/runtime.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

class ConsoleTest : public ::testing::Test {
 protected:
  test::Headless headless;
};

TEST_F(ConsoleTest, WritesAdvanceWrapAndScroll) {
  MoveCursor(79, 1);
  // 'a' fills column 79 and 'b' fills column 80, and the cursor then wraps to the start of row 2.
  WriteText("ab");  // column 80, then wrap
  EXPECT_EQ(CharacterAt(79, 1), 'a');
  EXPECT_EQ(CharacterAt(80, 1), 'b');
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);

  MoveCursor(1, 1);
  WriteText("top");
  MoveCursor(80, 25);
  SetBackground(1);
  WriteChar('z');  // the last cell: the screen scrolls and the new row is blank in the colour
  EXPECT_EQ(RowText(1, 1, 3), std::string(3, ' '));  // "top" scrolled away
  EXPECT_EQ(CharacterAt(80, 24), 'z');
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  // 0x17 is background 1 from SetBackground(1) with the default foreground 7; the new bottom row
  // is blanked in it.
  EXPECT_EQ(AttributeAt(1, 25), 0x17);
}

TEST_F(ConsoleTest, WritingATextIsWritingItsCharactersOneByOne) {
  // Texts heavy in line ends, backspaces and bells, from places near the screen's edges.
  std::mt19937 random(20261212);
  // Some rounds have long runs without control characters, which go in words of eight bytes.
  const uint8_t alphabet[] = {'a', 'b', 7, 8, 10, 13, 0, 255, 250, 6, 9, 12, 14};
  // The bytes 7, 8, 10 and 13, which the alphabet adds, are left out here, so long-run rounds are
  // mostly free of those control bytes.
  const uint8_t glyphs[] = {'a', 0, 255, 6, 9, 12, 14, 128};
  // Both passes start from the same blank screen and cursor. Their results are compared as one
  // tuple of cells, column and row.
  auto writeFromCleanScreen = [](int column, int row, const auto& write) {
    Console.ScreenCells.fill(Cell{});
    MoveCursor(column, row);
    write();
    return std::tuple{Console.ScreenCells, CursorColumn(), CursorRow()};
  };
  for (int round = 0; round < 500; ++round) {
    std::string text(random() % 300, ' ');
    const bool longRuns = round % 2 == 1;
    for (char& c : text)
      c = static_cast<char>(longRuns && random() % 40 != 0 ? glyphs[random() % sizeof glyphs]
                                                          : alphabet[random() % sizeof alphabet]);
    const int column = 1 + static_cast<int>(random() % 80), row = 1 + static_cast<int>(random() % 25);
    Console.TextAttribute = static_cast<uint8_t>(random());
    auto whole = writeFromCleanScreen(column, row, [&] { WriteText(text); });
    auto oneByOne = writeFromCleanScreen(column, row, [&] {
      for (char c : text) WriteChar(static_cast<uint8_t>(c));
    });
    // ASSERT ends the test at the first round that differs, so the failure names that round.
    ASSERT_TRUE(whole == oneByOne) << "round " << round;
  }
}

TEST_F(ConsoleTest, ControlCharactersOnlyMoveTheCursor) {
  MoveCursor(1, 3);
  // The 'x' at column 1 is overwritten by 'y', because the three backspaces cannot move the cursor
  // left of column 1.
  WriteText("x\b\b\by");  // backspace stops at column 1 and erases nothing
  EXPECT_EQ(CharacterAt(1, 3), 'y');
  MoveCursor(5, 3);
  WriteChar(10);  // line feed keeps the column
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 4);
  WriteChar(13);
  EXPECT_EQ(CursorColumn(), 1);
  // The bell is only counted by the display; it writes no cell and leaves the cursor where it was.
  WriteChar(7);
  EXPECT_EQ(headless.display.Bells(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CharacterAt(1, 4), ' ');
  MoveCursor(1, 25);
  WriteLineEnd();  // scrolls, stays on row 25
  EXPECT_EQ(CursorRow(), 25);
  // The scroll moves the 'y' from row 3 up to row 2.
  EXPECT_EQ(CharacterAt(1, 2), 'y');
}

TEST_F(ConsoleTest, MoveCursorOffTheScreenIsIgnored) {
  MoveCursor(10, 10);
  // The valid range is columns 1 to 80 and rows 1 to 25; any pair outside it leaves the cursor at
  // (10, 10).
  for (auto [c, r] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}}) {
    MoveCursor(c, r);
    EXPECT_EQ(CursorColumn(), 10);
    EXPECT_EQ(CursorRow(), 10);
  }
  MoveCursor(80, 25);
  EXPECT_EQ(CursorColumn(), 80);
}

TEST_F(ConsoleTest, ColoursAndBlink) {
  SetBackground(4);
  SetForeground(15);
  EXPECT_EQ(Console.TextAttribute, 0x4F);
  SetForeground(20);  // red, blinking
  // Foreground 20 is 16 (blink) plus red 4: 0x80|0x40|0x04 gives 0xC4.
  EXPECT_EQ(Console.TextAttribute, 0xC4);
  SetBackground(13);  // 13 mod 8: magenta; blink kept
  EXPECT_EQ(Console.TextAttribute, 0xD4);
  SetForeground(2);  // blinking off
  EXPECT_EQ(Console.TextAttribute, 0x52);
  MoveCursor(3, 3);
  // The clear covers the cursor's column through column 80 in the current attribute. Column 2
  // keeps 0x07, and the cursor does not move.
  ClearToLineEnd();
  EXPECT_EQ(AttributeAt(2, 3), 0x07);
  EXPECT_EQ(AttributeAt(3, 3), 0x52);
  EXPECT_EQ(AttributeAt(80, 3), 0x52);
  EXPECT_EQ(CursorColumn(), 3);
  ClearScreen();
  EXPECT_EQ(AttributeAt(1, 1), 0x52);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, ExtendedKeyComesInTwoReads) {
  headless.display.PressExtended(scan::Up);
  headless.display.Press('a');
  // An extended key reads as 0 first and then as its scan code, 72 for Up. A key pressed after it
  // still comes out in order.
  EXPECT_EQ(GetKey(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 72);
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, BreakWritesCaretCAndEndsWith255) {
  MoveCursor(1, 5);
  headless.display.Break();
  // The pending break turns the next write into a ProgramHalt. Before the halt, "^C" is written on
  // row 5 and the cursor moves to row 6.
  EXPECT_THROW(WriteText("never"), ProgramHalt);
  EXPECT_EQ(TrimmedRow(5), "^C");
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(ProcessExitCode(), 255);
  EXPECT_FALSE(Runtime.ErrorAddr.IsSet());
}

TEST_F(ConsoleTest, PauseSleepsOnTheClock) {
  PauseMilliseconds(60);
  // The pause goes through the Headless clock, which records exactly the 60 ms asked for.
  EXPECT_EQ(headless.clock.Slept(), std::chrono::milliseconds(60));
}

TEST_F(ConsoleTest, SaveAndRestoreScreenGiveBackCellsAndCursor) {
  SetForeground(14);
  WriteText("loading..");
  WriteLineEnd();
  SaveScreen();
  EXPECT_TRUE(headless.display.UserScreenSaved());
  auto saved = Console.ScreenCells;
  SetBackground(3);
  ClearScreen();
  WriteText("other");
  MoveCursor(40, 20);
  RestoreScreen();
  EXPECT_FALSE(headless.display.UserScreenSaved());
  EXPECT_EQ(Console.ScreenCells, saved);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
  // 0x3E keeps the background 3 set after the save, on top of the foreground 14 set before it.
  EXPECT_EQ(Console.TextAttribute, 0x3E);  // the colour is not part of the save
}

}  // namespace
}  // namespace vz
