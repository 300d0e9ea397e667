// What the console needs from the thing that shows it: a terminal, or memory in tests.
#pragma once

#include <array>
#include <cstdint>

#include "console/keys.h"

namespace vz {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int CellCount = ScreenColumns * ScreenRows;

struct Cell {
  uint8_t Character = ' ';
  uint8_t Attribute = 0x07;  // foreground bits 0-3, background bits 4-6, blink bit 7
  bool operator==(const Cell&) const = default;
};
using ScreenBuffer = std::array<Cell, CellCount>;

struct ConsoleState;

class Display {
 public:
  virtual ~Display() = default;
  // Brings what is shown up to date with the console; called whenever the program is about to
  // wait (a key read, a pause, a wait, the end).
  virtual void Present(const ConsoleState& console) = 0;
  // Waits for the next key (the console has presented itself first).
  virtual Key ReadKey() = 0;
  // True when a key can be read without waiting; never waits.
  virtual bool KeyAvailable() = 0;
  virtual void Bell() = 0;
  // The user's own screen is put aside and comes back (the terminal's alternate screen).
  virtual void SaveUserScreen(const ConsoleState& console) = 0;
  virtual void RestoreUserScreen(const ConsoleState& console) = 0;
};

}  // namespace vz
