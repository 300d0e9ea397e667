// The console shown on a POSIX terminal, and the keyboard read from it.
//
// Output collects in memory and goes out in one write only when the program is about to wait
// (a key read, a pause, a wait, the end). Waits sleep in poll() on the terminal and the signal
// wake-up pipe until their deadline, decoding keys meanwhile; nothing spins.
//
// The program draws on a screen of its own, the terminal's alternate screen: entered when the
// user's screen is saved (or at the first frame), left when it is restored. A program that ends
// on its own screen leaves its last screen on the user's, so its last messages stay visible.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_host.h"
#include "console/posix/key_decoder.h"
#include "console/posix/terminal_renderer.h"
#include "sys/clock.h"

namespace vz {

class TerminalDisplay : public ProgramHost {
 public:
  // `input` and `output` lead to the same terminal; `clock` times the waits.
  TerminalDisplay(int input, int output, Clock& clock, TerminalFeatures features);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  const char* Name() const override { return "terminal"; }
  // Raw mode and autowrap off; false when `input` is no terminal.
  bool Enter() override;
  // Gives the terminal back as it was found; on the program's own screen, that screen's last
  // state is then written onto the user's. Safe to call twice.
  void Leave(const ConsoleState& console) override;

  void Present(const ConsoleState& console) override;
  Key ReadKey() override;
  bool KeyAvailable() override;
  void Bell() override;
  void SaveUserScreen(const ConsoleState& console) override;
  void RestoreUserScreen(const ConsoleState& console) override;

  void WaitUntil(SteadyTime deadline) override;

 private:
  void Wait(std::optional<SteadyTime> deadline, bool forKey);
  void PollInput(int timeoutMilliseconds);
  void Deliver();
  void ServiceEvents(bool drawNow);
  void Draw(const ConsoleState& console);
  void DrawTooSmall();
  bool TooSmall() const;  // the screen does not fit: the request to enlarge it is shown instead
  void EnterProgramScreen();
  void LeaveProgramScreen();
  void QuerySize();
  std::string RestoreBytes() const;
  void Flush();
  bool WriteAll(std::string_view bytes);
  [[noreturn]] void TerminalGone();

  int input_;
  int output_;
  Clock& clock_;
  TerminalFeatures features_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::vector<InputEvent> events_;
  std::deque<Key> keys_;
  std::string pending_;           // output waiting for the next flush
  std::string userRows_;          // what the program wrote on the user's screen, for its return
  const ConsoleState* last_ = nullptr;  // the console last presented, for repaints while waiting
  int bells_ = 0;
  int columns_ = ScreenColumns;
  int rows_ = ScreenRows;
  bool entered_ = false;
  bool onProgramScreen_ = false;
  bool tooSmallShown_ = false;
  // When a poll last found the terminal quiet: a look for keys just after needs no poll of its own.
  std::chrono::steady_clock::time_point quietAt_{};
  bool gone_ = false;             // the terminal failed: no more writes, key reads fail
};

}  // namespace vz
