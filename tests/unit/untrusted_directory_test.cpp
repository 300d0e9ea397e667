// LORD's directory usually belongs to the BBS's user while the sysop runs the program as root:
// whatever it holds is untrusted. Planted links, FIFOs, devices, a list swapped or appended to
// during a rewrite, two runs at once and two spellings of one name must never make the program
// change a file it did not mean, hang, or lose someone else's lines. Every refusal is error 5
// with a note naming the file, and leaves no temporary file and no changed byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/announce.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "app/uninstall.h"
#include "sys/clock.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/installer_fixture.h"
#include "tests/support/text_file_steps.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

const std::string List = ";list\r\na.exe\r\nA\r\n/igm/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\nb.exe\r\nB\r\n";
const std::string ListWithout = ";list\r\na.exe\r\nA\r\nb.exe\r\nB\r\n";
const std::string Secret = "root: secret\r\nline 2\r\nline 3\r\n";

// A user id other than the running root's, given to planted files with chown or lchown.
constexpr uid_t OtherUser = 65534;

// A test that would hang on a FIFO is ended by SIGALRM instead.
struct Watchdog {
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  // Cancels any alarm still pending, so later tests are not killed.
  ~Watchdog() { alarm(0); }
};

bool NotesSay(const std::string& text) { return UserNotesText().find(text) != std::string::npos; }

// Uses lstat, so a symbolic link reports its own mode and S_ISLNK can see it; a failed call is
// reported with its path.
mode_t ModeOf(const std::string& path) {
  struct stat status{};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

// The files of the LORD directory touched by each action.
struct Action {
  const char* name;
  const char* file;
  void (*run)();
};

// Five actions, three of them on 3RDPARTY.DAT. Loops over this table apply each attack to every
// place the program writes or reads in the lord directory.
const Action Actions[] = {
    {"uninstall's rewrite", "3RDPARTY.DAT", [] { RemoveOtherPlacesEntry(); }},
    {"install's scan", "3RDPARTY.DAT", [] { FindOtherPlacesEntry(); }},
    {"install's append", "3RDPARTY.DAT", [] { AddOtherPlacesEntry(ProgramDir); }},
    {"daily news append", "LOGNOW.TXT", [] { AnnounceInDailyNews(); }},
    {"bar rewrite", "bar.txt", [] { AnnounceInBar(); }},
};

class UntrustedDirectoryTest : public InstallerTest {
 protected:
  UntrustedDirectoryTest() {
    fs::create_directory("lord");
    IgmConfig.LordDirectory = dir.Dir() + "lord/";
    ProgramDir = dir.Dir() + "igm/";
  }
  // Sorted file names, so a comparison with the expected set ignores directory order and catches
  // any leftover temporary file.
  static std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator("lord")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Each loop iteration calls this, so one case's planted files cannot affect the next.
  static void Fresh() {
    fs::remove_all("lord");
    fs::create_directory("lord");
  }
  // A new LORD directory with every file Install changes, and the IGM's GORVO.CFG naming it.
  void FreshLordForInstall() {
    Fresh();
    ResetRuntime();
    WriteFileBytes("lord/LORD.EXE", "MZ");
    WriteFileBytes("lord/3RDPARTY.DAT", "a.exe\r\nA\r\n");
    WriteFileBytes("lord/LOGNOW.TXT", "news\r\n");
    WriteFileBytes("lord/bar.txt", "bar\r\n");
    // The config points at this lord/, and Enter at the prompt accepts that directory.
    WriteFileBytes("igm/GORVO.CFG", dir.Dir() + "lord/\r\n5\r\nline3\r\n9\r\n");
  }
  // Runs `work` in a child process; its exit status as waitpid gives it.
  static pid_t StartChild(const std::function<void()>& work) {
    pid_t child = fork();
    // Child only. A ProgramHalt becomes Runtime.ExitCode, any other exception becomes 99, and a
    // normal return becomes 0. _exit skips exit handlers and gtest's teardown in the child.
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
    return child;
  }
  static int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal is reported as 128 plus the signal number, so a crash never looks
    // like a clean 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

// For each action, the file is a symbolic link owned by OtherUser that points at a root-only
// victim. The run must refuse with 5 and name the link. The victim keeps its bytes and its 0600
// mode, and the link itself is left in place.
TEST_F(UntrustedDirectoryTest, AnotherUsersLinkIsRefusedAndItsTargetUntouched) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  for (const Action& action : Actions) {
    Fresh();
    ResetRuntime();
    WriteFileBytes("victim", Secret);
    chmod("victim", 0600);
    const std::string link = std::string("lord/") + action.file;
    ASSERT_EQ(symlink((dir.Dir() + "victim").c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), OtherUser, OtherUser), 0);
    EXPECT_EQ(RunToEnd(action.run), 5) << action.name;
    EXPECT_TRUE(NotesSay(link + " is a symbolic link owned by another user: refused")) << action.name;
    EXPECT_EQ(ReadFileBytes("victim"), Secret) << action.name;
    EXPECT_EQ(ModeOf("victim") & 07777, 0600u) << action.name;
    EXPECT_TRUE(S_ISLNK(ModeOf(link))) << action.name;
    EXPECT_EQ(Entries(), std::vector<std::string>{action.file}) << action.name;
  }
}

