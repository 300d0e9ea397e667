// LORD's list as two sysops (or a sysop and a script) meet it: the module's entry from a
// directory whose name holds a blank, and runs that change the list while another one waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char IgmName[] = "`@G`4orvo `@W`4ixtel";

void ToTheMenu(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("smack enter key")) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.RowText(8).find("(Q)uit To Dos") != std::string::npos && session.CursorColumn() == 4;
  })) << session.ScreenText();
}

// Install, answered with Enter at the directory, "n" at the announcement and a key at MORE.
void Install(PtySession& session) {
  ToTheMenu(session);
  session.Send("i");
  ASSERT_TRUE(session.WaitForText("  Directory :")) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
  session.Send("n");
  ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
  session.Send(" ");
  EXPECT_EQ(session.WaitForExit().Code, 0);
}

// Uninstall without Auto Deletion, then Quit.
void Uninstall(PtySession& session) {
  ToTheMenu(session);
  session.Send("u");
  ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
  EXPECT_NE(session.ScreenText().find("Gorvo Wixtel is successfully un-installed."), std::string::npos)
      << session.ScreenText();
  session.Send(" ");
  ASSERT_TRUE(session.WaitForText("Any other key to abort this option:")) << session.ScreenText();
  session.Send("n");
  ASSERT_TRUE(session.WaitForText("(Q)uit To Dos")) << session.ScreenText();
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
}

// Without a drive map the entry holds this system's path, blank and all; Uninstall finds it by
// that command line as well as by its name, and the list comes back byte for byte.
TEST(OtherPlacesEndToEnd, InstallThenUninstallFromADirectoryWithABlankGivesTheListBack) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const fs::path igm = fs::path(sandbox.RootDir()) / "door games" / "gorvo";
  fs::create_directories(igm);
  fs::copy_file(VZ_PROGRAM_PATH, igm / "vazazizi");
  sandbox.WriteFile("door games/gorvo/GORVO.CFG", sandbox.Config());
  Launch launch = sandbox.InIgmDirectory();
  launch.Program = (igm / "vazazizi").string();
  launch.WorkingDirectory = igm.string();
  {
    PtySession session(launch);
    Install(session);
  }
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"),
            IgmSandbox::OtherPlaces + igm.string() + "/GORVO.EXE *\r\n" + IgmName + "\r\n");
  {
    PtySession session(launch);
    Uninstall(session);
  }
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
}

// A sysop who leaves Install's "already installed" screen open holds up nobody: another run's
// Uninstall goes through meanwhile.
TEST(OtherPlacesEndToEnd, ARunWaitingForAKeyHoldsNoLock) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  sandbox.WriteFile("lord/3RDPARTY.DAT",
                    IgmSandbox::OtherPlaces + sandbox.IgmDir() + "GORVO.EXE *\r\n" + IgmName + "\r\n");
  PtySession waiting(sandbox.InIgmDirectory());
  ToTheMenu(waiting);
  waiting.Send("i");
  ASSERT_TRUE(waiting.WaitForText("  Directory :")) << waiting.ScreenText();
  waiting.Send(keys::Enter);
  ASSERT_TRUE(waiting.WaitForText("<MORE>")) << waiting.ScreenText();
  EXPECT_NE(waiting.ScreenText().find("WOAH BABY!"), std::string::npos) << waiting.ScreenText();
  {
    PtySession other(sandbox.InIgmDirectory());
    Uninstall(other);
  }
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
  waiting.Send(" ");
  ASSERT_TRUE(waiting.WaitForText("(Q)uit To Dos")) << waiting.ScreenText();
  waiting.Send("q");
  EXPECT_EQ(waiting.WaitForExit().Code, 0);
}

// While another program holds the lock of LORD's directory, the screen says so and which process
// it is; the run goes on once the lock is free, and Ctrl-C leaves while it waits.
TEST(OtherPlacesEndToEnd, AWaitForTheLockShowsWhoHoldsItAndCtrlCLeaves) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const std::string waitText = "  Waiting: another program is changing these files" +
                               (fs::exists("/proc/locks") ? " (process " + std::to_string(getpid()) + ", e2e_tests)"
                                                          : std::string());
  for (const bool released : {false, true}) {
    // Not handed to the program: the lock would then be its own too.
    const int lock = open(sandbox.LordDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    PtySession session(sandbox.InIgmDirectory());
    ToTheMenu(session);
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :")) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText(waitText)) << session.ScreenText();
    if (released) {
      close(lock);
      ASSERT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
      EXPECT_EQ(session.ScreenText().find("Waiting:"), std::string::npos) << session.ScreenText();
      EXPECT_NE(session.ScreenText().find("  (3) Night Market"), std::string::npos) << session.ScreenText();
      session.Send("n");
      ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
      session.Send(" ");
      EXPECT_EQ(session.WaitForExit().Code, 0);
      EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"),
                IgmSandbox::OtherPlaces + sandbox.IgmDir() + "GORVO.EXE *\r\n" + IgmName + "\r\n");
    } else {
      session.Send(keys::CtrlC);
      EXPECT_EQ(session.WaitForExit().Code, 255);
      close(lock);
      EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
    }
  }
}

}  // namespace
}  // namespace vz::e2e
