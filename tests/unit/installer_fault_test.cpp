// LORD's files survive whatever stops or fails the program: stopped (SIGKILL) at any step of the
// uninstall's or the bar's rewrite, each file is exactly its old or its new content; a read-only
// LORD directory or a full disk ends the program with its run-time error and the files as they
// were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/announce.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "app/uninstall.h"
#include "sys/file_names.h"
#include "sys/runtime.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

const std::string OldList = ";list\r\na.exe\r\nA\r\n/igm/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\nb.exe\r\nB\r\n";
const std::string NewList = ";list\r\na.exe\r\nA\r\nb.exe\r\nB\r\n";

std::string Lines(int first, int last) {
  std::string lines;
  for (int i = first; i <= last; ++i) lines += "bar " + std::to_string(i) + "\r\n";
  return lines;
}
const std::string OldBar = Lines(1, 20);
const std::string NewBar = Lines(3, 18) +
    "  `%Plimb\r\n  `0Dr. Quell!!\r\n  `%Dr. Quelld\r\n  `0Vosk!!\r\n  `%Vosk\r\n  `2Plimb!!!!!.........\r\n";

struct Rewrite {
  const char* name;
  const char* file;  // in the LORD directory, as it is on disk
  std::string before, after;
  void (*run)();
};

const Rewrite Rewrites[] = {
    {"uninstall", "3rdparty.dat", OldList, NewList, [] { RemoveOtherPlacesEntry(); }},
    {"bar", "bar.txt", OldBar, NewBar, [] { AnnounceInBar(); }},
};

class InstallerFaultTest : public InstallerTest {
 protected:
  InstallerFaultTest() {
    fs::create_directory("lord");
    IgmConfig.LordDirectory = dir.Dir() + "lord/";
  }
  void Fresh(const Rewrite& rewrite) {
    fs::remove_all("lord");
    fs::create_directory("lord");
    WriteFileBytes(std::string("lord/") + rewrite.file, rewrite.before);
  }
  // The files the LORD directory holds.
  static std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator("lord")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs `work` in a child process; its exit status as waitpid gives it.
  static int InChild(const std::function<void()>& work) {
    pid_t child = fork();
    if (child == 0) {
      int code = 0;
      try {
        work();
      } catch (const ProgramHalt&) {
        code = Runtime.ExitCode;
      } catch (...) {
        code = 99;
      }
      _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }
};

TEST_F(InstallerFaultTest, StoppedAtAnyStepEachFileIsOldOrNew) {
  for (const Rewrite& rewrite : Rewrites) {
    Fresh(rewrite);
    int calls;
    {
      FaultyFileSystem count;
      rewrite.run();
      calls = count.Calls();
    }
    ASSERT_EQ(ReadFileBytes(std::string("lord/") + rewrite.file), rewrite.after) << rewrite.name;
    int oldSeen = 0, newSeen = 0;
    for (int stop = 1; stop <= calls; ++stop) {
      Fresh(rewrite);
      const int status = InChild([&] {
        FaultyFileSystem faulty;
        faulty.KillAtCall(stop);
        rewrite.run();
      });
      const std::string step = std::string(rewrite.name) + " stopped at call " + std::to_string(stop);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;
      ASSERT_EQ(ResolveName(std::string("lord/") + rewrite.file).Path, std::string("lord/") + rewrite.file) << step;
      const std::string content = ReadFileBytes(std::string("lord/") + rewrite.file);
      ASSERT_TRUE(content == rewrite.before || content == rewrite.after) << step;
      (content == rewrite.before ? oldSeen : newSeen)++;
    }
    EXPECT_GT(oldSeen, 0) << rewrite.name;
    EXPECT_GT(newSeen, 0) << rewrite.name;
    std::printf("[          ] %s: %d stop points, %d left the old file, %d the new\n", rewrite.name, calls, oldSeen,
                newSeen);
  }
}

TEST_F(InstallerFaultTest, ReadOnlyLordDirectoryEndsWithError5AndChangesNothing) {
  // Root writes anywhere: the rewrite then runs as nobody.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  for (const Rewrite& rewrite : Rewrites) {
    Fresh(rewrite);
    fs::permissions("lord", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int status = InChild([&] {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(98);
      rewrite.run();
    });
    ASSERT_TRUE(WIFEXITED(status)) << rewrite.name;
    EXPECT_EQ(WEXITSTATUS(status), 5) << rewrite.name;
    fs::permissions("lord", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(ReadFileBytes(std::string("lord/") + rewrite.file), rewrite.before) << rewrite.name;
    EXPECT_EQ(Entries(), std::vector<std::string>{rewrite.file}) << rewrite.name;
  }
}

TEST_F(InstallerFaultTest, FullDiskEndsWith101AndChangesNothing) {
  for (const Rewrite& rewrite : Rewrites) {
    Fresh(rewrite);
    ResetRuntime();
    {
      FaultyFileSystem faulty;
      faulty.FailEvery("Write", ENOSPC);
      EXPECT_EQ(RunToEnd(rewrite.run), 101) << rewrite.name;
    }
    EXPECT_EQ(ReadFileBytes(std::string("lord/") + rewrite.file), rewrite.before) << rewrite.name;
    EXPECT_EQ(Entries(), std::vector<std::string>{rewrite.file}) << rewrite.name;
  }
  // Install's append adds nothing.
  WriteFileBytes("lord/3RDPARTY.DAT", "a.exe\r\nA");
  ResetRuntime();
  {
    FaultyFileSystem faulty;
    faulty.FailEvery("Write", ENOSPC);
    EXPECT_EQ(RunToEnd([] { AddOtherPlacesEntry(ProgramDir); }), 101);
  }
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), "a.exe\r\nA");
}

}  // namespace
}  // namespace vz
