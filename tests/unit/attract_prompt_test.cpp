/*
 * Tests AttractPrompt, which draws a text between two dim dots at the cursor and moves a white,
 * case-flipped highlight back and forth over the letters at 60 ms a frame until a key arrives,
 * then blanks the area and restores the cursor. The fixture installs a FrameRecorder as the clock
 * so that each wait captures a frame. The headless display schedules keys on that fake time, and
 * Highlights checks every frame's layout and returns the highlighted position in each.
 */
#include "console/attract_prompt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;
using std::chrono::milliseconds;

// Cells are stored row by row with ScreenColumns to a row and coordinates counted from 1, so (31,
// 18) is index 17 * ScreenColumns + 30.
Cell At(const ScreenBuffer& screen, int column, int row) {
  return screen[(row - 1) * ScreenColumns + column - 1];
}

class AttractPromptTest : public ::testing::Test {
 protected:
  // The constructor body runs after the members are built, so recorder already exists when it
  // becomes the clock. The cursor is placed at (31, 18), where every test expects the prompt.
  AttractPromptTest() {
    SetClock(&recorder);
    MoveCursor(31, 18);
  }
  // The index (from 1) of each frame's highlighted letter of a prompt shown at (31, 18),
  // after checking the frame: the dots, the text in light grey, one letter flipped in white.
  std::vector<int> Highlights(const std::string& visible) {
    // A 0 in the result marks a frame with no highlighted letter; every letter that is not
    // highlighted must be unchanged and in 0x07.
    std::vector<int> indices;
    for (const Frame& recorded : recorder.frames) {
      const ScreenBuffer& frame = recorded.Cells;
      EXPECT_EQ(At(frame, 31, 18), (Cell{0xF9, 0x08}));
      EXPECT_EQ(At(frame, 32 + static_cast<int>(visible.size()), 18), (Cell{0xF9, 0x08}));
      int highlighted = 0;
      for (size_t i = 0; i < visible.size(); ++i) {
        Cell cell = At(frame, 32 + static_cast<int>(i), 18);
        auto letter = static_cast<uint8_t>(visible[i]);
        if (cell.Attribute == 0x0F) {
          EXPECT_EQ(highlighted, 0) << "two letters highlighted";
          EXPECT_EQ(cell.Character, FlipLetterCase(letter));
          highlighted = static_cast<int>(i) + 1;
        } else {
          EXPECT_EQ(cell, (Cell{letter, 0x07})) << "letter " << i + 1;
        }
      }
      indices.push_back(highlighted);
    }
    return indices;
  }
  // Seventeen columns from 31 to 47 cover the opening dot, the 15 letters of "smack enter key" and
  // the closing dot.
  void ExpectBlankedAt31() {
    for (int column = 31; column <= 47; ++column)
      EXPECT_EQ(CellAt(column, 18), (Cell{' ', 0x07})) << "column " << column;
    EXPECT_EQ(CursorColumn(), 31);
    EXPECT_EQ(CursorRow(), 18);
  }

  Headless headless;
  // This is declared after headless because it is built from headless.clock; swapping the two
  // would read the clock before it exists.
  FrameRecorder recorder{headless.clock};
};

// A key at 32 frames gives highlights 2 to 15, then 15 down to 1, then 1 to 3, which is 14 + 15 +
// 3. The first frame already shows letter 2, and each end is shown in two frames in a row.
TEST_F(AttractPromptTest, BouncesTheHighlightShowingEachEndTwice) {
  headless.display.PressAt(milliseconds(60 * 32), Key{'\r', 0});
  AttractPrompt("smack enter key");

  std::vector<int> expected;
  for (int i = 2; i <= 15; ++i) expected.push_back(i);
  for (int i = 15; i >= 1; --i) expected.push_back(i);
  expected.insert(expected.end(), {1, 2, 3});
  EXPECT_EQ(Highlights("smack enter key"), expected);
  EXPECT_EQ(headless.clock.Slept(), milliseconds(60 * 32)) << "60 milliseconds a frame";

  ExpectBlankedAt31();
  EXPECT_EQ(headless.display.KeysLeft(), 0u);
  EXPECT_FALSE(KeyWaiting()) << "the key is swallowed";
}

