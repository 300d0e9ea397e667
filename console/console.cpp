#include "console/console.h"

#include <algorithm>
#include <cstddef>
#include <chrono>

#include "sys/clock.h"
#include "sys/runtime.h"

namespace vz {

ConsoleState Console;
volatile int BreakRequested = 0;

namespace {

// Console writes and key reads are automatic operations: Ctrl-Break ends the program there,
// after "^C" and a line end, and so does an I/O error left pending by a tested operation.
void BeforeConsoleIo() {
  if (BreakRequested != 0) {
    BreakRequested = 0;
    WriteText("^C");
    WriteLineEnd();
    Halt(255);
  }
  if (Runtime.PendingError != 0) CheckIo();
}

void ScrollUp() { Console.ScreenCells.ScrollUp(Cell{' ', Console.TextAttribute}); }

void LineFeed() {
  if (Console.Row < ScreenRows) {
    ++Console.Row;
  } else {
    ScrollUp();
  }
}

// The bytes the console acts on instead of showing them.
inline bool IsCursorControl(uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

inline void PutChar(uint8_t ch) {
  switch (ch) {
    case 7:
      if (Console.Screen != nullptr) Console.Screen->Bell();
      return;
    case 8:
      if (Console.Column > 1) --Console.Column;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      Console.Column = 1;
      return;
    default:
      CellAt(Console.Column, Console.Row) = Cell{ch, Console.TextAttribute};
      if (++Console.Column > ScreenColumns) {
        Console.Column = 1;
        LineFeed();
      }
  }
}

}  // namespace

void StartConsole(Display& display) {
  Console = ConsoleState{};
  Console.ScreenCells.fill(Cell{' ', 0x07});
  Console.Screen = &display;
  BreakRequested = 0;
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Console.Column = column;
  Console.Row = row;
}

int CursorColumn() { return Console.Column; }
int CursorRow() { return Console.Row; }

void ClearScreen() {
  Console.ScreenCells.fill(Cell{' ', Console.TextAttribute});
  Console.Column = 1;
  Console.Row = 1;
}

void ClearToLineEnd() {
  for (int column = Console.Column; column <= ScreenColumns; ++column)
    CellAt(column, Console.Row) = Cell{' ', Console.TextAttribute};
}

void SetForeground(int colour) {
  uint8_t attribute = Console.TextAttribute & 0x70;
  attribute |= static_cast<uint8_t>(colour & 0x0F);
  if ((colour & 0xF0) != 0) attribute |= 0x80;  // 16 and above blink
  Console.TextAttribute = attribute;
}

void SetBackground(int colour) {
  Console.TextAttribute = static_cast<uint8_t>((Console.TextAttribute & 0x8F) | ((colour & 7) << 4));
}

void WriteChar(uint8_t ch) {
  BeforeConsoleIo();
  PutChar(ch);
}

void WriteText(std::string_view text) {
  BeforeConsoleIo();
  const auto* next = reinterpret_cast<const uint8_t*>(text.data());
  const auto* const end = next + text.size();
  while (next < end) {
    // Plain bytes that stay on the cursor's row go straight into the cells.
    Cell* cell = &CellAt(Console.Column, Console.Row);
    const auto* const rowEnd = next + std::min<ptrdiff_t>(end - next, ScreenColumns - Console.Column + 1);
    const auto* const runStart = next;
    const uint8_t attribute = Console.TextAttribute;
    while (next < rowEnd && !IsCursorControl(*next)) *cell++ = Cell{*next++, attribute};
    if (next > runStart) {
      Console.Column += static_cast<int>(next - runStart);
      if (Console.Column > ScreenColumns) {
        Console.Column = 1;
        LineFeed();
      }
    }
    if (next < end && IsCursorControl(*next)) PutChar(*next++);
  }
}

void WriteLineEnd() {
  BeforeConsoleIo();
  PutChar(13);
  PutChar(10);
}

void PresentScreen() {
  if (Console.Screen != nullptr) Console.Screen->Present(Console);
}

int GetKey() {
  BeforeConsoleIo();
  if (Console.PendingScanCode >= 0) {
    int scan = Console.PendingScanCode;
    Console.PendingScanCode = -1;
    return scan;
  }
  // Shown only when the read is going to wait: a key typed ahead costs no frame of its own.
  if (!Console.Screen->KeyAvailable()) PresentScreen();
  Key key = Console.Screen->ReadKey();
  BeforeConsoleIo();
  if (key.Code == 0) Console.PendingScanCode = key.Scan;
  return key.Code;
}

bool KeyWaiting() {
  if (Console.PendingScanCode >= 0) return true;
  return Console.Screen != nullptr && Console.Screen->KeyAvailable();
}

// The clock shows the screen before it sleeps, as for every other wait.
void PauseMilliseconds(int milliseconds) {
  Clock& clock = TheClock();
  clock.SleepUntil(clock.SteadyNow() + std::chrono::milliseconds(std::max(milliseconds, 0)));
}

}  // namespace vz
