// Run by root from a module directory that another user owns (the BBS's user, who can also
// write GORVO.CFG and LORD's directory), the program does its file work with that user's rights:
// it reaches what that user could and nothing of root's. Every test here needs root; each gives
// the rights back at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/announce.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "app/program_start.h"
#include "app/uninstall.h"
#include "errors/error_report.h"
#include "sys/file_rights.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

constexpr uid_t Owner = 65534;  // nobody, whose group is nogroup (65534)
constexpr gid_t OwnersGroup = 65534;
const std::string Secret = "root's own\r\n";
const std::string List = "a.exe\r\nA\r\n";

struct stat StatusOf(const std::string& path) {
  struct stat status{};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

bool NotesSay(const std::string& text) { return UserNotesText().find(text) != std::string::npos; }

void GiveToOwner(const fs::path& top) {
  ASSERT_EQ(lchown(top.c_str(), Owner, OwnersGroup), 0);
  for (const auto& entry : fs::recursive_directory_iterator(top))
    ASSERT_EQ(lchown(entry.path().c_str(), Owner, OwnersGroup), 0) << entry.path();
}

// The sandbox: igm/ (the current directory, as the program is started there) and lord/, both
// the owner's; the temporary directory above them stays root's.
class OwnerRightsTest : public InstallerTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "taking another user's rights needs root";
    ResetRuntime();
    ASSERT_EQ(chmod(dir.Dir().c_str(), 0755), 0);
    fs::create_directory("igm");
    fs::create_directory("lord");
    lordDir = dir.Dir() + "lord/";
    WriteFileBytes("lord/LORD.EXE", "lord");  // native: no note about a DOS program
    WriteFileBytes("lord/3RDPARTY.DAT", List);
    WriteFileBytes("lord/LOGNOW.TXT", "news\r\n");
    WriteFileBytes("lord/bar.txt", "bar\r\n");
    WriteFileBytes("igm/GORVO.CFG", lordDir + "\r\n5\r\nline3\r\n9\r\n");
    GiveToOwner("igm");
    GiveToOwner("lord");
    WriteFileBytes("secret", Secret);  // root's, readable by root alone
    ASSERT_EQ(chmod("secret", 0600), 0);
    fs::current_path("igm");
    ProgramDir = dir.Dir() + "igm/";
    IgmConfig.LordDirectory = lordDir;
  }
  void TearDown() override {
    RestoreStartingRights();
    if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
    fs::current_path(dir.Path());
    ResetRuntime();
  }
  static void TakeRights() {
    std::string reason;
    ASSERT_TRUE(TakeDirectoryOwnersRights(".", reason)) << reason;
  }
  // A root-owned file with a second name in lord/, writable by anyone: only the rules keep it.
  void PlantHardLink(const std::string& name) {
    const std::string victim = dir.Dir() + "victim-" + name;
    WriteFileBytes(victim, Secret);
    ASSERT_EQ(chmod(victim.c_str(), 0666), 0);
    ASSERT_EQ(link(victim.c_str(), name.c_str()), 0);
  }

  std::string lordDir;
  std::string mounted;  // a mount point to take away at the end
};

