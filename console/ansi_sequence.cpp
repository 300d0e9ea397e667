#include "console/ansi_sequence.h"

#include "console/console.h"

namespace vz {

AnsiState Ansi;

namespace {

// What the parameters of one "m" or "J" sequence did; decides the colour fix-ups at its end.
struct RenditionSeen {
  bool SawReset = false;
  bool SawAttribute = false;  // 0, 2, 5, 30-37 or 40-47 (not 1)
  bool SawForeground = false;
  bool SawBackground = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number is one digit or two: a third digit starts the next number. `at` must hold a digit;
// it is left after the number.
int ReadNumber(std::string_view text, size_t& at) {
  int value = text[at++] - '0';
  if (at < text.size() && IsDigit(text[at])) value = value * 10 + (text[at++] - '0');
  return value;
}

// The count of a cursor move: the number at the second character, 1 when there is none.
int MoveCount(std::string_view sequence) {
  size_t at = 1;
  if (at < sequence.size() && IsDigit(sequence[at])) return ReadNumber(sequence, at);
  return 1;
}

void SetAnsiForeground(int colour, bool blinking) {
  SetForeground(blinking ? colour + 16 : colour);
}

void ApplyGraphicRendition(int value, RenditionSeen& seen) {
  if (value == 0) {
    Ansi.Bold = Ansi.Blink = false;
    seen.SawReset = seen.SawAttribute = true;
  } else if (value == 1) {
    Ansi.Bold = true;
  } else if (value == 2) {
    ClearScreen();
    seen.SawAttribute = true;
  } else if (value == 5) {
    Ansi.Blink = true;
    seen.SawAttribute = true;
  } else if (value >= 30 && value <= 37) {
    seen.SawAttribute = seen.SawForeground = true;
    Ansi.LastAnsiForeground = value - 30;
    const auto& map = Ansi.Bold ? AnsiBrightColourMap : AnsiColourMap;
    SetAnsiForeground(map[value - 30], Ansi.Blink);
  } else if (value >= 40 && value <= 47) {
    seen.SawAttribute = true;
    SetBackground(AnsiColourMap[value - 40]);
    seen.SawBackground = true;
  }
}

// "m" and "J": every number is a parameter, then the end rules in their order. The rules
// overlap on purpose (a later one may undo an earlier one); their order is the behaviour.
void GraphicRendition(std::string_view sequence) {
  RenditionSeen seen;
  for (size_t at = 1; at < sequence.size();) {
    if (IsDigit(sequence[at])) {
      ApplyGraphicRendition(ReadNumber(sequence, at), seen);
    } else {
      ++at;
    }
  }
  const bool foreground = seen.SawForeground;
  const bool background = seen.SawBackground;
  if (seen.SawReset) {
    if (!foreground && !background) {
      SetForeground(7);
      SetBackground(0);
      Ansi.LastAnsiForeground = 7;
    }
    if (background && !foreground) {
      SetForeground(7);
      Ansi.LastAnsiForeground = 7;
    }
    const int last = Ansi.LastAnsiForeground;
    if (Ansi.Bold && !foreground) SetAnsiForeground(AnsiBrightColourMap[last], false);
    if (Ansi.Blink && !foreground) SetAnsiForeground(AnsiColourMap[last], true);
    if (Ansi.Blink && Ansi.Bold && !foreground) SetAnsiForeground(AnsiBrightColourMap[last], true);
    if (foreground && !background) SetBackground(0);
  }
  const int last = Ansi.LastAnsiForeground;
  if (!seen.SawAttribute) SetAnsiForeground(AnsiBrightColourMap[last], false);
  if (Ansi.Bold && !foreground) SetAnsiForeground(AnsiBrightColourMap[last], false);
}

// "H" and "f": row;column, each 1 when missing. The console ignores a position off the screen.
void PositionCursor(std::string_view sequence) {
  size_t at = 1;
  int row = 1;
  if (at < sequence.size() && IsDigit(sequence[at])) row = ReadNumber(sequence, at);
  ++at;  // the separator, or the one character that held no row
  int column = 1;
  if (at + 1 < sequence.size() && IsDigit(sequence[at])) column = ReadNumber(sequence, at);
  MoveCursor(column, row);
}

}  // namespace

void InterpretSequence(std::string_view sequence) {
  const char last = sequence.empty() ? '\0' : sequence.back();
  const int column = CursorColumn();
  const int row = CursorRow();
  switch (last) {
    case 'k':
    case 'K':
      ClearToLineEnd();
      return;
    case 's':
      Ansi.SavedCursor = {column, row};
      return;
    case 'u':
      MoveCursor(Ansi.SavedCursor.Column, Ansi.SavedCursor.Row);
      return;
    // A move that would leave the screen is dropped, not shortened.
    case 'A':
      if (int n = MoveCount(sequence); row - n >= 1) MoveCursor(column, row - n);
      return;
    case 'B':
      if (int n = MoveCount(sequence); row + n <= ScreenRows) MoveCursor(column, row + n);
      return;
    case 'C':
      if (int n = MoveCount(sequence); column + n <= ScreenColumns) MoveCursor(column + n, row);
      return;
    case 'D':
      if (int n = MoveCount(sequence); column - n >= 1) MoveCursor(column - n, row);
      return;
    case 'H':
    case 'f':
      PositionCursor(sequence);
      return;
    case 'm':
    case 'J':
      GraphicRendition(sequence);
      return;
    default:
      WriteText(sequence);
      WriteLineEnd();
  }
}

void ResetAnsiState() { Ansi = AnsiState{}; }

}  // namespace vz