// With one letter the highlight never moves, and blanking clears both dots at columns 31 and 33.
TEST_F(AttractPromptTest, HighlightsTheOnlyLetterOfAOneLetterText) {
  headless.display.PressAt(milliseconds(60 * 4), Key{' ', 0});
  AttractPrompt("k");
  EXPECT_EQ(Highlights("k"), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(CellAt(31, 18), (Cell{' ', 0x07}));
  EXPECT_EQ(CellAt(33, 18), (Cell{' ', 0x07}));
  EXPECT_EQ(CursorColumn(), 31);
}

// When a key is already waiting, no frame is drawn and nothing sleeps, but the area is still
// blanked.
TEST_F(AttractPromptTest, AKeyBeforeTheFirstFrameBlanksAtOnce) {
  headless.display.Press('x');
  AttractPrompt("smack enter key");
  EXPECT_TRUE(recorder.frames.empty()) << "no frame, so nothing was highlighted";
  EXPECT_EQ(headless.clock.Slept(), milliseconds(0));
  ExpectBlankedAt31();
  EXPECT_EQ(headless.display.KeysLeft(), 0u);
}

// For an extended key the scan code stays queued, so the next GetKey returns PageDown.
TEST_F(AttractPromptTest, LeavesTheScanCodeOfAnExtendedKey) {
  headless.display.PressExtended(scan::PageDown);
  AttractPrompt("smack enter key");
  ExpectBlankedAt31();
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), scan::PageDown);
}

// An empty text puts the two dots side by side at columns 31 and 32 and still waits frame by frame
// for the key.
TEST_F(AttractPromptTest, AnEmptyTextShowsTheDotsAndWaits) {
  headless.display.PressAt(milliseconds(60 * 3), Key{'\r', 0});
  AttractPrompt("");
  ASSERT_EQ(recorder.frames.size(), 3u);
  for (const Frame& recorded : recorder.frames) {
    const ScreenBuffer& frame = recorded.Cells;
    EXPECT_EQ(At(frame, 31, 18), (Cell{0xF9, 0x08}));
    EXPECT_EQ(At(frame, 32, 18), (Cell{0xF9, 0x08}));
  }
  EXPECT_EQ(CellAt(31, 18), (Cell{' ', 0x07}));
  EXPECT_EQ(CellAt(32, 18), (Cell{' ', 0x07}));
  EXPECT_EQ(CursorColumn(), 31);
  EXPECT_EQ(headless.display.KeysLeft(), 0u);
}

// "|12" is not drawn, the letters appear as grey on the current blue, 0x17, with the highlight in
// 0x1F, and the blanking leaves 0x17 as the attribute.
TEST_F(AttractPromptTest, RewritesAColouredTextInLightGreyAndBlanksInTheCurrentBackground) {
  Console.TextAttribute = 0x10;  // on blue
  headless.display.PressAt(milliseconds(60), Key{'\r', 0});
  AttractPrompt("|12Go");
  ASSERT_EQ(recorder.frames.size(), 1u);
  EXPECT_EQ(At(recorder.frames[0].Cells, 32, 18), (Cell{'G', 0x17}));
  EXPECT_EQ(At(recorder.frames[0].Cells, 33, 18), (Cell{'O', 0x1F}));
  for (int column = 31; column <= 34; ++column)
    EXPECT_EQ(CellAt(column, 18), (Cell{' ', 0x17})) << "column " << column;
  EXPECT_EQ(Console.TextAttribute, 0x17);
}

// Only A to Z and a to z flip; their ASCII neighbours and the high bytes 0x80 and 0xE1 come back
// unchanged.
TEST(FlipLetterCase, SwapsOnlyTheLettersAToZ) {
  const std::pair<uint8_t, uint8_t> cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'A'},   {'z', 'Z'},
                                               {'@', '@'}, {'[', '['}, {'`', '`'},   {'{', '{'},
                                               {' ', ' '}, {'5', '5'}, {0x80, 0x80}, {0xE1, 0xE1}};
  for (auto [in, out] : cases) EXPECT_EQ(FlipLetterCase(in), out) << int(in);
}

}  // namespace
}  // namespace vz