// Now the file is a hard link to a world-writable file owned by OtherUser. The scan is skipped
// because it only reads.
TEST_F(UntrustedDirectoryTest, AnotherUsersHardLinkIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  for (const Action& action : Actions) {
    if (std::string(action.name) == "install's scan") continue;  // reading another user's file is no harm
    Fresh();
    ResetRuntime();
    WriteFileBytes("victim", Secret);
    chmod("victim", 0666);  // writable by anyone: only the rule keeps it
    ASSERT_EQ(chown("victim", OtherUser, OtherUser), 0);
    const std::string link = std::string("lord/") + action.file;
    ASSERT_EQ(::link("victim", link.c_str()), 0);
    EXPECT_EQ(RunToEnd(action.run), 5) << action.name;
    EXPECT_TRUE(NotesSay(link + " has more than one name (a hard link) and belongs to another user: refused"))
        << action.name << UserNotesText();
    EXPECT_EQ(ReadFileBytes("victim"), Secret) << action.name;
    EXPECT_EQ(Entries(), std::vector<std::string>{action.file}) << action.name;
  }
  // The running user's own file with two names is written as any other.
  Fresh();
  ResetRuntime();
  WriteFileBytes("own", List);
  ASSERT_EQ(::link("own", "lord/3RDPARTY.DAT"), 0);
  EXPECT_EQ(RunToEnd([] { AddOtherPlacesEntry(ProgramDir); }), -1);
  EXPECT_NE(ReadFileBytes("own"), List);
}

// The same hard-link rule applies to ERROR.LOG when appending or creating, but a plain read of it
// is still allowed.
TEST_F(UntrustedDirectoryTest, AnotherUsersHardLinkAsTheLogOrANewFileIsNeverCut) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  WriteFileBytes("victim", Secret);
  ASSERT_EQ(chown("victim", OtherUser, OtherUser), 0);
  ASSERT_EQ(::link("victim", "ERROR.LOG"), 0);
  TextFile log;
  BindFile(log, "ERROR.LOG");
  TryOpenForAppending(log);
  EXPECT_EQ(TakeIoResult(), 5);
  TryCreateForWriting(log);  // O_TRUNC: the file is looked at before it could be cut
  EXPECT_EQ(TakeIoResult(), 5);
  EXPECT_TRUE(NotesSay("ERROR.LOG has more than one name (a hard link) and belongs to another user: refused"));
  EXPECT_EQ(ReadFileBytes("victim"), Secret);
  // Read, it is a file as any other.
  TryOpenForReading(log);
  EXPECT_EQ(TakeIoResult(), 0);
  CloseFile(log);
}

