#include "console/console.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <chrono>
#include <cstring>
#include <type_traits>

#include "base/word_scan.h"
#include "sys/clock.h"
#include "sys/runtime.h"

namespace vz {

ConsoleState Console;
volatile int BreakRequested = 0;

namespace {

// Console writes and key reads are automatic operations: Ctrl-Break ends the program there,
// after "^C" and a line end, and so does an I/O error left pending by a tested operation.
void BeforeConsoleIo() {
  DrawWaiting();
  if (BreakRequested != 0) {
    BreakRequested = 0;
    WriteText("^C");
    WriteLineEnd();
    Halt(BreakExitCode);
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
inline bool IsCursorControl(uint8_t ch) {
  return ch < 14 && ((1u << ch) & (1u << 7 | 1u << 8 | 1u << 10 | 1u << 13)) != 0;
}

static_assert(std::is_trivially_copyable_v<Cell>);

// Four bytes' cells in one word, where a cell's character is its low byte.
inline void PutFourCells(Cell* cell, uint64_t bytes, uint64_t attributes) {
  bytes = (bytes | bytes << 16) & 0x0000FFFF0000FFFFu;
  bytes = (bytes | bytes << 8) & 0x00FF00FF00FF00FFu;
  bytes |= attributes;
  std::memcpy(static_cast<void*>(cell), &bytes, sizeof bytes);
}

inline void PutEightCells(Cell* cell, uint64_t bytes, uint8_t attribute) {
  const uint64_t attributes = 0x0001000100010001u * attribute << 8;
  PutFourCells(cell, bytes & 0xFFFFFFFFu, attributes);
  PutFourCells(cell + 4, bytes >> 32, attributes);
}

// Puts the first of `count` bytes into the cells from `cell` on, up to one the console acts on;
// returns how many it put. A word without a byte below 14 holds none of those.
size_t PutPlainRun(Cell* cell, const uint8_t* text, size_t count, uint8_t attribute) {
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little && sizeof(Cell) == 2) {
    if (count >= 8) {
      for (; count - at >= 8; at += 8) {
        const uint64_t word = word_scan::LoadWord(text + at);
        if (word_scan::HasByteBelow(word, 14)) break;
        PutEightCells(cell + at, word, attribute);
      }
      // The last few bytes as the last eight, some of them put again.
      if (at < count && count - at < 8) {
        const uint64_t word = word_scan::LoadWord(text + count - 8);
        if (!word_scan::HasByteBelow(word, 14)) {
          PutEightCells(cell + count - 8, word, attribute);
          return count;
        }
      }
    }
  }
  for (; at < count && !IsCursorControl(text[at]); ++at) cell[at] = Cell{text[at], attribute};
  return at;
}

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
      Console.ScreenCells.At(Console.Column, Console.Row) = Cell{ch, Console.TextAttribute};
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
  DrawWaiting();
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Console.Column = column;
  Console.Row = row;
}

int CursorColumn() {
  DrawWaiting();
  return Console.Column;
}

int CursorRow() {
  DrawWaiting();
  return Console.Row;
}

void ClearScreen() {
  DrawWaiting();
  Console.ScreenCells.fill(Cell{' ', Console.TextAttribute});
  Console.Column = 1;
  Console.Row = 1;
}

void ClearToLineEnd() {
  DrawWaiting();
  for (int column = Console.Column; column <= ScreenColumns; ++column)
    CellAt(column, Console.Row) = Cell{' ', Console.TextAttribute};
}

void SetForeground(int colour) {
  DrawWaiting();
  Console.TextAttribute = WithForeground(Console.TextAttribute, colour);
}

void SetBackground(int colour) {
  DrawWaiting();
  Console.TextAttribute = WithBackground(Console.TextAttribute, colour);
}

void WriteChar(uint8_t ch) {
  BeforeConsoleIo();
  PutChar(ch);
}

void WriteText(std::string_view text) {
  BeforeConsoleIo();
  PutText(text);
}

void PutText(std::string_view text) {
  const auto* next = reinterpret_cast<const uint8_t*>(text.data());
  const auto* const end = next + text.size();
  while (next < end) {
    // Plain bytes that stay on the cursor's row go straight into the cells.
    const size_t room = std::min<size_t>(static_cast<size_t>(end - next), ScreenColumns - Console.Column + 1);
    const size_t run = PutPlainRun(&Console.ScreenCells.At(Console.Column, Console.Row), next, room, Console.TextAttribute);
    if (run > 0) {
      next += run;
      Console.Column += static_cast<int>(run);
      if (Console.Column > ScreenColumns) {
        Console.Column = 1;
        LineFeed();
      }
    }
    if (run < room) PutChar(*next++);
  }
}

void WriteLineEnd() {
  BeforeConsoleIo();
  PutLineEnd();
}

void PutLineEnd() {
  PutChar(13);
  PutChar(10);
}

void PresentScreen() {
  DrawWaiting();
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
