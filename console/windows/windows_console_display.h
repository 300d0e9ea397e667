// The console shown in a Windows console window, and the keyboard read from it.
//
// The program draws on a console screen buffer of its own, made active when the user's screen is
// saved (or at the first frame) and given back when it is restored; a program that ends on its
// own buffer writes its last screen onto the user's, so its last messages stay visible. Cells go
// out with WriteConsoleOutputW, only when the program is about to wait. Waits sleep on the
// console's input and a wake-up event until their deadline; nothing spins.
//
// Colours are the console's own PC attributes; the blink bit is not shown (the console would
// turn it into a bright background, changing the colour the program meant).
#pragma once

#include <deque>
#include <optional>
#include <windows.h>

#include "console/console.h"
#include "console/program_host.h"
#include "sys/clock.h"

namespace vz {

// The DOS key a console key record stands for, if any: a character in code page 437, or an
// extended key as 0 and its PC scan code. Ctrl-C gives the character 3.
std::optional<Key> KeyFromRecord(const KEY_EVENT_RECORD& record);
// The console attribute and UTF-16 glyph a screen cell is shown with.
CHAR_INFO CharInfoOf(const Cell& cell);
// The console's control handler while the program holds it: Ctrl-C and Ctrl-Break are a Ctrl-C
// to the program. A closed window or a shutdown is one too, and the handler then waits
// (ClosingConsoleGraceMilliseconds at most) until the program has unwound and given the console
// back, for the process is ended once it returns. A logoff (only services see one) is let pass.
BOOL WINAPI ConsoleControlHandler(DWORD event);

class WindowsConsoleDisplay : public ProgramHost {
 public:
  WindowsConsoleDisplay(HANDLE input, HANDLE output, Clock& clock);
  ~WindowsConsoleDisplay() override;
  WindowsConsoleDisplay(const WindowsConsoleDisplay&) = delete;
  WindowsConsoleDisplay& operator=(const WindowsConsoleDisplay&) = delete;

  const char* Name() const override { return "console"; }
  // Takes the console: its modes for raw keys, a screen buffer of the program's own, Ctrl-C and
  // Ctrl-Break as Ctrl-Break. False when either handle is no console.
  bool Enter() override;
  // Gives the console back as it was found. Safe to call twice.
  void Leave(const ConsoleState& console) override;

  void Present(const ConsoleState& console) override;
  Key ReadKey() override;
  bool KeyAvailable() override;
  void Bell() override;
  void SaveUserScreen(const ConsoleState& console) override;
  void RestoreUserScreen(const ConsoleState& console) override;

  // Sleeps until the deadline with the keyboard and window serviced.
  void WaitUntil(SteadyTime deadline) override;

 private:
  void Wait(std::optional<SteadyTime> deadline, bool forKey);
  void TakeInput();
  void Draw(const ConsoleState& console);
  void DrawTooSmall(int columns, int rows);
  bool WindowFits(int& columns, int& rows);
  void ActivateProgramBuffer();
  void ActivateUserBuffer();
  void WriteUserText(const ConsoleState& console, int firstRow, int lastRow, bool coloured);
  [[noreturn]] void ConsoleGone();

  HANDLE input_;
  HANDLE output_;             // the user's screen buffer
  HANDLE buffer_ = nullptr;   // the program's own
  Clock& clock_;
  std::deque<Key> keys_;
  const ConsoleState* last_ = nullptr;
  ScreenBuffer shown_{};
  bool shownValid_ = false;
  int shownColumn_ = 0, shownRow_ = 0;
  int shownCursor_ = -1;      // -1 unknown, 0 hidden, 1 shown
  bool tooSmallShown_ = false;
  bool entered_ = false;
  bool onProgramBuffer_ = false;
  int bells_ = 0;
};

}  // namespace vz