// A directory or FIFO placed at a temporary name must be refused before anything else changes. The
// Watchdog ends the test if a FIFO open blocks.
TEST_F(UntrustedDirectoryTest, ATemporaryNameThatIsNoFileIsRefusedBeforeAnyChange) {
  struct Kind {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Kind kinds[] = {
      {"directory", [](const std::string& path) { ASSERT_TRUE(fs::create_directory(path)); }},
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }},
  };
  Watchdog watchdog(20);
  fs::create_directory("igm");
  for (const Kind& kind : kinds) {
    // Install checks GORVO.BAK before its first change.
    FreshLordForInstall();
    kind.make("lord/GORVO.BAK");
    headless.display.Press(KeyEnter);
    EXPECT_EQ(RunToEnd([] { InstallIgm(); }), 5) << kind.name;
    EXPECT_EQ(UserNotesText(),
              "vazazizi: " + dir.Dir() + "lord/GORVO.BAK is not a regular file: refused: nothing was installed\n")
        << kind.name;
    EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), "a.exe\r\nA\r\n") << kind.name;
    EXPECT_EQ(ReadFileBytes("lord/LOGNOW.TXT"), "news\r\n") << kind.name;
    EXPECT_EQ(ReadFileBytes("lord/bar.txt"), "bar\r\n") << kind.name;

    // Uninstall's rewrite refuses a 3RDPARTY.HOL before it writes anything.
    Fresh();
    ResetRuntime();
    WriteFileBytes("lord/3RDPARTY.DAT", List);
    kind.make("lord/3RDPARTY.HOL");
    EXPECT_EQ(RunToEnd(RemoveOtherPlacesEntry), 5) << kind.name;
    EXPECT_EQ(UserNotesText(), "vazazizi: " + dir.Dir() + "lord/3RDPARTY.HOL is not a regular file: refused\n")
        << kind.name;
    EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), List) << kind.name;
    // Both names remain: the planted 3RDPARTY.HOL is neither removed nor replaced.
    EXPECT_EQ((Entries()), (std::vector<std::string>{"3RDPARTY.DAT", "3RDPARTY.HOL"})) << kind.name;
  }
}

// A link owned by the running user is followed: the target is rewritten and 3RDPARTY.DAT stays a
// link rather than becoming a plain file.
TEST_F(UntrustedDirectoryTest, OwnLinkIsFollowedAndStays) {
  WriteFileBytes("real.dat", List);
  ASSERT_EQ(symlink((dir.Dir() + "real.dat").c_str(), "lord/3RDPARTY.DAT"), 0);
  EXPECT_EQ(RunToEnd(RemoveOtherPlacesEntry), -1);
  EXPECT_EQ(ReadFileBytes("real.dat"), ListWithout);
  EXPECT_TRUE(S_ISLNK(ModeOf("lord/3RDPARTY.DAT")));
}

// Each kind is tried against every action, 15 runs in all. A FIFO or a link to a device must be
// refused before it is read or written.
TEST_F(UntrustedDirectoryTest, WhatIsNoRegularFileIsRefusedAtOnce) {
  struct Kind {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Kind kinds[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }},
      {"link to /dev/zero", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
      {"link to /dev/null", [](const std::string& path) { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); }},
  };
  Watchdog watchdog(20);
  for (const Kind& kind : kinds) {
    for (const Action& action : Actions) {
      Fresh();
      ResetRuntime();
      const std::string path = std::string("lord/") + action.file;
      kind.make(path);
      const std::string step = std::string(action.name) + " on a " + kind.name;
      EXPECT_EQ(RunToEnd(action.run), 5) << step;
      EXPECT_TRUE(NotesSay(" is not a regular file: refused")) << step << UserNotesText();
      EXPECT_EQ(Entries(), std::vector<std::string>{action.file}) << step;
    }
  }
  // The last run was the bar rewrite on the /dev/null link, and that link is still in place.
  EXPECT_TRUE(S_ISLNK(ModeOf("lord/bar.txt")));
}

// 07755 comes back as 0755: the rewritten file keeps the permission bits but drops setuid, setgid
// and sticky.
TEST_F(UntrustedDirectoryTest, SetIdAndStickyBitsAreNeverCopied) {
  WriteFileBytes("lord/3RDPARTY.DAT", List);
  chmod("lord/3RDPARTY.DAT", 07755);
  EXPECT_EQ(RunToEnd(RemoveOtherPlacesEntry), -1);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), ListWithout);
  EXPECT_EQ(ModeOf("lord/3RDPARTY.DAT") & 07777, 0755u);
}

// The number of file-system calls of one uninstall rewrite of `List`.
int RewriteCalls() {
  WriteFileBytes("lord/3RDPARTY.DAT", List);
  FaultyFileSystem count;
  RemoveOtherPlacesEntry();
  return count.Calls();
}

