// The lock of a list's directory on Windows (a named mutex of the directory's identity): two runs
// at once take turns as on Linux, a second one says that it waits, and Ctrl-C still ends a wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

#include "console/console.h"
#include "console/program_shell.h"
#include "sys/clock.h"
#include "sys/file_lock.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/headless.h"
#include "tests/support/text_file_steps.h"
#include "tests/windows/windows_support.h"

namespace vz {
namespace {
using namespace vz::test;

constexpr DWORD Patience = 60000;  // Wine starts a process slowly on a loaded machine

class WindowsLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuntime(); }
  void TearDown() override {
    SetLockWaitNotice(nullptr);
    ResetRuntime();
  }
  WindowsTempDirectory directory;
};

// The system's file system, but the first read waits, once it has said so in "report", until a
// file "go" is there: a run held up in the middle of its rewrite.
class PausingFileSystem : public ForwardingFileSystem {
 protected:
  bool Fails(const char* kind, const std::string&) override {
    if (std::string_view(kind) == "Read" && !paused_) {
      paused_ = true;
      AppendBytes("report", std::string(std::getenv("VZ_MARK")) + " rewriting\n");
      while (ReadBytes("go").empty()) Sleep(20);
    }
    return false;
  }

 private:
  bool paused_ = false;
};

// Another run's half, in a process of its own, in the parent's directory; what it does is
// written to "report":
//   lock     "waiting" when it has to wait for the lock, "locked" once it has it;
//   hold     "held" once it has the lock, which it keeps until a file "release" is there;
//   rewrite  the list without the lines holding VZ_MARK ("<mark> waiting" when it has to wait for
//            the lock); with VZ_PAUSE, held up at its first read (PausingFileSystem). Ends with
//            the run-time error, or 0.
TEST(WindowsOtherRun, Acts) {
  const char* run = std::getenv("VZ_RUN");
  if (run == nullptr) GTEST_SKIP() << "run by the tests below";
  const std::string what = run;
  SetLockWaitNotice([](const LockWait& wait) {
    const char* mark = std::getenv("VZ_MARK");
    if (wait.Waiting) AppendBytes("report", mark != nullptr ? std::string(mark) + " waiting\n" : "waiting\n");
  });
  int code = 0;
  try {
    if (what == "rewrite") {
      std::optional<PausingFileSystem> pausing;
      if (std::getenv("VZ_PAUSE") != nullptr) pausing.emplace();
      RewriteWithout("3RDPARTY.DAT", "3RDPARTY.HOL", std::getenv("VZ_MARK"));
    } else {
      DirectoryLock lock;
      lock.Acquire("");
      AppendBytes("report", what == "hold" ? "held\n" : "locked\n");
      while (what == "hold" && ReadBytes("release").empty()) Sleep(20);
    }
  } catch (const ProgramHalt&) {
    code = Runtime.ExitCode;
  }
  ExitProcess(static_cast<UINT>(code));
}

TEST_F(WindowsLockTest, ASecondRunWaitsForTheLockUntilTheFirstLetsGo) {
  DirectoryLock first;
  ASSERT_TRUE(first.Acquire(""));
  ASSERT_TRUE(first.Held());
  ChildRun second("WindowsOtherRun.Acts", {{"VZ_RUN", "lock"}});
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(WaitForText("report", "waiting\n", Patience));
  EXPECT_FALSE(second.Wait(500).has_value());  // still waiting
  EXPECT_EQ(ReadBytes("report"), "waiting\n");
  first.Release();
  EXPECT_EQ(second.Wait(Patience), 0u);
  EXPECT_EQ(ReadBytes("report"), "waiting\nlocked\n");
  // Nothing is left on disk, and a third run takes the lock at once.
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{"report"});
  ChildRun third("WindowsOtherRun.Acts", {{"VZ_RUN", "lock"}});
  EXPECT_EQ(third.Wait(Patience), 0u);
  EXPECT_EQ(ReadBytes("report"), "waiting\nlocked\nlocked\n");
}

// As on Linux: two runs rewriting the list at once take turns, and both changes are kept. The
// first is held up in the middle of its rewrite until the second says that it waits.
TEST_F(WindowsLockTest, TwoRunsRewritingAtOnceTakeTurnsAndKeepBothChanges) {
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "filler line " + std::to_string(i) + "\r\n";
  WriteBytes("3rdparty.dat", "FIRST mark\r\n" + big + "SECOND mark\r\n");
  ChildRun first("WindowsOtherRun.Acts", {{"VZ_RUN", "rewrite"}, {"VZ_MARK", "FIRST"}, {"VZ_PAUSE", "1"}});
  ASSERT_TRUE(WaitForText("report", "FIRST rewriting\n", Patience));
  ChildRun second("WindowsOtherRun.Acts", {{"VZ_RUN", "rewrite"}, {"VZ_MARK", "SECOND"}});
  ASSERT_TRUE(WaitForText("report", "SECOND waiting\n", Patience));
  WriteBytes("go", "now");
  EXPECT_EQ(first.Wait(Patience), 0u);
  EXPECT_EQ(second.Wait(Patience), 0u);
  EXPECT_EQ(ReadBytes("report"), "FIRST rewriting\nSECOND waiting\n");
  EXPECT_TRUE(ReadBytes("3rdparty.dat") == big);  // both marks gone, nothing else
  EXPECT_EQ(EntriesHere(), (std::vector<std::string>{"3rdparty.dat", "go", "report"}));
}

HeadlessHost* host = nullptr;

// The program shell, as on the Windows console: a Ctrl-C typed while the program waits for a
// lock that another process holds ends the wait and the program.
TEST_F(WindowsLockTest, ACtrlCEndsAWaitForALockAnotherProcessHolds) {
  ChildRun holder("WindowsOtherRun.Acts", {{"VZ_RUN", "hold"}});
  ASSERT_TRUE(WaitForText("report", "held\n", Patience));
  Headless headless;
  HeadlessHost recording(headless.display);
  recording.breakAtLook = 3;
  host = &recording;
  const int code = RunProgramOn(recording, [] {
    DirectoryLock lock = LockDirectoryOf("3RDPARTY.DAT");
    host->said.push_back("locked");
  });
  host = nullptr;
  BreakRequested = 0;
  WriteBytes("release", "now");
  EXPECT_EQ(holder.Wait(Patience), 0u);
  EXPECT_EQ(code, 255);
  EXPECT_EQ(recording.looks, 3);
  ASSERT_GE(recording.said.size(), 3u);
  EXPECT_EQ(recording.said[1], "wait");  // waited for, never taken
  EXPECT_EQ(recording.said.back(), "leave: ^C");
}

}  // namespace
}  // namespace vz
