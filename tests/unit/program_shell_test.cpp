// The program's start, guard and end, the same on every system, over a host that records what
// the shell asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "console/console.h"
#include "console/program_shell.h"
#include "sys/clock.h"
#include "sys/file_lock.h"
#include "sys/runtime.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

HeadlessHost* host = nullptr;

class ProgramShellTest : public ::testing::Test {
 protected:
  ProgramShellTest() { host = &recording; }
  ~ProgramShellTest() override {
    host = nullptr;
    BreakRequested = 0;
  }
  Headless headless;
  TempDirectory dir;
  HeadlessHost recording{headless.display};
};

TEST_F(ProgramShellTest, AHostThatCannotBeTakenIsSaidAndNothingRuns) {
  recording.takes = false;
  testing::internal::CaptureStderr();
  const int code = RunProgramOn(recording, [] { host->said.push_back("program"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vazazizi: cannot use the screen\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(recording.said, std::vector<std::string>{"enter"});
}

TEST_F(ProgramShellTest, TheProgramRunsOnTheHostWhichComesBackAfterTheExitHandlersThenTheReports) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RunProgramOn(recording, [] {
    EXPECT_EQ(Console.Screen, host);
    WriteText("running");
    PauseMilliseconds(10);  // the host's clock: the host waits
    Runtime.ExitProc = [] {
      host->said.push_back("exit handler");
      MoveCursor(1, 1);
      WriteText("ended  ");
    };
    AddUserNote("a note");
    RunError(run_error::FileAccessDenied);
  });
  const std::string reports = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vazazizi: a note\n");
  EXPECT_EQ(code, 5);
  EXPECT_TRUE(reports.starts_with("Runtime error 005 at ")) << reports;
  EXPECT_EQ(recording.said, (std::vector<std::string>{"enter", "wait", "exit handler", "leave: ended"}));
  EXPECT_EQ(Console.Screen, nullptr);
  PauseMilliseconds(1);  // the host's clock is gone with it
  EXPECT_EQ(recording.said.back(), "leave: ended");
}

// Whatever the host, a Ctrl-C typed while the program waits for a lock that another holds ends
// the wait and the program.
TEST_F(ProgramShellTest, ACtrlCEndsAWaitForALockAnotherHolds) {
  const int other = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  recording.breakAtLook = 3;
  testing::internal::CaptureStderr();
  const int code = RunProgramOn(recording, [] {
    DirectoryLock lock = LockDirectoryOf("3RDPARTY.DAT");
    host->said.push_back("locked");
  });
  testing::internal::GetCapturedStderr();
  close(other);
  EXPECT_EQ(code, 255);
  EXPECT_EQ(recording.looks, 3);
  ASSERT_GE(recording.said.size(), 3u);
  EXPECT_EQ(recording.said[1], "wait");  // the lock was waited for, never taken
  EXPECT_EQ(recording.said.back(), "leave: ^C");
}

}  // namespace
}  // namespace vz
