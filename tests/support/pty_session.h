// A program run in a pseudo-terminal and seen through a terminal emulator (libvterm), as a
// person at the terminal would see it: glyphs, colours, the cursor, the alternate screen, and
// the terminal's modes after the program has ended.
//
//   PtySession session({.Program = VZ_PROGRAM_PATH});
//   ASSERT_TRUE(session.WaitForText("smack enter key"));
//   session.Send("\r");
//   EXPECT_EQ(session.WaitForExit().Code, 0);
//   EXPECT_TRUE(session.ModesAsAtStart());
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vz::e2e {

using namespace std::chrono_literals;

// Generous: only a failing test waits this long.
constexpr std::chrono::milliseconds DefaultTimeout = 10s;

// What xterm sends for the keys the program knows.
namespace keys {
constexpr std::string_view Enter = "\r", Esc = "\x1b", Backspace = "\x7f", CtrlC = "\x03";
constexpr std::string_view Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
constexpr std::string_view Home = "\x1b[H", End = "\x1b[F", Insert = "\x1b[2~", Delete = "\x1b[3~";
constexpr std::string_view PageUp = "\x1b[5~", PageDown = "\x1b[6~", F1 = "\x1bOP", F10 = "\x1b[21~";
}  // namespace keys

struct Launch {
  std::string Program;
  std::vector<std::string> Arguments;
  int Columns = 80;
  int Rows = 25;
  std::string WorkingDirectory;  // empty: the test's own
  // "NAME=value" entries put over the test's environment, a bare "NAME" unsets it; TERM is
  // xterm-256color unless given.
  std::vector<std::string> Environment;
  // What the terminal already shows when the program starts, such as a shell prompt.
  std::string ShownBefore;
  // Signals the program starts with blocked (a blocked SIGHUP leaves a hang-up to the terminal).
  std::vector<int> BlockedSignals;
};

struct ScreenCell {
  char32_t Glyph = U' ';
  int Foreground = -1;  // PC colour 0-15; -1 the terminal's default or a colour outside them
  int Background = -1;
  bool Blink = false;
  // The PC attribute byte (background, foreground, blink), -1 when a colour is not a PC one.
  int Attribute() const;
};

struct ExitStatus {
  bool Exited = false;    // ended by exit() or return from main
  int Code = -1;
  int Signal = 0;         // the signal that ended it, 0 when none
  bool TimedOut = false;  // still running when the wait gave up
};

class PtySession {
 public:
  explicit PtySession(const Launch& launch);
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(std::string_view bytes);
  void SendSignal(int signal);
  void Resize(int columns, int rows);  // the program gets SIGWINCH
  // The terminal goes away, as when a connection drops: the program's reads and writes fail and
  // its session gets SIGHUP. Nothing more reaches the emulator.
  void HangUp();
  // Bytes sent that the program has not read yet.
  int InputWaiting() const;

  // Waits until the screen shows `text` (UTF-8) somewhere, or a condition holds.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout);
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = DefaultTimeout);
  // Waits until the program has ended; then everything it wrote has reached the emulator.
  ExitStatus WaitForExit(std::chrono::milliseconds timeout = DefaultTimeout);

  // The screen, positions from 1.
  std::string RowText(int row) const;  // UTF-8, trailing blanks left out
  std::string ScreenText() const;      // all rows, each ended by '\n'
  ScreenCell CellAt(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_BLOCK, _UNDERLINE, _BAR_LEFT
  bool CursorBlinking() const { return cursorBlink_; }
  bool AlternateScreen() const { return alternateScreen_; }
  int Bells() const { return bells_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Every byte the program has written to the terminal.
  const std::string& Output() const { return output_; }

  // The terminal's modes (termios) when the program started, and now.
  const termios& ModesAtStart() const { return modesAtStart_; }
  termios ModesNow() const;
  bool ModesAsAtStart() const;

  pid_t Pid() const { return pid_; }

 private:
  friend struct VTermCallbacks;
  void Pump(std::chrono::milliseconds timeout);
  void Take(std::string_view bytes);
  void Drain();

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  ExitStatus status_;
  int columns_;
  int rows_;
  termios modesAtStart_{};
  std::string output_;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  bool cursorBlink_ = true;
  bool alternateScreen_ = false;
  int bells_ = 0;
};

}  // namespace vz::e2e
