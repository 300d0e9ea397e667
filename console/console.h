// The 80 x 25 colour text console every part of the program writes to and reads keys from.
//
// The cells, cursor and colour live here in memory; a Display shows them. Positions are
// (column, row) from 1. Other code may write ScreenCells directly: such writes move no cursor and
// show at the next wait.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/display.h"

namespace vz {

// The 2000 cells, row by row as a ScreenBuffer, scrolled by moving the index of the top row
// instead of copying the other 24 rows: a long listing costs one row per line. Reading them as
// a whole (a ScreenBuffer, iterators, data()) puts the rows back in order first.
class ScreenCellRing {
 public:
  using value_type = Cell;
  using iterator = ScreenBuffer::iterator;
  using const_iterator = ScreenBuffer::const_iterator;

  Cell& operator[](size_t index) { return cells_[Physical(index)]; }
  const Cell& operator[](size_t index) const { return cells_[Physical(index)]; }
  // Column and row from 1; a row's 80 cells are contiguous.
  Cell& At(int column, int row) { return cells_[PhysicalRow(row - 1) * ScreenColumns + (column - 1)]; }

  void fill(const Cell& cell) {
    cells_.fill(cell);
    top_ = 0;
  }
  // Row 1 goes, the others move up one, and row 25 is `blank`.
  void ScrollUp(const Cell& blank) {
    // Four cells a store: a listing scrolls once a line, in colours that change from line to line.
    uint64_t four = 0;
    for (int i = 0; i < 4; ++i) std::memcpy(reinterpret_cast<char*>(&four) + i * sizeof blank, &blank, sizeof blank);
    auto* row = reinterpret_cast<char*>(&cells_[static_cast<size_t>(top_) * ScreenColumns]);
    static_assert(sizeof(Cell) == 2 && ScreenColumns % 4 == 0);
    for (size_t at = 0; at < ScreenColumns * sizeof(Cell); at += sizeof four) std::memcpy(row + at, &four, sizeof four);
    top_ = top_ + 1 < ScreenRows ? top_ + 1 : 0;
  }

  ScreenCellRing& operator=(const ScreenBuffer& cells) {
    cells_ = cells;
    top_ = 0;
    return *this;
  }
  operator const ScreenBuffer&() const { return InOrder(); }
  bool operator==(const ScreenCellRing& other) const { return InOrder() == other.InOrder(); }
  bool operator==(const ScreenBuffer& other) const { return InOrder() == other; }

  static constexpr size_t size() { return CellCount; }
  Cell* data() { return InOrder().data(); }
  iterator begin() { return InOrder().begin(); }
  iterator end() { return InOrder().end(); }
  const_iterator begin() const { return InOrder().begin(); }
  const_iterator end() const { return InOrder().end(); }

 private:
  size_t PhysicalRow(int fromTop) const {
    const int row = top_ + fromTop;
    return static_cast<size_t>(row < ScreenRows ? row : row - ScreenRows);
  }
  size_t Physical(size_t index) const {
    return PhysicalRow(static_cast<int>(index / ScreenColumns)) * ScreenColumns + index % ScreenColumns;
  }
  ScreenBuffer& InOrder() const {
    if (top_ != 0) {
      std::rotate(cells_.begin(), cells_.begin() + top_ * ScreenColumns, cells_.end());
      top_ = 0;
    }
    return cells_;
  }

  mutable ScreenBuffer cells_{};
  mutable int top_ = 0;  // the stored row that shows as row 1
};

// Draws what a writer holds back (console/scrolling_listing.h); see ConsoleState::Waiting.
using WaitingDrawer = void (*)();

struct ConsoleState {
  ScreenCellRing ScreenCells{};
  uint8_t TextAttribute = 0x07;
  int Column = 1;
  int Row = 1;
  bool CursorVisible = true;
  int PendingScanCode = -1;    // the second half of an extended key, -1 when none
  Display* Screen = nullptr;
  // Set while written lines wait to be drawn: every console operation calls it first, so that
  // everything is drawn in the order it was written.
  WaitingDrawer Waiting = nullptr;
};
extern ConsoleState Console;

// Set by the keyboard (Ctrl-C) or SIGINT; acted on at the next write or key read.
extern volatile int BreakRequested;

// Makes the console ready on a display: blank cells in light grey on black, cursor at (1, 1).
void StartConsole(Display& display);

inline void DrawWaiting() {
  if (Console.Waiting != nullptr) Console.Waiting();
}

inline Cell& CellAt(int column, int row) {
  DrawWaiting();
  return Console.ScreenCells.At(column, row);
}

void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void ClearScreen();
void ClearToLineEnd();
void SetForeground(int colour);
void SetBackground(int colour);
void WriteChar(uint8_t ch);
void WriteText(std::string_view text);
void WriteLineEnd();
// For drawing what was written earlier: WriteText and WriteLineEnd without acting on a Ctrl-C or
// an I/O error, and without drawing what waits.
void PutText(std::string_view text);
void PutLineEnd();
// The text attribute after SetForeground or SetBackground.
inline uint8_t WithForeground(uint8_t attribute, int colour) {
  attribute &= 0x70;
  attribute |= static_cast<uint8_t>(colour & 0x0F);
  if ((colour & 0xF0) != 0) attribute |= 0x80;  // 16 and above blink
  return attribute;
}
inline uint8_t WithBackground(uint8_t attribute, int colour) {
  return static_cast<uint8_t>((attribute & 0x8F) | ((colour & 7) << 4));
}
int GetKey();
bool KeyWaiting();
void PauseMilliseconds(int milliseconds);

// Shows the console now; the waits call it, and so does the end of the program.
void PresentScreen();

}  // namespace vz