TEST_F(OwnerRightsTest, FileWorkRunsAsTheOwnerOfAnotherUsersDirectoryAndRootsRightsComeBack) {
  // A directory of root's keeps root's rights.
  fs::current_path(dir.Path());
  TakeRights();
  EXPECT_EQ(FileAccessUser(), 0u);
  EXPECT_EQ(WorkingAsOwnerNote(), "");
  fs::current_path("igm");

  TakeRights();
  EXPECT_EQ(FileAccessUser(), Owner);
  EXPECT_EQ(open("../secret", O_RDONLY), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(open("../made-by-owner", O_WRONLY | O_CREAT | O_EXCL, 0644), -1);  // root's directory
  const int made = open("made-here", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(made, 0);
  close(made);
  EXPECT_EQ(StatusOf("made-here").st_uid, Owner);
  EXPECT_EQ(StatusOf("made-here").st_gid, OwnersGroup);
  EXPECT_EQ(WorkingAsOwnerNote(),
            "run by root, it works with the rights of nobody, who owns " + dir.Dir() +
                "igm/, and nobody was refused access: give nobody read and write access to LORD's directory and "
                "its files (chown -R, or chmod -R g+rw with nobody in their group)");

  RestoreStartingRights();
  EXPECT_EQ(FileAccessUser(), 0u);
  const int secret = open("../secret", O_RDONLY);
  EXPECT_GE(secret, 0);
  close(secret);
}

TEST_F(OwnerRightsTest, AUserWithoutAPasswdEntryGetsTheDirectorysGroupButNeverRoots) {
  constexpr uid_t Unnamed = 4242;
  for (gid_t directoryGroup : {gid_t{4343}, gid_t{0}}) {
    ASSERT_EQ(chown(".", Unnamed, directoryGroup), 0);
    TakeRights();
    EXPECT_EQ(FileAccessUser(), Unnamed);
    fs::remove("made");
    const int made = open("made", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(made, 0);
    close(made);
    EXPECT_EQ(StatusOf("made").st_uid, Unnamed);
    EXPECT_EQ(StatusOf("made").st_gid, directoryGroup != 0 ? directoryGroup : 65534u);
    EXPECT_NE(WorkingAsOwnerNote().find("the rights of uid 4242,"), std::string::npos) << WorkingAsOwnerNote();
    RestoreStartingRights();
  }
}

TEST_F(OwnerRightsTest, AHardLinkToRootsFileStaysUnchanged) {
  struct Case {
    const char* name;
    void (*run)();
  } const cases[] = {
      {"LOGNOW.TXT", [] { AnnounceInDailyNews(); }},
      {"3RDPARTY.DAT", [] { AddOtherPlacesEntry(ProgramDir); }},
  };
  for (const Case& c : cases) {
    ResetRuntime();
    RestoreStartingRights();  // the test's own set-up is root's
    fs::remove(lordDir + c.name);
    fs::current_path(lordDir);
    PlantHardLink(c.name);
    fs::current_path(ProgramDir);
    TakeRights();
    EXPECT_EQ(RunToEnd(c.run), 5) << c.name;
    EXPECT_TRUE(NotesSay(lordDir + c.name + " has more than one name (a hard link) and belongs to another user"))
        << UserNotesText();
    EXPECT_EQ(ReadFileBytes(dir.Dir() + "victim-" + c.name), Secret) << c.name;
  }
  // The error report: the log is not written, the error stays the one reported.
  ResetRuntime();
  RestoreStartingRights();
  PlantHardLink("ERROR.LOG");
  TakeRights();
  InstallErrorHandler();
  EXPECT_EQ(RunToEnd([] { RunError(run_error::FileNotFound); }), 2);
  RunExitHandlers();
  EXPECT_EQ(ProcessExitCode(), 2);
  EXPECT_EQ(UserNotesText(), "vazazizi: no error report in ERROR.LOG: File access denied\n");
  EXPECT_EQ(ReadFileBytes(dir.Dir() + "victim-ERROR.LOG"), Secret);
}

TEST_F(OwnerRightsTest, AConfigPointingAtRootsDirectoryLeavesItsListAndFilesAlone) {
  fs::create_directory(dir.Dir() + "rootlord");
  const std::string rootLord = dir.Dir() + "rootlord/";
  const std::string rootList = List + ProgramDir + "GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
  WriteFileBytes(rootLord + "LORD.EXE", "MZ");
  WriteFileBytes(rootLord + "3RDPARTY.DAT", rootList);
  WriteFileBytes(rootLord + "gorvo.dat", "data");
  WriteFileBytes("GORVO.CFG", rootLord + "\r\n5\r\nline3\r\n9\r\n");  // written by the owner
  ASSERT_EQ(chown("GORVO.CFG", Owner, OwnersGroup), 0);
  TakeRights();
  const std::string working = "vazazizi: run by root, it works with the rights of nobody, who owns " + ProgramDir;

  // Uninstall asks nothing first: its rewrite cannot begin.
  EXPECT_EQ(RunToEnd(UninstallIgm), 5);
  EXPECT_NE(UserNotesText().find(working), std::string::npos) << UserNotesText();
  EXPECT_EQ(ReadFileBytes(rootLord + "3RDPARTY.DAT"), rootList);
  EXPECT_EQ(ReadFileBytes(rootLord + "gorvo.dat"), "data");
  EXPECT_FALSE(fs::exists(rootLord + "3RDPARTY.HOL"));

  // Install: its check before the first change finds the list out of reach.
  ResetRuntime();
  RestoreStartingRights();
  WriteFileBytes(rootLord + "3RDPARTY.DAT", List);  // root's own write
  TakeRights();
  headless.display.Press(KeyEnter);
  EXPECT_EQ(RunToEnd([] { InstallIgm(); }), 5);
  EXPECT_TRUE(NotesSay(rootLord + "3RDPARTY.DAT: Permission denied: nothing was installed")) << UserNotesText();
  EXPECT_NE(UserNotesText().find(working), std::string::npos) << UserNotesText();
  EXPECT_EQ(ReadFileBytes(rootLord + "3RDPARTY.DAT"), List);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(rootLord)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"3RDPARTY.DAT", "LORD.EXE", "gorvo.dat"}));
}