// Before each counted call in turn, the list is replaced by renaming a setuid file over it.
// Whenever the setuid bit survives, the content must still be the planted one, never the rewrite.
// At least one step has to be caught and refused with the note.
TEST_F(UntrustedDirectoryTest, ListSwappedAtAnyStepNeverGetsTheNewContentWithItsMode) {
  const int calls = RewriteCalls();
  const std::string evil = "evil program\r\n";
  int refused = 0;
  for (int step = 1; step <= calls; ++step) {
    Fresh();
    ResetRuntime();
    WriteFileBytes("lord/3RDPARTY.DAT", List);
    int code;
    {
      FaultyFileSystem faulty;
      faulty.BeforeCall(step, [&] {
        WriteFileBytes("lord/evil", evil);
        chmod("lord/evil", 04755);
        rename("lord/evil", "lord/3RDPARTY.DAT");
      });
      code = RunToEnd(RemoveOtherPlacesEntry);
    }
    const std::string at = "swapped before call " + std::to_string(step);
    const std::string content = ReadFileBytes("lord/3RDPARTY.DAT");
    if ((ModeOf("lord/3RDPARTY.DAT") & S_ISUID) != 0) {
      EXPECT_EQ(content, evil) << at;
    }
    if (code == 5) {
      ++refused;
      EXPECT_EQ(content, evil) << at;
      EXPECT_TRUE(NotesSay("3RDPARTY.DAT was changed by another program while it was being rewritten")) << at;
    } else {
      EXPECT_EQ(code, -1) << at;
    }
    // In every outcome only 3RDPARTY.DAT remains, with no temporary 3RDPARTY.HOL.
    EXPECT_EQ(Entries(), std::vector<std::string>{"3RDPARTY.DAT"}) << at;
  }
  EXPECT_GT(refused, 0);
}

// Before each counted call, another writer appends two lines. Every run must still succeed and
// keep the appended lines after the removed entry.
TEST_F(UntrustedDirectoryTest, LinesAppendedAtAnyStepOfARewriteAreKept) {
  const int calls = RewriteCalls();
  const std::string appended = "c.exe\r\nC\r\n";
  for (int step = 1; step <= calls; ++step) {
    Fresh();
    ResetRuntime();
    WriteFileBytes("lord/3RDPARTY.DAT", List);
    {
      FaultyFileSystem faulty;
      faulty.BeforeCall(step, [&] {
        int handle = open("lord/3RDPARTY.DAT", O_WRONLY | O_APPEND);
        ASSERT_EQ(write(handle, appended.data(), appended.size()), static_cast<ssize_t>(appended.size()));
        close(handle);
      });
      EXPECT_EQ(RunToEnd(RemoveOtherPlacesEntry), -1) << step;
    }
    EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), ListWithout + appended) << "appended before call " << step;
    EXPECT_EQ(Entries(), std::vector<std::string>{"3RDPARTY.DAT"}) << step;
  }
}

// An inner rewrite that drops b.exe runs before each counted call of an outer rewrite that drops
// GORVO. The inner change always survives, and the outer one either finishes or is refused with
// GORVO still present.
TEST_F(UntrustedDirectoryTest, ARewriteInsideAnotherAtAnyStepNeverLosesItsChange) {
  WriteFileBytes("lord/3RDPARTY.DAT", List);
  int calls;
  {
    FaultyFileSystem count;
    RewriteWithout("lord/3RDPARTY.DAT", "lord/3RDPARTY.HOL", "GORVO");
    calls = count.Calls();
  }
  int refused = 0;
  for (int step = 1; step <= calls; ++step) {
    Fresh();
    ResetRuntime();
    WriteFileBytes("lord/3RDPARTY.DAT", List);
    int code;
    {
      FaultyFileSystem faulty;
      faulty.BeforeCall(step, [] { RewriteWithout("lord/3RDPARTY.DAT", "lord/3RDPARTY.HOL", "b.exe"); });
      code = RunToEnd([] { RewriteWithout("lord/3RDPARTY.DAT", "lord/3RDPARTY.HOL", "GORVO"); });
    }
    const std::string at = "second rewrite before call " + std::to_string(step);
    const std::string content = ReadFileBytes("lord/3RDPARTY.DAT");
    EXPECT_EQ(content.find("b.exe"), std::string::npos) << at;  // the inner rewrite's change stays
    if (code == 5) {
      ++refused;
      EXPECT_NE(content.find("GORVO"), std::string::npos) << at;
    } else {
      EXPECT_EQ(code, -1) << at;
      EXPECT_EQ(content.find("GORVO"), std::string::npos) << at;
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"3RDPARTY.DAT"}) << at;
  }
  EXPECT_GT(refused, 0);
}

