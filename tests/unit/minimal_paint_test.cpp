#include "tests/support/minimal_paint.h"

#include <gtest/gtest.h>

#include <string>

namespace vz::test {
namespace {

PaintScreen Filled(int attribute) {
  PaintScreen screen;
  screen.fill(PaintCell{U' ', attribute});
  return screen;
}

PaintCell& At(PaintScreen& screen, int column, int row) { return screen[(row - 1) * ScreenColumns + column - 1]; }

TEST(MinimalPaint, FromAClearCountsTheSequencesAPainterNeeds) {
  struct Case {
    const char* name;
    PaintScreen screen;
    CursorPosition cursor;
    size_t bytes;
  };
  PaintScreen hi = Filled(0x17);
  At(hi, 1, 1) = {U'H', 0x1E};
  At(hi, 2, 1) = {U'i', 0x1E};
  PaintScreen boxed = Filled(0x07);
  At(boxed, 10, 5) = {U'\u2554', 0x0F};  // ╔: three bytes of UTF-8
  At(boxed, 12, 5) = {U'x', 0x0F};       // one blank between: written, not jumped
  At(boxed, 1, 6) = {U'y', 0x0F};        // the next row: CR LF
  PaintScreen blinking = Filled(0x40);
  At(blinking, 80, 25) = {U'!', 0xC4};
  const Case cases[] = {
      {"blank", Filled(0x07), {}, 10 + 4},                                     // ESC[0;37;40m ESC[2J
      {"hi on blue", hi, {1, 1}, 10 + 4 + 3 + 2 + 3},                          // ESC[H Hi ESC[G
      {"box corner", boxed, {}, 10 + 4 + 7 + 3 + 1 + 1 + 2 + 1},               // ESC[5;10H ╔ ' ' x CR LF y
      {"blinking red on red", blinking, {}, 12 + 4 + 8 + 1},                   // ESC[0;31;41;5m ESC[25;80H !
  };
  for (const Case& c : cases) EXPECT_EQ(MinimalPaintFromClear(c.screen, c.cursor), c.bytes) << c.name;
}

TEST(MinimalPaint, OverAScreenPaintsTheChangesOrClearsWhicheverIsFewer) {
  PaintScreen before = Filled(0x07);
  PaintScreen after = before;
  At(after, 40, 12) = {U'A', 0x07};
  EXPECT_EQ(MinimalPaintOver(before, after, {1, 1}, {1, 1}), 8u + 1 + 3);  // ESC[12;40H A ESC[H
  EXPECT_EQ(MinimalPaintOver(before, before, {1, 1}, {1, 1}), 0u);

  // A row's blank tail: one EL instead of 70 blanks.
  PaintScreen full = Filled(0x07);
  for (int column = 1; column <= 80; ++column) At(full, column, 3) = {U'#', 0x07};
  PaintScreen cut = full;
  for (int column = 11; column <= 80; ++column) At(cut, column, 3) = {U' ', 0x07};
  EXPECT_EQ(MinimalPaintOver(full, cut, {11, 3}, {11, 3}), 3u);  // ESC[K

  // Every row gone: a clear beats erasing each (over a screen, the colour in force is taken to
  // be the one the painter needs first).
  PaintScreen text;
  text.fill(PaintCell{U'#', 0x07});
  EXPECT_EQ(MinimalPaintOver(text, Filled(0x07), {1, 1}), 4u);  // ESC[2J
}

}  // namespace
}  // namespace vz::test
