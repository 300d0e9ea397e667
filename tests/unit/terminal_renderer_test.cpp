/*
 * Checks the renderer that turns a screen buffer of character and attribute cells into terminal
 * output. Its first frame clears the terminal and paints every cell, while later frames send only
 * the cells that differ from the last frame, with the shortest cursor moves, attribute changes and
 * cursor visibility changes; Invalidate makes the next frame a full one again. RendererTest keeps
 * one renderer across frames and renders a first frame in its constructor, so each test starts
 * from a terminal already showing blank grey-on-black cells. The attribute and row-writing helpers
 * and the feature table chosen by TERM name are checked on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/posix/terminal_renderer.h"

namespace vz {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  // The constructor's frame output is thrown away; it only brings the renderer's record of the
  // terminal in line with cells.
  RendererTest() {
    cells.fill(Cell{' ', 0x07});
    Frame();  // the first frame: everything
  }

  // Cursor position and visibility come from the fixture fields, so a test sets them before
  // calling Frame.
  std::string Frame() {
    std::string out;
    renderer.Render(cells, column, row, visible, out);
    return out;
  }
  // One-based column and row to an index: At(80, 3) is cells[2 * ScreenColumns + 79].
  Cell& At(int c, int r) { return cells[(r - 1) * ScreenColumns + (c - 1)]; }

  TerminalRenderer renderer;
  ScreenBuffer cells{};
  int column = 1, row = 1;
  bool visible = true;
};

TEST_F(RendererTest, FirstFrameClearsAndPaintsEverything) {
  TerminalRenderer fresh;
  std::string out;
  fresh.Render(cells, 1, 1, true, out);
  std::string expected = "\x1b[0m\x1b[2J\x1b[H\x1b[0;37;40m";
  // Rows are separated by CR LF with none after the last, so painting the last row does not scroll
  // the terminal; the frame ends by homing the cursor, showing it and setting its shape with
  // DECSCUSR 3.
  for (int r = 1; r <= ScreenRows; ++r) expected += std::string(80, ' ') + (r < ScreenRows ? "\r\n" : "");
  expected += "\x1b[H\x1b[?25h\x1b[3 q";
  EXPECT_EQ(out, expected);
}

TEST_F(RendererTest, NothingChangedWritesNothing) { EXPECT_EQ(Frame(), ""); }

// Cursor at 1,1 on row 1, so moving along the row to column 5 needs only CHA, and after 'A' the
// cursor stands at column 6, so CHA with no number brings it back to column 1.
TEST_F(RendererTest, SmallChangesWriteOnlyTheDifference) {
  At(5, 1) = Cell{'A', 0x07};
  EXPECT_EQ(Frame(), "\x1b[5GA\x1b[G");  // along the row: CHA, then the cursor back home

  At(10, 3) = Cell{'B', 0x1E};  // yellow on blue
  At(11, 3) = Cell{'C', 0x1E};
  column = 12, row = 3;
  // Row 3 needs a full move; only foreground and background change, and writing "BC" from column
  // 10 leaves the cursor at 12,3, where it is wanted, so no move follows.
  EXPECT_EQ(Frame(), "\x1b[3;10H\x1b[93;44mBC");  // the cursor already stands after them

  At(80, 3) = Cell{'D', 0x1E};
  At(2, 3) = Cell{'E', 0x9E};  // the same colours, blinking
  // 0x9E differs from 0x1E only in the blink bit, so only blink on (5) and off (25) are sent; the
  // cursor then returns to column 12.
  EXPECT_EQ(Frame(), "\x1b[2G\x1b[5mE\x1b[80G\x1b[25mD\x1b[12G");

  At(1, 4) = Cell{'F', 0x1E};
  column = 2, row = 4;
  // From 12,3 a CR LF reaches 1,4, and the colours in force already match 0x1E.
  EXPECT_EQ(Frame(), "\r\nF");
}

TEST_F(RendererTest, ColoursFollowTheAnsiOrder) {
  // PC 0-15 in order: black blue green cyan red magenta brown grey, then the bright ones.
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour) {
    std::string out;
    // Foreground in the low nibble and background in bits 4 to 6; from -1 the full "0;fg;bg" form
    // is written. For colour 9: foreground 94, background 40 + 34 - 30 = 44.
    AppendAttributeChange(-1, static_cast<uint8_t>(colour | ((colour & 7) << 4)), out);
    EXPECT_EQ(out, "\x1b[0;" + std::to_string(foreground[colour]) + ";" +
                       std::to_string(40 + foreground[colour & 7] - 30) + "m")
        << colour;
  }
  std::string out;
  AppendAttributeChange(0x07, 0x07, out);
  EXPECT_EQ(out, "");
  // 0xC7 keeps foreground 7 but adds background 4 and the blink bit 0x80, so only those two parts
  // are sent.
  AppendAttributeChange(0x07, 0xC7, out);  // background red and blinking
  EXPECT_EQ(out, "\x1b[41;5m");
}

TEST_F(RendererTest, GlyphsAreSentNeverControls) {
  cells.fill(Cell{'x', 0x07});  // every glyph below replaces a visible one
  Frame();
  // Byte b goes to column b % 80 + 1 of row b / 80 + 1: bytes 0 to 255 fill rows 1 to 3 and
  // columns 1 to 16 of row 4.
  for (int byte = 0; byte < 256; ++byte) At(byte % 80 + 1, byte / 80 + 1) = Cell{static_cast<uint8_t>(byte), 0x07};
  const std::string out = Frame();
  for (char c : out) {
    auto byte = static_cast<uint8_t>(c);
    // Bytes below 0x20 and 0x7F are sent as printable symbols, so the only control bytes in the
    // output are the escape and line-end bytes the renderer writes itself.
    EXPECT_TRUE(byte >= 0x20 || byte == 0x1B || byte == '\r' || byte == '\n') << int(byte);
    EXPECT_NE(byte, 0x7F);
  }
  EXPECT_TRUE(out.starts_with(" \xe2\x98\xba\xe2\x98\xbb"));            // 0 1 2: blank ☺ ☻
  EXPECT_NE(out.find("\xe2\x96\xa0 \x1b[H"), std::string::npos) << out;  // 254 255: ■ blank
}

// Hiding writes only ?25l; showing again writes only ?25h, since the shape was sent once; a move
// writes only CUP. The "linux" renderer shows the cursor without any shape sequence.
TEST_F(RendererTest, CursorShowsAsAnUnderlineOnlyWhenAsked) {
  visible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
  visible = true;
  EXPECT_EQ(Frame(), "\x1b[?25h");  // the shape was sent with the first frame
  column = 40, row = 20;
  EXPECT_EQ(Frame(), "\x1b[20;40H");

  TerminalRenderer linuxConsole(FeaturesForTerm("linux"));
  std::string out;
  linuxConsole.Render(cells, 1, 1, true, out);
  EXPECT_EQ(out.find(" q"), std::string::npos);  // no DECSCUSR on the Linux console
  EXPECT_TRUE(out.ends_with("\x1b[?25h"));
}

TEST_F(RendererTest, InvalidateRepaintsEverything) {
  renderer.Invalidate();
  const std::string out = Frame();
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[H"));
  // A full repaint writes at least one byte for each cell of an 80 x 25 screen.
  EXPECT_GE(out.size(), size_t{2000});
}

TEST(ScreenRows, PlainRowsAreTrimmed) {
  ScreenBuffer cells;
  cells.fill(Cell{' ', 0x4F});
  cells[0] = Cell{'l', 0x4F};
  cells[1] = Cell{0x01, 0x4F};
  std::string out;
  // Rows 1 and 2 without colour: trailing blanks dropped, byte 1 sent as its symbol and each row
  // ended by CR LF. A last argument of 0 gives nothing.
  AppendPlainRows(cells, 1, 2, out);
  EXPECT_EQ(out, "l\xe2\x98\xba\r\n\r\n");
  out.clear();
  AppendPlainRows(cells, 1, 0, out);
  EXPECT_EQ(out, "");
}

TEST(ScreenRows, ColouredRowsEndAtTheLastVisibleOne) {
  ScreenBuffer cells;
  cells.fill(Cell{' ', 0x07});
  cells[0] = Cell{'H', 0x0E};
  cells[1] = Cell{'i', 0x0E};
  cells[2 * 80 + 1] = Cell{' ', 0x10};  // row 3: a blue blank shows
  // A grey-on-black blank cannot be told from empty terminal, but a blank on blue can, so row 3 is
  // the last visible row.
  EXPECT_EQ(LastVisibleRow(cells), 3);
  std::string out;
  AppendColouredRows(cells, out);
  // Row 1 is yellow "Hi" (0x0E: 93 on 40) followed by a reset, and row 2 is empty. Row 3 is a grey
  // blank, then a change to 30;44 for 0x10 (black on blue), then a reset. Output stops after row
  // 3.
  EXPECT_EQ(out, "\x1b[0;93;40mHi\x1b[0m\r\n\r\n\x1b[0;37;40m \x1b[30;44m \x1b[0m\r\n");
}

// A blue screen with "Hi" in yellow at its top left.
ScreenBuffer BlueScreen() {
  ScreenBuffer cells;
  cells.fill(Cell{' ', 0x17});
  cells[0] = Cell{'H', 0x1E};
  cells[1] = Cell{'i', 0x1E};
  return cells;
}

// Features that allow the terminal's erase commands to fill cells with the current background
// colour.
TerminalFeatures ErasingWithBackground() {
  TerminalFeatures features;
  features.BackgroundColourErase = true;
  return features;
}

TEST(ErasingRenderer, FirstFrameClearsToTheCommonestBackground) {
  TerminalRenderer renderer(ErasingWithBackground());
  std::string out;
  renderer.Render(BlueScreen(), 1, 1, true, out);
  // Erasing in blue, the commonest background, makes every blank 0x17 cell, so after setting
  // "Hi"'s 93 on 44 and clearing only "Hi" is written; the cursor then goes back to column 1.
  EXPECT_EQ(out, "\x1b[0;93;44m\x1b[2J\x1b[HHi\x1b[G\x1b[?25h\x1b[3 q");
}

TEST(ErasingRenderer, BlankRowTailsAreErasedAndBlankScreensCleared) {
  TerminalRenderer renderer(ErasingWithBackground());
  ScreenBuffer cells = BlueScreen();
  std::string out;
  renderer.Render(cells, 1, 1, false, out);
  for (int c = 0; c < 80; ++c) cells[4 * 80 + c] = Cell{'x', 0x1E};
  out.clear();
  renderer.Render(cells, 1, 1, false, out);
  for (int c = 40; c < 80; ++c) cells[4 * 80 + c] = Cell{' ', 0x17};
  out.clear();
  renderer.Render(cells, 1, 1, false, out);
  // Row 5 was all 'x' in 0x1E; when columns 41 to 80 become blue blanks, the 44 background still
  // in force lets one erase to the end of the line replace them.
  EXPECT_EQ(out, "\x1b[5;41H\x1b[K\x1b[H");  // a blank needs only its background

  cells.fill(Cell{' ', 0x07});
  out.clear();
  renderer.Render(cells, 1, 1, false, out);
  // A screen of nothing but grey-on-black blanks is made by setting background 40 and clearing
  // once.
  EXPECT_EQ(out, "\x1b[40m\x1b[2J");
}

TEST(ErasingRenderer, LeavesTheTerminalsOwnWayWhereItMayNotErase) {
  // Without background-colour erase every cell is painted, as before.
  TerminalRenderer plain;
  std::string out;
  plain.Render(BlueScreen(), 1, 1, true, out);
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[H\x1b[0;93;44mHi  ")) << out;
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos);

  // On a larger terminal an erase would colour the cells around the screen too.
  TerminalRenderer larger(ErasingWithBackground());
  // A 100 x 30 terminal is bigger than the screen, so the renderer falls back to painting every
  // cell, exactly as without the feature.
  larger.SetTerminalSize(100, 30);
  std::string largerOut;
  larger.Render(BlueScreen(), 1, 1, true, largerOut);
  EXPECT_EQ(largerOut, out);
}

TEST(TerminalFeatures, BackgroundColourEraseWhereTerminfoHasBce) {
  const std::pair<const char*, bool> terms[] = {
      {"xterm", true},          {"xterm-256color", true}, {"rxvt-unicode-256color", true}, {"linux", true},
      {"screen-256color-bce", true}, {"xterm-color", false},   {"screen", false},
      {"screen-256color", false}, {"tmux-256color", false}, {"vt220", false},
      {"dumb", false},          {"", false},               {nullptr, false}};
  // An empty name and a null one both give no background-colour erase.
  for (auto [term, erases] : terms)
    EXPECT_EQ(FeaturesForTerm(term).BackgroundColourErase, erases) << (term != nullptr ? term : "(none)");
}

TEST(TerminalFeatures, LinuxConsoleHasNoAlternateScreen) {
  EXPECT_FALSE(FeaturesForTerm("linux").AlternateScreen);
  EXPECT_FALSE(FeaturesForTerm("linux-16color").AlternateScreen);
  EXPECT_TRUE(FeaturesForTerm("xterm-256color").AlternateScreen);
  EXPECT_TRUE(FeaturesForTerm(nullptr).AlternateScreen);
}

}  // namespace
}  // namespace vz
