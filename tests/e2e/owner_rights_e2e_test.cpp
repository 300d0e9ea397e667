// The program run by root as a sysop runs it, on a module directory and a LORD directory that
// the BBS's user owns: it does its file work as that user, and nothing that user planted (a
// hard link to root's file, a name holding escape sequences) reaches root's files or the
// sysop's terminal. The tests need root; they skip otherwise.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t BbsUser = 65534;  // nobody, group nogroup
constexpr gid_t BbsGroup = 65534;
const std::string RootsOwn = "root's own\r\n";

// igm/ and lord/ with everything in them become the BBS user's; the sandbox above stays root's.
void GiveToBbsUser(const IgmSandbox& sandbox, bool lordToo = true) {
  ASSERT_EQ(chmod(sandbox.RootDir().c_str(), 0755), 0);
  for (const std::string& top : {sandbox.IgmDir(), sandbox.LordDir()}) {
    if (!lordToo && top == sandbox.LordDir()) continue;
    ASSERT_EQ(lchown(top.c_str(), BbsUser, BbsGroup), 0);
    for (const auto& entry : fs::recursive_directory_iterator(top))
      ASSERT_EQ(lchown(entry.path().c_str(), BbsUser, BbsGroup), 0);
  }
}

uid_t OwnerOf(const std::string& path) {
  struct stat status{};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_uid;
}

void ToTheMenu(PtySession& session) {
  ASSERT_TRUE(session.WaitUntil([&] { return session.RowText(13).find("The IGM Config Program") != std::string::npos; }));
  session.Send(keys::Enter);
  ASSERT_TRUE(session.WaitForText("(Q)uit To Dos")) << session.ScreenText();
}

TEST(OwnerRightsEndToEnd, InstallByRootMakesTheBbsUsersFilesAndWritesNoneOfRoots) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as root";
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  GiveToBbsUser(sandbox);
  // GORVO.CFG left as root's by an earlier run as root: rewritten, it becomes the user's.
  ASSERT_EQ(chown((sandbox.IgmDir() + "GORVO.CFG").c_str(), 0, 0), 0);
  {
    PtySession session(sandbox.InIgmDirectory());
    ToTheMenu(session);
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
    session.Send(" ");
    EXPECT_EQ(session.WaitForExit().Code, 0);
  }
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"),
            std::string(IgmSandbox::OtherPlaces) + sandbox.IgmDir() + "GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
  for (const char* file : {"igm/GORVO.CFG", "lord/3RDPARTY.DAT", "lord/LOGNOW.TXT", "lord/bar.txt"})
    EXPECT_EQ(OwnerOf(sandbox.RootDir() + file), BbsUser) << file;
}

TEST(OwnerRightsEndToEnd, AHardLinkToRootsFileIsRefusedAndNothingIsInstalled) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as root";
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  GiveToBbsUser(sandbox);
  // Root's file, writable by anyone (only the rule keeps it), planted as LORD's daily news.
  const std::string victim = sandbox.RootDir() + "roots-file";
  sandbox.WriteFile("roots-file", RootsOwn);
  ASSERT_EQ(chmod(victim.c_str(), 0666), 0);
  fs::remove(sandbox.LordDir() + "LOGNOW.TXT");
  ASSERT_EQ(link(victim.c_str(), (sandbox.LordDir() + "LOGNOW.TXT").c_str()), 0);
  Launch launch = sandbox.InIgmDirectory();
  launch.Rows = 30;  // the notes below the program's last screen
  PtySession session(launch);
  ToTheMenu(session);
  session.Send("i");
  ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
  session.Send(keys::Enter);
  const ExitStatus status = session.WaitForExit();
  EXPECT_EQ(status.Code, 5);
  EXPECT_NE(session.Output().find("vazazizi: " + sandbox.LordDir() +
                                  "LOGNOW.TXT has more than one name (a hard link) and belongs to another user: "
                                  "refused: nothing was installed\r\n"),
            std::string::npos)
      << session.ScreenText();
  EXPECT_EQ(sandbox.Read("roots-file"), RootsOwn);
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
  // The error report went to the BBS user's directory, as that user's file.
  EXPECT_NE(sandbox.Read("igm/ERROR.LOG").find("Exitcode = 5"), std::string::npos);
  EXPECT_EQ(OwnerOf(sandbox.IgmDir() + "ERROR.LOG"), BbsUser);
}

