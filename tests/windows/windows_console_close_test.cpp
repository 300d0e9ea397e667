// A console window closed (or the system shutting down) in the middle of a rewrite: Windows ends
// the process once the control handler returns, so the handler asks the program to stop and
// waits while it unwinds; the temporary copy of the list is removed and the list stays whole, as
// after a hang-up on Linux. The system calls the handler on a thread of its own; here a thread
// calls it in the middle of the rewrite's reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

#include "console/program_shell.h"
#include "console/windows/windows_console_display.h"
#include "sys/runtime.h"
#include "sys/stop_signals.h"
#include "sys/windows/windows_stop_signals.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/headless.h"
#include "tests/support/text_file_steps.h"
#include "tests/windows/windows_support.h"

namespace vz {
namespace {
using namespace vz::test;

constexpr DWORD Patience = 60000;  // Wine starts a process slowly on a loaded machine

BOOL(WINAPI* handler)(DWORD) = nullptr;
volatile LONG handlerEntered = 0;
volatile LONG handlerReturned = 0;

DWORD WINAPI CloseTheConsole(void*) {
  InterlockedExchange(&handlerEntered, 1);
  handler(CTRL_CLOSE_EVENT);
  InterlockedExchange(&handlerReturned, 1);
  return 0;
}

// The system's file system, but at the second read of the list (the first buffer copied) the
// console is closed, and the read goes on once the handler has asked for the stop.
class ClosingFileSystem : public ForwardingFileSystem {
 protected:
  bool Fails(const char* kind, const std::string&) override {
    if (std::string_view(kind) == "Read" && ++reads_ == 2) {
      CloseHandle(CreateThread(nullptr, 0, CloseTheConsole, nullptr, 0, nullptr));
      while (InterlockedCompareExchange(&handlerEntered, 0, 0) == 0) Sleep(5);
      Sleep(200);  // the handler's first step is the request
    }
    return false;
  }

 private:
  int reads_ = 0;
};

void Rewrite() {
  ClosingFileSystem closing;
  RewriteWithout("3RDPARTY.DAT", "3RDPARTY.HOL", "GORVO");
}

// In a process of its own (the handler is ended with it): the rewrite under the command-line
// actions' handler (VZ_CLOSE "actions") or on the console's (VZ_CLOSE "console", through the
// program shell). Ends with the exit code; "unwound first" in "report" when the program had
// unwound while the handler still waited.
TEST(WindowsClosingRun, Acts) {
  const char* mode = std::getenv("VZ_CLOSE");
  if (mode == nullptr) GTEST_SKIP() << "run by the tests below";
  int code = 0;
  if (std::string_view(mode) == "actions") {
    handler = StopSignalHandler;
    SetStopCheck(CheckStopSignals);
    try {
      Rewrite();
    } catch (const ProgramHalt&) {
      code = Runtime.ExitCode;
    }
  } else {
    handler = ConsoleControlHandler;
    Headless headless;
    HeadlessHost host(headless.display);
    code = RunProgramOn(host, Rewrite);
  }
  if (InterlockedCompareExchange(&handlerReturned, 0, 0) == 0) AppendBytes("report", "unwound first\n");
  ExitProcess(static_cast<UINT>(code));
}

class WindowsConsoleCloseTest : public ::testing::TestWithParam<const char*> {
 protected:
  WindowsTempDirectory directory;
};

TEST_P(WindowsConsoleCloseTest, ARewriteStopsRemovesItsCopyAndKeepsTheList) {
  std::string list = "C:\\DOORS\\GORVO\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
  for (int i = 0; i < 10000; ++i) list += "filler line " + std::to_string(i) + "\r\n";  // several buffers
  WriteBytes("3rdparty.dat", list);
  ChildRun run("WindowsClosingRun.Acts", {{"VZ_CLOSE", GetParam()}});
  EXPECT_EQ(run.Wait(Patience), std::optional<DWORD>(BreakExitCode));
  EXPECT_TRUE(ReadBytes("3rdparty.dat") == list);
  // The console's handler waits only while the console is taken, which a headless host never is:
  // it shows the stop; the actions' handler shows the wait too.
  const bool waits = std::string_view(GetParam()) == "actions";
  const std::vector<std::string> left =
      waits ? std::vector<std::string>{"3rdparty.dat", "report"} : std::vector<std::string>{"3rdparty.dat"};
  EXPECT_EQ(EntriesHere(), left);
  EXPECT_EQ(ReadBytes("report"), waits ? "unwound first\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Handlers, WindowsConsoleCloseTest, ::testing::Values("actions", "console"));

}  // namespace
}  // namespace vz
