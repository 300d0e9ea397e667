// The lock of LORD's directory: never held while the program waits for a key, and a wait for it
// shows on the screen, naming the process that holds it, until the lock is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/igm_config.h"
#include "app/install.h"
#include "app/uninstall.h"
#include "console/console.h"
#include "sys/clock.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// A lock on a directory taken as another run takes it: its own open of the directory, flock'ed.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& directory) : handle_(open(directory.c_str(), O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(flock(handle_, LOCK_EX | LOCK_NB), 0);
  }
  ~ForeignLock() { Release(); }
  void Release() {
    if (handle_ >= 0) close(handle_);
    handle_ = -1;
  }
  // Whether another could take the lock now (taken and given back at once).
  static bool Free(const std::string& directory) {
    const int handle = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    const bool free = flock(handle, LOCK_EX | LOCK_NB) == 0;
    close(handle);
    return free;
  }

 private:
  int handle_;
};

// Reads keys from the headless display, and says at each read whether LORD's directory is free.
class LockProbingDisplay : public Display {
 public:
  LockProbingDisplay(HeadlessDisplay& inner, std::string directory) : inner_(inner), directory_(std::move(directory)) {}
  void Present(const ConsoleState& console) override { inner_.Present(console); }
  Key ReadKey() override {
    freeAtKeyReads.push_back(ForeignLock::Free(directory_));
    return inner_.ReadKey();
  }
  bool KeyAvailable() override { return inner_.KeyAvailable(); }
  void Bell() override { inner_.Bell(); }
  void SaveUserScreen(const ConsoleState& console) override { inner_.SaveUserScreen(console); }
  void RestoreUserScreen(const ConsoleState& console) override { inner_.RestoreUserScreen(console); }
  std::vector<bool> freeAtKeyReads;

 private:
  HeadlessDisplay& inner_;
  std::string directory_;
};

// Keeps the screen at every sleep; once a frame shows the wait, the other run lets go.
class ReleasingClock : public Clock {
 public:
  ReleasingClock(Clock& inner, ForeignLock& lock) : inner_(inner), lock_(lock) {}
  LocalDateTime LocalNow() override { return inner_.LocalNow(); }
  SteadyTime SteadyNow() override { return inner_.SteadyNow(); }
  void SleepUntil(SteadyTime deadline) override {
    DrawWaiting();
    for (int row = 1; row <= ScreenRows; ++row) {
      const std::string shown = TrimmedRow(row);
      if (shown.starts_with("  Waiting:")) {
        waitsShown.push_back(shown);
        waitColour = AttributeAt(3, row);
        lock_.Release();
      }
    }
    inner_.SleepUntil(deadline);
  }
  std::vector<std::string> waitsShown;
  uint8_t waitColour = 0;

 private:
  Clock& inner_;
  ForeignLock& lock_;
};

class LockWaitTest : public InstallerTest {
 protected:
  LockWaitTest() {
    fs::create_directory("lord");
    fs::create_directory("igm");
    lordDir = dir.Dir() + "lord/";
    ProgramDir = dir.Dir() + "igm/";
    WriteFileBytes("lord/LORD.EXE", "MZ");
    WriteFileBytes("igm/GORVO.CFG", lordDir + "\r\n5\r\n\r\n0\r\n");
  }
  ~LockWaitTest() override { SetClock(&headless.clock); }

  // What the notice says of this process, where the system tells who holds a lock.
  static std::string Holder() {
    if (!fs::exists("/proc/locks")) return "";
    return " (process " + std::to_string(getpid()) + ", unit_tests)";
  }

  std::string lordDir;
};

// A sysop who leaves the "already installed" screen open holds up nobody.
TEST_F(LockWaitTest, InstallLetsTheLockGoBeforeItWaitsForAKey) {
  WriteFileBytes("lord/3RDPARTY.DAT", "/x/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
  LockProbingDisplay probe(headless.display, lordDir);
  Console.Screen = &probe;
  headless.display.Press(KeyEnter);
  headless.display.Press(' ');
  EXPECT_FALSE(InstallIgm());
  Console.Screen = &headless.display;
  EXPECT_TRUE(ScreenShows({" Gorvo Wixtel seems to already be installed.  Please uninstall"}));
  EXPECT_EQ(probe.freeAtKeyReads, (std::vector<bool>{true, true}));
}

TEST_F(LockWaitTest, AWaitForTheListShowsUntilTheLockIsTaken) {
  const std::string list = "/a/A.EXE\r\nAlpha\r\n";
  struct {
    const char* action;
    std::function<void()> run;
    size_t keyRead;                  // the key read whose screen shows the list
    std::vector<std::string> shown;  // the rows there: the wait has left no trace
  } const cases[] = {
      {"Install",
       [this] {
         headless.display.Press(KeyEnter);
         headless.display.Press('n');
         headless.display.Press(' ');
         EXPECT_TRUE(InstallIgm());
       },
       1, {"  Molesting the 3RDPARTY.DAT file...", "", "  (1) Alpha", "", "  Everything looks good!"}},
      {"Uninstall",
       [this] {
         headless.display.Press(' ');
         EXPECT_EQ(RunToEnd(UninstallIgm), -1);
       },
       3, {"  Molesting your 3RDPARTY.DAT file...", "", "  (1) /a/A.EXE", "  (2) Alpha", "", "  Crap!  We have an ERROR!"}},
  };
  for (const auto& c : cases) {
    WriteFileBytes("lord/3RDPARTY.DAT", list);
    ForeignLock other(lordDir);
    ReleasingClock clock(headless.clock, other);
    SetClock(&clock);
    c.run();
    SetClock(&headless.clock);
    ASSERT_FALSE(clock.waitsShown.empty()) << c.action;
    EXPECT_EQ(clock.waitsShown.front(), "  Waiting: another program is changing these files" + Holder()) << c.action;
    EXPECT_EQ(clock.waitColour, 0x0E) << c.action;
    EXPECT_TRUE(ScreenAtKeyShows(c.keyRead, c.shown)) << c.action;
  }
}

}  // namespace
}  // namespace vz
