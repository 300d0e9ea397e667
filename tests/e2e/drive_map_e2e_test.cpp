// A sysop whose LORD runs under a DOS emulator: the sandbox is the emulator's drive D:, so LORD's
// directory is D:\LORD\ and the IGM's D:\IGM\. What LORD and GORVO.EXE read must be those paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

constexpr char DosEntry[] = "D:\\IGM\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";

// True once row 8 shows the quit item and the cursor rests at row 5, column 4; unlike a search
// over rows 5 to 8, this only matches when the check mark is on the first row.
bool WaitForMenu(PtySession& session) {
  return session.WaitUntil([&] {
    return session.RowText(8).find("(Q)uit To Dos") != std::string::npos && session.CursorRow() == 5 &&
           session.CursorColumn() == 4;
  });
}

// Past the title screen into the menu.
void ToTheMenu(PtySession& session) {
  // ASSERT_TRUE inside a void helper returns only from this helper, so a calling test goes on
  // after a failure here.
  ASSERT_TRUE(session.WaitForText("smack enter key")) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
}

TEST(DriveMapEndToEnd, InstallFromALinkedProgramWritesDosPathsAndUninstallFindsThem) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  // The install's end is later expected to leave bin/vazazizi in place.
  sandbox.LinkProgramIntoIgm();
  {
    Launch launch = sandbox.InIgmDirectory();
    launch.Arguments = {"--drive", "D:=" + sandbox.RootDir()};
    PtySession session(launch);
    ToTheMenu(session);
    EXPECT_EQ(session.RowText(11), "  Your Current Directory be D:\\IGM\\.");
    session.Send("i");
    // GORVO.CFG holds this system's path; it is taken and stored in DOS form.
    ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
    // The list being opened and the line added must both be shown in DOS form.
    EXPECT_NE(session.ScreenText().find("  Opening D:\\LORD\\3RDPARTY.DAT..."), std::string::npos) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find("  Adding Line 1: D:\\IGM\\GORVO.EXE *"), std::string::npos);
    // Enter takes the default Y.
    session.Send(keys::Enter);  // announced
    ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
    session.Send(" ");
    EXPECT_EQ(session.WaitForExit().Code, 0);
  }
  // Four CR LF lines: the LORD directory in DOS form, the minimum fights (5 unless set), an empty
  // line and 0.
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), "D:\\LORD\\\r\n5\r\n\r\n0\r\n");
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces + std::string(DosEntry));
  EXPECT_TRUE(sandbox.Exists("bin/vazazizi"));
  // Installing also writes a news line and the bar's lines, whichever form the paths take.
  EXPECT_NE(sandbox.Read("lord/LOGNOW.TXT").find("Other Places"), std::string::npos);
  EXPECT_NE(sandbox.Read("lord/bar.txt").find("Plimb!!!!!"), std::string::npos);

  // The map from the environment this time, as a BBS start script would set it.
  Launch launch = sandbox.InIgmDirectory();
  // The second way of giving the map: a semicolon-separated list, with C: on bin and D: on the
  // root; uninstall must still turn D:\IGM\GORVO.EXE back into a sandbox path to find the entry.
  launch.Environment = {"VAZAZIZI_DRIVES=C:=" + sandbox.RootDir() + "bin;D:=" + sandbox.RootDir()};
  PtySession session(launch);
  ToTheMenu(session);
  session.Send("u");
  ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
  // The entry added above is found and listed by number.
  EXPECT_NE(session.ScreenText().find("  (8) D:\\IGM\\GORVO.EXE *"), std::string::npos) << session.ScreenText();
  EXPECT_NE(session.ScreenText().find("RADD!  I found it..."), std::string::npos);
  session.Send(" ");
  ASSERT_TRUE(session.WaitForText("Any other key to abort this option:")) << session.ScreenText();
  // "n" declines the question that follows the entry's removal and leads back to the menu; the
  // list is still expected to lose the entry.
  session.Send("n");
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
}

