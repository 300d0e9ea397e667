// The ANSI escape sequences that coded texts may hold: cursor moves, saving and restoring the
// cursor, clearing to the line end, and colours, with the program's own rules for each.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vz {

struct CursorPosition {
  int Column = 0;
  int Row = 0;
};

// Lasts the whole run. The coded writer clears Bold and Blink at the start of every text.
struct AnsiState {
  bool Bold = false;
  bool Blink = false;
  int LastAnsiForeground = 0;   // the ANSI number (0-7) of the last foreground set
  CursorPosition SavedCursor;   // (0, 0) until the first "s": restoring it then moves nothing
};
extern AnsiState Ansi;

// PC text colours for the ANSI colour numbers 0-7 (ANSI counts red-green-blue, the PC the
// other way round).
inline constexpr std::array<uint8_t, 8> AnsiColourMap = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr std::array<uint8_t, 8> AnsiBrightColourMap = {8, 12, 10, 14, 9, 13, 11, 15};

// Carries out one sequence: the characters after the escape character, from the "[" to the
// character that ended it. Anything it does not understand is written out, then a line end.
void InterpretSequence(std::string_view sequence);

// Back to the state of a fresh run (for tests).
void ResetAnsiState();

}  // namespace vz