// Two forked rewrites of a 60000-line list, about a megabyte, run at once, each removing one
// marker line. The end result must lack both markers, in each of three rounds.
TEST_F(UntrustedDirectoryTest, TwoProcessesRewritingAtOnceKeepBothChanges) {
  std::string big;
  for (int i = 0; i < 60000; ++i) big += "filler line " + std::to_string(i) + "\r\n";
  const std::string marked = "FIRST mark\r\n" + big + "SECOND mark\r\n";
  for (int round = 0; round < 3; ++round) {
    WriteFileBytes("lord/3RDPARTY.DAT", marked);
    auto rewrite = [](const char* mark) {
      return [mark] {
        // The lock wait uses the real clock, so both children actually wait on each other.
        SetClock(nullptr);  // the lock is waited for in real time
        RewriteWithout("lord/3RDPARTY.DAT", "lord/3RDPARTY.HOL", mark);
      };
    };
    const pid_t first = StartChild(rewrite("FIRST"));
    const pid_t second = StartChild(rewrite("SECOND"));
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(second), 0);
    EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), big) << "round " << round;
    EXPECT_EQ(Entries(), std::vector<std::string>{"3RDPARTY.DAT"});
  }
}

// Keys are queued before the forks, so each child process gets its own copy of the same three
// keys.
TEST_F(UntrustedDirectoryTest, TwoInstallsAtOnceAddOneEntry) {
  fs::create_directory("igm");
  WriteFileBytes("lord/LORD.EXE", "MZ");
  WriteFileBytes("lord/3RDPARTY.DAT", "a.exe\r\nA\r\n");
  WriteFileBytes("igm/GORVO.CFG", dir.Dir() + "lord/\r\n5\r\nline3\r\n9\r\n");
  headless.display.Press(KeyEnter);   // the stored directory
  headless.display.Press('n');  // no announcement, or the MORE pause of "already installed"
  headless.display.Press(' ');
  auto install = [] { _exit(InstallIgm() ? 0 : 1); };
  const pid_t first = StartChild(install);
  const pid_t second = StartChild(install);
  const int a = Wait(first), b = Wait(second);
  EXPECT_EQ(a + b, 1) << a << " " << b;  // one installed, the other found it installed
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"),
            "a.exe\r\nA\r\n" + ProgramDir + "GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
}

// Only the three 3RDPARTY.DAT actions take part. With two spellings present, each refuses, and
// neither file's bytes change.
TEST_F(UntrustedDirectoryTest, TwoSpellingsOfTheListAreBothLeftAlone) {
  for (const Action& action : Actions) {
    if (std::string(action.file) != "3RDPARTY.DAT") continue;
    Fresh();
    ResetRuntime();
    WriteFileBytes("lord/3RDPARTY.DAT", List);
    WriteFileBytes("lord/3rdparty.dat", "x.exe\r\nX\r\n");
    EXPECT_EQ(RunToEnd(action.run), 5) << action.name;
    EXPECT_TRUE(NotesSay("3RDPARTY.DAT and 3rdparty.dat both exist in " + dir.Dir() + "lord/: remove one"))
        << action.name << UserNotesText();
    EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), List) << action.name;
    EXPECT_EQ(ReadFileBytes("lord/3rdparty.dat"), "x.exe\r\nX\r\n") << action.name;
    EXPECT_EQ((Entries()), (std::vector<std::string>{"3RDPARTY.DAT", "3rdparty.dat"})) << action.name;
  }
}

// Each blocker makes a single file unusable. Install must stop with 5 before changing any file,
// including the ones it would have handled earlier.
TEST_F(UntrustedDirectoryTest, InstallChecksEveryFileBeforeItChangesOne) {
  struct Blocker {
    const char* file;
    std::function<void(const std::string&)> make;
    const char* note;
  };
  auto readOnly = [](const std::string& path) { chmod(path.c_str(), 0444); };
  const Blocker blockers[] = {
      {"3RDPARTY.DAT", readOnly, "lord/3RDPARTY.DAT is read-only: nothing was installed"},
      {"LOGNOW.TXT", readOnly, "lord/LOGNOW.TXT is read-only: nothing was installed"},
      {"bar.txt", readOnly, "lord/bar.txt is read-only: nothing was installed"},
      {"bar.txt",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
       },
       "lord/bar.txt is not a regular file: refused"},
  };
  Watchdog watchdog(20);
  fs::create_directory("igm");
  for (const Blocker& blocker : blockers) {
    FreshLordForInstall();
    blocker.make(std::string("lord/") + blocker.file);
    headless.display.Press(KeyEnter);
    EXPECT_EQ(RunToEnd([] { InstallIgm(); }), 5) << blocker.note;
    EXPECT_TRUE(NotesSay(blocker.note)) << UserNotesText();
    EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), "a.exe\r\nA\r\n") << blocker.note;
    EXPECT_EQ(ReadFileBytes("lord/LOGNOW.TXT"), "news\r\n") << blocker.note;
    // A FIFO bar.txt is not read back, since reading it could block.
    if (S_ISREG(ModeOf("lord/bar.txt"))) {
      EXPECT_EQ(ReadFileBytes("lord/bar.txt"), "bar\r\n") << blocker.note;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"3RDPARTY.DAT", "LOGNOW.TXT", "LORD.EXE", "bar.txt"}));
  }
}