// "Doors2024" has nine characters, one past DOS's eight, so no path under D: can name it.
TEST(DriveMapEndToEnd, ADirectoryWithoutADosFormIsRefusedAndNothingIsWritten) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  sandbox.WriteFile("Doors2024/LORD.EXE", "MZ");
  sandbox.WriteFile("Doors2024/3RDPARTY.DAT", IgmSandbox::OtherPlaces);
  Launch launch = sandbox.InIgmDirectory();
  launch.Arguments = {"--drive=D:=" + sandbox.RootDir()};
  PtySession session(launch);
  ToTheMenu(session);
  session.Send("i");
  ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
  session.Send(keys::Esc);  // a lone Esc: the field is empty before anything else is typed
  ASSERT_TRUE(session.WaitUntil([&] { return session.RowText(session.CursorRow()) == "  Directory :"; }))
      << session.ScreenText();
  // The host path is typed in full; the refusal names only its last part.
  session.Send(sandbox.RootDir() + "Doors2024");
  session.Send(keys::Enter);
  ASSERT_TRUE(session.WaitForText("  DoH! \"Doors2024\" is no DOS 8.3 name: rename it, or map a drive onto it."))
      << session.ScreenText();
  // The prompt comes again; Esc empties the field, Esc again goes back to the menu.
  ASSERT_TRUE(session.WaitUntil([&] { return session.RowText(session.CursorRow()).starts_with("  Directory :"); }))
      << session.ScreenText();
  // Esc only empties a field that holds text; a second Esc on an empty field leaves the prompt.
  session.Send(keys::Esc);
  ASSERT_TRUE(session.WaitUntil([&] { return session.RowText(session.CursorRow()) == "  Directory :"; }))
      << session.ScreenText();
  session.Send(keys::Esc);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  // A refused directory changes nothing: the configuration stays as the sandbox wrote it and
  // neither list gains an entry.
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
  EXPECT_EQ(sandbox.Read("Doors2024/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
}

// Installed to a directory on PATH and started by its name: the IGM's directory is the current one.
TEST(DriveMapEndToEnd, AProgramFoundThroughPathTakesTheCurrentDirectory) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  sandbox.LinkProgramIntoIgm();
  Launch launch = sandbox.InIgmDirectory();
  // The shell runs the program by name through PATH, bin first, so it is started with no directory
  // in its name; exec lets the session see the program's own exit status.
  launch.Program = "/bin/sh";
  launch.Arguments = {"-c", "exec vazazizi --drive D:=" + sandbox.RootDir()};
  launch.Environment = {"PATH=" + sandbox.RootDir() + "bin:/usr/bin:/bin"};
  PtySession session(launch);
  ToTheMenu(session);
  EXPECT_EQ(session.RowText(11), "  Your Current Directory be D:\\IGM\\.");
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
}

// Each case must end with exit code 2, one line of output and no alternate screen, before any file
// is touched.
TEST(DriveMapEndToEnd, AMalformedMapIsRefusedBeforeTheScreenIsTaken) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  struct {
    std::vector<std::string> arguments;
    std::string environment;
    std::string message;
  } const cases[] = {
      {{"--drive", "D/srv/sbbs"}, "",
       "vazazizi: --drive: drive \"D/srv/sbbs\" does not start with a drive letter and a colon, as in D:=/srv/bbs"},
      {{"--drive", "D:=" + sandbox.RootDir() + "missing"}, "",
       "vazazizi: drive D:=" + sandbox.RootDir() + "missing/: no such directory"},
      {{}, "VAZAZIZI_DRIVES=D:=srv", "vazazizi: VAZAZIZI_DRIVES: drive \"D:=srv\" needs an absolute directory, as in D:=/srv/bbs"},
  };
  for (const auto& c : cases) {
    Launch launch = sandbox.InIgmDirectory("$ ./vazazizi\r\n");
    launch.Arguments = c.arguments;
    // Left unset when empty, so the first two cases rely only on --drive.
    if (!c.environment.empty()) launch.Environment = {c.environment};
    PtySession session(launch);
    const ExitStatus status = session.WaitForExit();
    EXPECT_TRUE(status.Exited);
    EXPECT_EQ(status.Code, 2);
    EXPECT_EQ(session.Output(), c.message + "\r\n");  // one line, and nothing else
    // A refused map ends before the screen is taken over.
    EXPECT_FALSE(session.AlternateScreen());
  }
  // After all three cases the configuration is as written and no error log exists: a bad map is
  // reported, not logged.
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
  EXPECT_FALSE(sandbox.Exists("igm/ERROR.LOG"));
}

}  // namespace
}  // namespace vz::e2e