TEST(OwnerRightsEndToEnd, AConfigPointingAtRootsDirectoryLeavesItsListAndFilesAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as root";
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const std::string entry = sandbox.IgmDir() + "GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
  const std::string rootsList = std::string(IgmSandbox::OtherPlaces) + entry;
  sandbox.WriteFile("rootlord/3RDPARTY.DAT", rootsList);
  sandbox.WriteFile("rootlord/GORVO.DAT", RootsOwn);
  sandbox.WriteFile("igm/GORVO.CFG", sandbox.RootDir() + "rootlord/\r\n5\r\n\r\n0\r\n");
  GiveToBbsUser(sandbox);
  Launch launch = sandbox.InIgmDirectory();
  launch.Rows = 30;
  PtySession session(launch);
  ToTheMenu(session);
  session.Send("u");  // Uninstall asks nothing before it rewrites the list
  EXPECT_EQ(session.WaitForExit().Code, 5);
  EXPECT_NE(session.Output().find("vazazizi: run by root, it works with the rights of nobody, who owns " +
                                  sandbox.IgmDir() + ", and nobody was refused access: give nobody read and write "
                                  "access to LORD's directory and its files"),
            std::string::npos)
      << session.ScreenText();
  EXPECT_EQ(sandbox.Read("rootlord/3RDPARTY.DAT"), rootsList);
  EXPECT_EQ(sandbox.Read("rootlord/GORVO.DAT"), RootsOwn);
  EXPECT_FALSE(sandbox.Exists("rootlord/3RDPARTY.HOL"));
}

TEST(OwnerRightsEndToEnd, ANameHoldingEscapeSequencesReachesTheTerminalEscaped) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as root";
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  // The BBS user's LORD directory named to set the terminal's title and write its clipboard, and
  // a FIFO for its list, which the program refuses naming it.
  const std::string named = "lord\x1b]2;owned\x07\x1b]52;c;ZXZpbA==\x07";
  fs::create_directory(sandbox.RootDir() + named);
  ASSERT_EQ(mkfifo((sandbox.RootDir() + named + "/3RDPARTY.DAT").c_str(), 0666), 0);
  sandbox.WriteFile("igm/GORVO.CFG", sandbox.RootDir() + named + "/\r\n5\r\n\r\n0\r\n");
  GiveToBbsUser(sandbox);
  ASSERT_EQ(lchown((sandbox.RootDir() + named).c_str(), BbsUser, BbsGroup), 0);
  Launch launch = sandbox.InIgmDirectory();
  launch.Rows = 30;
  PtySession session(launch);
  ToTheMenu(session);
  session.Send("u");
  const ExitStatus status = session.WaitForExit();
  EXPECT_EQ(status.Code, 5);
  const std::string& output = session.Output();
  EXPECT_EQ(output.find("\x1b]2;"), std::string::npos);
  EXPECT_EQ(output.find("\x1b]52;"), std::string::npos);
  EXPECT_NE(output.find("vazazizi: " + sandbox.RootDir() +
                        "lord\\e]2;owned\\x07\\e]52;c;ZXZpbA==\\x07/3RDPARTY.DAT is not a regular file: refused"),
            std::string::npos)
      << session.ScreenText();
}

TEST(OwnerRightsEndToEnd, LordOnAReadOnlyMountIsError150) {
  if (geteuid() != 0) GTEST_SKIP() << "mounts a directory";
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const std::string lord = sandbox.LordDir();
  if (mount(lord.c_str(), lord.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{lord};
  if (mount(nullptr, lord.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "no read-only remount here: " << std::strerror(errno);
  for (bool asBbsUser : {false, true}) {
    if (asBbsUser) GiveToBbsUser(sandbox, /*lordToo=*/false);  // lord/ cannot change now: it stays root's
    PtySession session(sandbox.InIgmDirectory());
    ToTheMenu(session);
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :" + lord)) << session.ScreenText();
    session.Send(keys::Enter);
    EXPECT_EQ(session.WaitForExit().Code, 150) << (asBbsUser ? "as the BBS user" : "as root");
    EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
  }
}

}  // namespace
}  // namespace vz::e2e
