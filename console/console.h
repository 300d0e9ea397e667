// The 80 x 25 colour text console every part of the program writes to and reads keys from.
//
// The cells, cursor and colour live here in memory; a Display shows them. Positions are
// (column, row) from 1. Other code may write ScreenCells directly: such writes move no cursor and
// show at the next wait.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/display.h"

namespace vz {

struct ConsoleState {
  ScreenBuffer ScreenCells{};
  uint8_t TextAttribute = 0x07;
  int Column = 1;
  int Row = 1;
  bool CursorVisible = true;
  int PendingScanCode = -1;    // the second half of an extended key, -1 when none
  Display* Screen = nullptr;
};
extern ConsoleState Console;

// Set by the keyboard (Ctrl-C) or SIGINT; acted on at the next write or key read.
extern volatile int BreakRequested;

// Makes the console ready on a display: blank cells in light grey on black, cursor at (1, 1).
void StartConsole(Display& display);

inline Cell& CellAt(int column, int row) {
  return Console.ScreenCells[(row - 1) * ScreenColumns + (column - 1)];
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
int GetKey();
bool KeyWaiting();
void PauseMilliseconds(int milliseconds);

// Shows the console now; the waits call it, and so does the end of the program.
void PresentScreen();

}  // namespace vz
