// The console and clock without a terminal: cells in memory, keys from a script, and a clock
// that jumps instead of sleeping, so a whole dialogue with its waits runs in microseconds.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/program_host.h"
#include "sys/clock.h"

namespace vz::test {

class FakeClock : public Clock {
 public:
  FakeClock();
  LocalDateTime LocalNow() override;
  SteadyTime SteadyNow() override { return steady_; }
  void SleepUntil(SteadyTime deadline) override;

  void SetTimeOfDay(int hour, int minute, int second, int hundredth);
  void SetDate(int year, int month, int day);
  void Advance(std::chrono::nanoseconds by);
  std::chrono::nanoseconds Slept() const { return slept_; }  // total time spent in SleepUntil
  int Sleeps() const { return sleeps_; }

 private:
  SteadyTime steady_{};
  std::chrono::nanoseconds timeOfDay_{};  // since midnight of date_
  LocalDateTime date_{};
  std::chrono::nanoseconds slept_{};
  int sleeps_ = 0;
};

// The console as it stood when the program went to sleep (a pause or a wait): the frames of an
// animation, one per pause.
struct Frame {
  ScreenBuffer Cells;
  int Column, Row;
  bool CursorVisible;
};

// A clock that keeps a Frame at every sleep and leaves the time to the clock it wraps.
class FrameRecorder : public Clock {
 public:
  explicit FrameRecorder(Clock& inner) : inner_(inner) {}
  LocalDateTime LocalNow() override { return inner_.LocalNow(); }
  SteadyTime SteadyNow() override { return inner_.SteadyNow(); }
  void SleepUntil(SteadyTime deadline) override {
    DrawWaiting();
    frames.push_back({Console.ScreenCells, Console.Column, Console.Row, Console.CursorVisible});
    inner_.SleepUntil(deadline);
  }
  std::vector<Frame> frames;

 private:
  Clock& inner_;
};

// Thrown when the program reads a key the script does not have: a test that forgot a key fails
// instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(FakeClock& clock) : clock_(clock) {}

  // Keys arrive at once, or at a moment of the fake clock's steady time.
  void Type(std::string_view text);                  // plain characters, one key each
  void Press(uint8_t code);                          // one character key
  void PressExtended(uint8_t scan);                  // 0 then the scan code
  void PressAt(std::chrono::milliseconds at, Key key);  // arrives at steady time `at` from start
  void Break() { BreakRequested = 1; }               // Ctrl-C

  void Present(const ConsoleState&) override { ++presents_; }
  Key ReadKey() override;
  bool KeyAvailable() override;
  void Bell() override { ++bells_; }
  void SaveUserScreen(const ConsoleState&) override { userScreenSaved_ = true; }
  void RestoreUserScreen(const ConsoleState&) override { userScreenSaved_ = false; }

  // The screen as it stood at each key read, in order.
  const std::vector<ScreenBuffer>& ScreensAtKeyReads() const { return screensAtKeyReads_; }
  int Presents() const { return presents_; }
  int Bells() const { return bells_; }
  bool UserScreenSaved() const { return userScreenSaved_; }
  size_t KeysLeft() const { return script_.size(); }

 private:
  struct Scripted {
    Key key;
    SteadyTime at;
  };
  FakeClock& clock_;
  std::deque<Scripted> script_;
  std::vector<ScreenBuffer> screensAtKeyReads_;
  int presents_ = 0;
  int bells_ = 0;
  bool userScreenSaved_ = false;
};

// A host for the program shell (RunProgramOn) over a display: it says what was asked of it, in
// order ("enter", "wait", "leave: " and the top row then shown), may refuse to be taken, and may
// have a Ctrl-C typed at its nth look for keys.
class HeadlessHost : public ProgramHost {
 public:
  explicit HeadlessHost(Display& inner) : inner_(inner) {}
  const char* Name() const override { return "screen"; }
  bool Enter() override;
  void Leave(const ConsoleState& console) override;
  void WaitUntil(SteadyTime) override { said.push_back("wait"); }
  void Present(const ConsoleState& console) override { inner_.Present(console); }
  Key ReadKey() override { return inner_.ReadKey(); }
  bool KeyAvailable() override;
  void Bell() override { inner_.Bell(); }
  void SaveUserScreen(const ConsoleState& console) override { inner_.SaveUserScreen(console); }
  void RestoreUserScreen(const ConsoleState& console) override { inner_.RestoreUserScreen(console); }

  bool takes = true;
  int looks = 0;        // looks for keys so far
  int breakAtLook = 0;  // the look at which Ctrl-C is typed; 0 never
  std::vector<std::string> said;

 private:
  Display& inner_;
};

// Everything a unit test of the program needs, made ready and taken down by a test fixture:
// a fresh run-time state, the console on a headless display, the fake clock, and (optionally)
// a temporary working directory.
class Headless {
 public:
  Headless();
  ~Headless();
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  FakeClock clock;
  HeadlessDisplay display{clock};
};

// A temporary directory that is the current directory while it lives.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Path of a name inside it, as a string with a trailing separator for directories.
  std::string Dir() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Screen reading for assertions.
std::string RowText(int row);                           // the 80 characters of a row
std::string RowText(int row, int column, int length);   // part of a row
std::string TrimmedRow(int row);                        // without trailing blanks
std::string TrimmedRow(const ScreenBuffer& screen, int row);
uint8_t AttributeAt(int column, int row);
uint8_t CharacterAt(int column, int row);

// Files as bytes.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vz::test
