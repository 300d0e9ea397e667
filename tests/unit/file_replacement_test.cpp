/*
 * Checks that a file is replaced through a temporary file. CreateReplacement opens the temporary
 * next to a target that is found in any case, and WriteText fills it. Only CommitReplacement puts
 * it under the target's on-disk name, keeping its mode, owner and symbolic link. The second
 * fixture rewrites a list with RewriteList under FaultyFileSystem. One plain run counts the
 * file-system calls; then each call in turn is either the point where a forked child is killed or
 * made to fail, and the list must read as old or new with no temporary left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sys/file_names.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// Returns the sorted entry names, without . and .., so a whole directory can be compared with one
// vector; a missing directory throws.
std::vector<std::string> Entries(const fs::path& directory = ".") {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the permission bits only: a regular file with st_mode 0100640 reads as 0640, which can be
// compared with the mode given to chmod.
mode_t ModeOf(const char* path) {
  struct stat status{};
  stat(path, &status);
  return status.st_mode & 07777;
}

// Runs the whole replacement in its order: open target and temporary, write, commit. The
// missing-target test passes an empty temporary name.
void Replace(std::string_view target, std::string_view temporary, std::string_view content) {
  TextFile file;
  CreateReplacement(file, target, temporary);
  WriteText(file, content);
  CommitReplacement(file);
}

class ReplacementTest : public ::testing::Test {
 protected:
  Headless headless;
  TempDirectory directory;
};

// Asked for 3RDPARTY.DAT, the replacement lands on the existing 3rdparty.dat and keeps that
// spelling and its 0640 mode; 3RDPARTY.HOL is gone afterwards.
TEST_F(ReplacementTest, KeepsTheOnDiskNameAndModeAndLeavesNoTemporaryFile) {
  WriteFileBytes("3rdparty.dat", "old");
  chmod("3rdparty.dat", 0640);
  Replace("3RDPARTY.DAT", "3RDPARTY.HOL", "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"3rdparty.dat"});
  EXPECT_EQ(ReadFileBytes("3rdparty.dat"), "new");
  EXPECT_EQ(ModeOf("3rdparty.dat"), 0640u);
}

TEST_F(ReplacementTest, UntilCommittedTheTargetIsUntouched) {
  WriteFileBytes("bar.txt", "old");
  {
    TextFile file;
    CreateReplacement(file, "BAR.TXT", "GORVO.BAK");
    WriteText(file, std::string(200000, 'n'));  // more than a buffer: some of it is on disk
    EXPECT_EQ(ReadFileBytes("bar.txt"), "old");
    EXPECT_TRUE(fs::exists("GORVO.BAK"));
  }  // dropped uncommitted, as when the program stops on an error
  EXPECT_EQ(Entries(), std::vector<std::string>{"bar.txt"});
  EXPECT_EQ(ReadFileBytes("bar.txt"), "old");
}

// The link bar.txt keeps pointing at real/Bar.Txt. That file gets the new text and keeps its 0604
// mode, and neither directory holds a temporary afterwards.
TEST_F(ReplacementTest, ASymbolicLinkStaysAndItsTargetIsReplaced) {
  fs::create_directory("real");
  WriteFileBytes("real/Bar.Txt", "old");
  chmod("real/Bar.Txt", 0604);
  fs::create_symlink("real/Bar.Txt", "bar.txt");
  Replace("BAR.TXT", "GORVO.BAK", "new");
  EXPECT_TRUE(fs::is_symlink("bar.txt"));
  EXPECT_EQ(fs::read_symlink("bar.txt"), "real/Bar.Txt");
  EXPECT_EQ(ReadFileBytes("real/Bar.Txt"), "new");
  EXPECT_EQ(ModeOf("real/Bar.Txt"), 0604u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"bar.txt", "real"}));
  EXPECT_EQ(Entries("real"), std::vector<std::string>{"Bar.Txt"});
}

TEST_F(ReplacementTest, AMissingTargetIsCreatedUnderItsNameAsGiven) {
  // The umask is fixed at 022 only for the first Replace, so the expected 0644 does not depend on
  // the mask the runner started with.
  mode_t mask = umask(022);
  Replace("GORVO.CFG", "", "cfg");
  umask(mask);
  EXPECT_EQ(Entries(), std::vector<std::string>{"GORVO.CFG"});
  EXPECT_EQ(ModeOf("GORVO.CFG"), 0644u);
  Replace("gorvo.cfg", "", "again");  // now found in its own case
  EXPECT_EQ(Entries(), std::vector<std::string>{"GORVO.CFG"});
  EXPECT_EQ(ReadFileBytes("GORVO.CFG"), "again");
}

// The leftover 3rdparty.hol matches the temporary name in any case and is a link to victim, so
// writing through it would change victim. The expected result is victim unchanged and the link
// gone.
TEST_F(ReplacementTest, ALeftoverTemporaryFileIsMadeAfreshNotWrittenThrough) {
  WriteFileBytes("3RDPARTY.DAT", "old");
  WriteFileBytes("victim", "keep");
  fs::create_symlink("victim", "3rdparty.hol");  // left behind, pointing elsewhere
  Replace("3rdparty.dat", "3RDPARTY.HOL", "new");
  EXPECT_EQ(ReadFileBytes("victim"), "keep");
  EXPECT_EQ(ReadFileBytes("3RDPARTY.DAT"), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"3RDPARTY.DAT", "victim"}));
}

TEST_F(ReplacementTest, OwnerAndGroupAreKept) {
  // Giving a file to other ids needs root, so other users skip; the ids are arbitrary values that
  // must survive the swap.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  WriteFileBytes("bar.txt", "old");
  ASSERT_EQ(chown("bar.txt", 4321, 8765), 0);
  Replace("bar.txt", "GORVO.BAK", "new");
  struct stat status{};
  stat("bar.txt", &status);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
}

// Refusals raise ProgramHalt and leave their code in Runtime.ExitCode: "dir" finds the directory
// Dir and gives 5, and a missing parent directory gives 3. ResetRuntime clears that before the
// next part.
TEST_F(ReplacementTest, FailuresLeaveTheTargetAndNoTemporaryFile) {
  fs::create_directory("Dir");
  TextFile file;
  EXPECT_THROW(CreateReplacement(file, "dir", "x.tmp"), ProgramHalt);  // a directory is no file
  EXPECT_EQ(Runtime.ExitCode, 5);
  EXPECT_THROW(CreateReplacement(file, "nodir/x.txt", ""), ProgramHalt);
  EXPECT_EQ(Runtime.ExitCode, 3);
  ResetRuntime();

  WriteFileBytes("bar.txt", "old");
  FaultyFileSystem faulty;
  // Every Write fails with ENOSPC. The halt carries 101, and bar.txt and the directory are as they
  // were before.
  faulty.FailEvery("Write", ENOSPC);
  EXPECT_THROW(Replace("bar.txt", "GORVO.BAK", "new"), ProgramHalt);
  EXPECT_EQ(Runtime.ExitCode, 101);
  EXPECT_EQ(ReadFileBytes("bar.txt"), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Dir", "bar.txt"}));
}

// ---- stopping and failing at every step of a rewrite ----

const std::string OldList =
    "; LORD other places\r\nC:/DOORS/XYZ/XYZ.EXE *\r\n`2Xyz\r\n"
    "/srv/bbs/gorvo/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n" + std::string(300, 'L') + "\r\n`0Long\r\n";
const std::string NewList =
    "; LORD other places\r\nC:/DOORS/XYZ/XYZ.EXE *\r\n`2Xyz\r\n" + std::string(300, 'L') + "\r\n`0Long\r\n";

// The uninstall's copy: every line but the program's entry, through the temporary file.
void RewriteList() {
  TextFile list;
  TextFile copy;
  OpenRewrite(list, copy, "3RDPARTY.DAT", "3RDPARTY.HOL");
  ShortText line;
  // skipNext drops the line after a GORVO.EXE line, which is the entry's display name. On OldList
  // the /srv line and the `@G line go, which gives NewList. std::exchange clears the flag as it is
  // read, so only one line is dropped.
  bool skipNext = false;
  while (!AtEndOfFile(list)) {
    ReadLineStart(list, line);
    if (UpperText(line).find("GORVO.EXE") != std::string::npos) {
      skipNext = true;
      SkipRestOfLine(list);
    } else if (!std::exchange(skipNext, false)) {
      WriteText(copy, line);
      CopyRestOfLine(list, copy);
    } else {
      SkipRestOfLine(list);
    }
  }
  // Only this commit replaces 3RDPARTY.DAT, so a stop before it leaves OldList.
  CommitReplacement(copy);
  CloseFile(list);
}

class RewriteFaultTest : public ::testing::Test {
 protected:
  Headless headless;
  TempDirectory directory;

  void SetUp() override { Fresh(); }
  // Removes everything, leftover temporaries included, and writes a lower-case 3rdparty.dat with
  // mode 0640 for ExpectOldOrNew to check.
  static void Fresh() {
    for (const std::string& name : Entries()) fs::remove_all(name);
    WriteFileBytes("3rdparty.dat", OldList);
    chmod("3rdparty.dat", 0640);
  }
  // The calls a clean rewrite makes.
  static int CleanCalls() {
    // No fault is set, so this only logs and counts the calls of a normal rewrite; setting
    // VZ_SHOW_CALLS in the environment prints the log.
    FaultyFileSystem faulty;
    RewriteList();
    if (getenv("VZ_SHOW_CALLS") != nullptr)
      for (const std::string& call : faulty.Log()) std::printf("[          ]   %s\n", call.c_str());
    return faulty.Calls();
  }
  // The list, as the program finds it by name, holds its old or its new lines, never anything
  // else, and keeps its name and mode.
  static void ExpectOldOrNew(const std::string& step) {
    ASSERT_EQ(ResolveName("3RDPARTY.DAT").Path, "3rdparty.dat") << step;
    std::string content = ReadFileBytes("3rdparty.dat");
    EXPECT_TRUE(content == OldList || content == NewList) << step;
    EXPECT_EQ(ModeOf("3rdparty.dat"), 0640u) << step;
  }
};

// For stop 1 to calls+1, a forked child rewrites the list with a kill at call stop; call calls+1
// never comes, so that child exits 0. Forking keeps the kill out of the test process. Each result
// must be old or new, and a plain rewrite must then finish the list past any temporary the child
// left.
TEST_F(RewriteFaultTest, StoppedAtAnyStepTheListIsWholeAndTheNextRunFinishesIt) {
  const int calls = CleanCalls();
  ASSERT_GT(calls, 10);
  int oldSeen = 0, newSeen = 0;
  for (int stop = 1; stop <= calls + 1; ++stop) {
    Fresh();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyFileSystem faulty;
      faulty.KillAtCall(stop);
      try {
        RewriteList();
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::string step = "stopped at call " + std::to_string(stop);
    if (stop <= calls) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << step;
    }
    ExpectOldOrNew(step);
    (ReadFileBytes("3rdparty.dat") == OldList ? oldSeen : newSeen)++;

    RewriteList();  // a leftover temporary file does not disturb the next run
    EXPECT_EQ(ReadFileBytes("3rdparty.dat"), NewList) << step;
    EXPECT_EQ(Entries(), std::vector<std::string>{"3rdparty.dat"}) << step;
  }
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
  RecordProperty("StopPoints", calls + 1);
  std::printf("[          ] %d stop points, %d left the old list, %d the new\n", calls + 1, oldSeen, newSeen);
}

// Each call in turn fails with EIO. The rewrite either halts with code 162 or completes with
// NewList, and either way only 3rdparty.dat remains; more than half of the calls must lead to a
// halt.
TEST_F(RewriteFaultTest, AFailureAtAnyStepLeavesTheOldListOrTheNewAndNoTemporaryFile) {
  const int calls = CleanCalls();
  int failedRuns = 0;
  for (int failing = 1; failing <= calls; ++failing) {
    Fresh();
    ResetRuntime();
    bool completed = false;
    {
      FaultyFileSystem faulty;
      faulty.FailCall(failing, EIO);
      try {
        RewriteList();
        completed = true;
      } catch (const ProgramHalt&) {
        ++failedRuns;
      }
    }
    std::string step = "call " + std::to_string(failing) + " failed";
    ExpectOldOrNew(step);
    if (completed) {
      EXPECT_EQ(ReadFileBytes("3rdparty.dat"), NewList) << step;
    } else {
      EXPECT_EQ(Runtime.ExitCode, 162) << step;
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"3rdparty.dat"}) << step;
  }
  EXPECT_GT(failedRuns, calls / 2);
}

}  // namespace
}  // namespace vz
