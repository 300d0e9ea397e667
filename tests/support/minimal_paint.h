// How few bytes a painter needs to bring a terminal (one that erases with the current
// background) from one screen to another: the yardstick the renderer's output is held against.
//
// Worked out on its own from the cells, not by the renderer's code: a blank shows only its
// background; the painter moves the cursor over runs it need not touch (CHA on the row, CR LF
// to the next row, CUP otherwise) or writes them again where that is shorter, sends only the SGR
// parameters that change, and may clear the screen to any background first (ED 2) or erase a
// row's blank tail (EL).
#pragma once

#include <array>
#include <cstddef>

#include "console/display.h"

namespace vz::test {

struct PaintCell {
  char32_t Glyph = U' ';
  int Attribute = 0x07;  // PC attribute: foreground, background, blink
};
using PaintScreen = std::array<PaintCell, CellCount>;

// The cells as the terminal shows them (0 and 255 are blanks).
PaintScreen PaintScreenOf(const ScreenBuffer& cells);

// A cursor position (column, row from 1); 0 where it is unknown, or not asked for.
struct CursorPosition {
  int Column = 0;
  int Row = 0;
};

// Every cell painted from a screen in an unknown state, cleared first; then the cursor put
// at `cursorAfter`.
size_t MinimalPaintFromClear(const PaintScreen& screen, CursorPosition cursorAfter = {});
// From `before` (the colour in force unknown, the cursor at `cursorBefore`): the cells that
// changed, or a clear and all; then the cursor put at `cursorAfter`.
size_t MinimalPaintOver(const PaintScreen& before, const PaintScreen& after, CursorPosition cursorBefore = {},
                        CursorPosition cursorAfter = {});

}  // namespace vz::test