TEST_F(OwnerRightsTest, FilesMadeOrRewrittenBelongToTheModuleDirectorysOwner) {
  ASSERT_EQ(chown("GORVO.CFG", 0, 0), 0);  // left by an earlier run as root
  IgmConfig.MinimumFights = "5";
  IgmConfig.Line3Text = "line3";
  IgmConfig.Line4Value = 9;
  TakeRights();
  headless.display.Press(KeyEnter);   // the stored directory
  headless.display.Press('Y');  // announced
  headless.display.Press(' ');
  EXPECT_EQ(RunToEnd([] { EXPECT_TRUE(InstallIgm()); }), -1) << UserNotesText();
  for (const std::string& path : {ProgramDir + "GORVO.CFG", lordDir + "3RDPARTY.DAT", lordDir + "LOGNOW.TXT",
                                  lordDir + "bar.txt"}) {
    EXPECT_EQ(StatusOf(path).st_uid, Owner) << path;
    EXPECT_EQ(StatusOf(path).st_gid, OwnersGroup) << path;
  }
  EXPECT_NE(ReadFileBytes(lordDir + "3RDPARTY.DAT"), List);
  EXPECT_NE(ReadFileBytes(lordDir + "bar.txt"), "bar\r\n");
  // The error report, made anew.
  InstallErrorHandler();
  EXPECT_EQ(RunToEnd([] { RunError(run_error::FileNotFound); }), 2);
  RunExitHandlers();
  EXPECT_EQ(UserNotesText(), "");
  EXPECT_EQ(StatusOf("ERROR.LOG").st_uid, Owner);
}

// LORD's directory on a read-only bind mount: whichever call meets it, and whatever it answers
// first (a bind mount checks permissions before it says it is read-only), the error is 150.
TEST_F(OwnerRightsTest, AReadOnlyMountIs150WhereverItIsMet) {
  const std::string rootsFile = lordDir + "ROOTS.DAT";
  WriteFileBytes(rootsFile, "root's\r\n");  // the owner may not write this one
  fs::create_directory(dir.Dir() + "mounted");
  const std::string mountPoint = dir.Dir() + "mounted/";
  if (mount(lordDir.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
  mounted = mountPoint;
  if (mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "no read-only remount here: " << std::strerror(errno);
  IgmConfig.LordDirectory = mounted;
  IgmConfig.MinimumFights = "5";
  IgmConfig.Line3Text = "line3";
  IgmConfig.Line4Value = 9;
  WriteFileBytes("GORVO.CFG", mounted + "\r\n5\r\nline3\r\n9\r\n");
  ASSERT_EQ(chown("GORVO.CFG", Owner, OwnersGroup), 0);
  for (bool ownersRights : {false, true}) {
    const std::string with = ownersRights ? "with the owner's rights" : "with root's";
    if (ownersRights) TakeRights();
    ResetRuntime();
    headless.display.Press(KeyEnter);
    EXPECT_EQ(RunToEnd([] { InstallIgm(); }), 150) << with << UserNotesText();
    ResetRuntime();
    EXPECT_EQ(RunToEnd(RemoveOtherPlacesEntry), 150) << with << UserNotesText();
    ResetRuntime();
    // Root's file there: the owner may not write it, and the mount would not let anyone.
    EXPECT_EQ(RunToEnd([&] { CheckChangeable(mounted + "ROOTS.DAT", ""); }), 150) << with << UserNotesText();
    ResetRuntime();
    EraseIfExists(mounted + "ROOTS.DAT");
    EXPECT_EQ(TakeIoResult(), 150) << with;
  }
  EXPECT_EQ(ReadFileBytes(lordDir + "3RDPARTY.DAT"), List);
  EXPECT_EQ(ReadFileBytes(rootsFile), "root's\r\n");
}

TEST_F(OwnerRightsTest, TheStartTakesTheRightsBeforeAnyFileAndNeverGoesOnAsRoot) {
  const char* const noArguments[] = {nullptr};
  const StartRequest start = PrepareStart(std::span<const char* const>(noArguments, 0), "./vazazizi", nullptr);
  EXPECT_FALSE(start.ExitCode.has_value());
  EXPECT_EQ(FileAccessUser(), Owner);
  RestoreStartingRights();

  // Without the capability to change groups the rights cannot be taken: the program ends.
  const pid_t child = fork();
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[2]{};
    if (syscall(SYS_capget, &header, capabilities) != 0) _exit(90);
    capabilities[0].effective &= ~(1u << CAP_SETGID | 1u << CAP_SETUID);
    if (syscall(SYS_capset, &header, capabilities) != 0) _exit(91);
    std::freopen("/dev/null", "w", stderr);
    const StartRequest refused = PrepareStart(std::span<const char* const>(noArguments, 0), "./vazazizi", nullptr);
    _exit(refused.ExitCode.value_or(0) == 5 && FileAccessUser() == 0 && access("../secret", R_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vz