// Root can usually delete a read-only file, but EraseIfExists refuses with 5 and leaves gorvo.doc,
// while the writable gorvo.exe is erased.
TEST_F(UntrustedDirectoryTest, AutoDeletionRefusesAReadOnlyFile) {
  WriteFileBytes("gorvo.doc", "doc");
  chmod("gorvo.doc", 0444);
  WriteFileBytes("gorvo.exe", "MZ");
  EraseIfExists("gorvo.exe");
  EXPECT_EQ(TakeIoResult(), 0);
  EraseIfExists("gorvo.doc");
  EXPECT_EQ(TakeIoResult(), 5);
  EXPECT_TRUE(fs::exists("gorvo.doc"));
  EXPECT_FALSE(fs::exists("gorvo.exe"));
}

TEST_F(UntrustedDirectoryTest, AReadOnlyListIsNotRewritten) {
  WriteFileBytes("lord/3RDPARTY.DAT", List);
  chmod("lord/3RDPARTY.DAT", 0444);
  EXPECT_EQ(RunToEnd(RemoveOtherPlacesEntry), 5);
  EXPECT_TRUE(NotesSay("lord/3RDPARTY.DAT is read-only")) << UserNotesText();
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), List);
  EXPECT_EQ(Entries(), std::vector<std::string>{"3RDPARTY.DAT"});
}

// A dangling link owned by OtherUser must be refused for both create and append, so "planted"
// never appears.
TEST_F(UntrustedDirectoryTest, ErrorLogFollowsTheSameLinkRule) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  // A dangling link of another user's: not created through.
  ASSERT_EQ(symlink((dir.Dir() + "planted").c_str(), "ERROR.LOG"), 0);
  ASSERT_EQ(lchown("ERROR.LOG", OtherUser, OtherUser), 0);
  TextFile log;
  BindFile(log, "ERROR.LOG");
  TryCreateForWriting(log);
  EXPECT_EQ(TakeIoResult(), 5);
  TryOpenForAppending(log);
  EXPECT_EQ(TakeIoResult(), 5);
  EXPECT_FALSE(fs::exists("planted"));
  // A read-only log is not written, by root either.
  fs::remove("ERROR.LOG");
  WriteFileBytes("ERROR.LOG", "old report\r\n");
  chmod("ERROR.LOG", 0444);
  TryOpenForAppending(log);
  EXPECT_EQ(TakeIoResult(), 5);
  TryCreateForWriting(log);
  EXPECT_EQ(TakeIoResult(), 5);
  EXPECT_EQ(ReadFileBytes("ERROR.LOG"), "old report\r\n");
}

// A global, because the stop check is set with a captureless lambda.
int stopChecks = 0;

// 8 << 20 is 8388608 bytes with no line end. The stop check runs during the read, and the third
// call halts with 255, leaving the list untouched and no temporary file behind.
TEST_F(UntrustedDirectoryTest, AStopRequestIsHonouredInsideOneHugeLine) {
  WriteFileBytes("lord/3RDPARTY.DAT", std::string(8 << 20, 'x'));
  stopChecks = 0;
  SetStopCheck([] {
    if (++stopChecks == 3) Halt(255);
  });
  EXPECT_EQ(RunToEnd(RemoveOtherPlacesEntry), 255);
  SetStopCheck(nullptr);
  EXPECT_EQ(stopChecks, 3);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), std::string(8 << 20, 'x'));
  EXPECT_EQ(Entries(), std::vector<std::string>{"3RDPARTY.DAT"});
}

}  // namespace
}  // namespace vz
