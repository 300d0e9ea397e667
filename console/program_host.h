// What the program shell (console/program_shell.h) needs from the screen a system gives it: the
// POSIX terminal (TerminalDisplay) or the Windows console (WindowsConsoleDisplay). A host is a
// Display that the program takes for its run, gives back at its end, and waits on; all else
// about the run is the shell's, the same on every system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "sys/clock.h"

namespace vz {

class ProgramHost : public Display {
 public:
  // What the user calls it, in the messages about it: "terminal", "console".
  virtual const char* Name() const = 0;
  // Takes the screen and the keyboard (raw keys, the program's own screen); false when it cannot.
  virtual bool Enter() = 0;
  // Gives them back as they were found, the program's last screen left visible on the user's.
  // Safe to call twice.
  virtual void Leave(const ConsoleState& console) = 0;
  // Sleeps until the deadline with the screen and keyboard serviced.
  virtual void WaitUntil(SteadyTime deadline) = 0;
};

// The program's clock while a host holds the screen: a sleep presents the screen first and keeps
// the host serviced.
class HostClock : public Clock {
 public:
  HostClock(Clock& inner, ProgramHost& host) : inner_(inner), host_(host) {}
  LocalDateTime LocalNow() override { return inner_.LocalNow(); }
  SteadyTime SteadyNow() override { return inner_.SteadyNow(); }
  void SleepUntil(SteadyTime deadline) override;

 private:
  Clock& inner_;
  ProgramHost& host_;
};

// The request a host shows instead of the screen while it is smaller than 80 x 25, as lines of
// at most `columns` characters, broken at blanks, and at most `rows` of them:
// "Please make the <name> at least 80 x 25 (it is <columns> x <rows> now)."
std::vector<std::string> EnlargeRequestLines(std::string_view name, int columns, int rows);

}  // namespace vz
