// The whole installer as a sysop sees it: the built program, run from a made-up IGM directory
// in a pseudo-terminal, from the title screen to the shell's screen it gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>
#include <vterm.h>

#include <sys/stat.h>

#include "base/cp437_glyphs.h"

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

constexpr char32_t PromptDot = U'\u2219';  // ∙
constexpr char32_t CheckMark = U'\u221A';  // √
const std::string ShellBefore = "$ cd /bbs/igm\r\n$ ./vazazizi\r\n";

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "smack enter key" between its two dots at (31, 18); one letter at a time shows flipped.
bool AttractPromptRuns(const PtySession& session) {
  return session.CellAt(31, 18).Glyph == PromptDot && session.CellAt(47, 18).Glyph == PromptDot &&
         Lower(session.RowText(18).substr(session.RowText(18).find("\u2219") + 3, 15)) == "smack enter key";
}

// A frame may reach the terminal in more than one read: each wait below looks for the last
// things its frame sends (the cursor comes after the cells).
bool WaitForTitleScreen(PtySession& session) {
  return session.WaitUntil([&] {
    return session.RowText(13).find("The IGM Config Program") != std::string::npos && AttractPromptRuns(session) &&
           !session.CursorVisible();
  });
}

// The menu waits for a choice: its check mark shows, with the cursor just right of it.
bool WaitForMenu(PtySession& session) {
  return session.WaitUntil([&] {
    if (session.RowText(8).find("(Q)uit To Dos") == std::string::npos ||
        session.RowText(11).find("Your Current Directory be") == std::string::npos)
      return false;
    for (int row = 5; row <= 8; ++row)
      if (session.CellAt(3, row).Glyph == CheckMark) return session.CursorRow() == row && session.CursorColumn() == 4;
    return false;
  });
}

void ExpectTerminalGivenBack(const PtySession& session) {
  EXPECT_TRUE(session.ModesAsAtStart());
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  const std::string& output = session.Output();
  EXPECT_GT(output.rfind("\x1b[?7h"), output.rfind("\x1b[?7l"));  // autowrap back on
}

// The shell's screen as it was, with the one "loading.." line and the cursor below it.
// The user's screen as it was, "loading.." and then the lines on standard error (`notes`, each
// filling whole rows of 80 but its last).
void ExpectUsersScreenBack(const PtySession& session, const std::string& notes = "") {
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(1), "$ cd /bbs/igm");
  EXPECT_EQ(session.RowText(2), "$ ./vazazizi");
  EXPECT_EQ(session.RowText(3), "loading..");
  int row = 4;
  std::string shown;
  for (; row <= session.Rows() && !session.RowText(row).empty(); ++row) shown += session.RowText(row);
  // Rows are read without their trailing blanks: a blank where a note wraps is not counted.
  const auto withoutBlanks = [](std::string text) { return std::erase(text, ' '), text; };
  EXPECT_EQ(withoutBlanks(shown), withoutBlanks(notes)) << session.ScreenText();
  for (; row <= session.Rows(); ++row) EXPECT_EQ(session.RowText(row), "") << session.ScreenText();
  EXPECT_EQ(session.CursorColumn(), 1);
  EXPECT_EQ(session.CursorRow(), 4 + static_cast<int>((notes.size() + 79) / 80));
}

int CountLines(const std::string& text) { return static_cast<int>(std::ranges::count(text, '\n')); }

TEST(InstallerEndToEnd, TitleScreenThenMenuThenQuitGivesTheUsersScreenBack) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  PtySession session(sandbox.InIgmDirectory(ShellBefore));
  ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_EQ(session.RowText(1), "");
  struct {
    int column, row;
    char32_t glyph;
    int attribute;
  } const art[] = {{7, 2, U'\u2584', 0x04}, {38, 2, U'\u2593', 0x4C}, {7, 3, U'\u258C', 0x4F},
                   {29, 13, U'T', 0x0C},    {30, 13, U'h', 0x04}};
  for (const auto& cell : art) {
    EXPECT_EQ(session.CellAt(cell.column, cell.row).Glyph, cell.glyph) << cell.column << "," << cell.row;
    EXPECT_EQ(session.CellAt(cell.column, cell.row).Attribute(), cell.attribute) << cell.column << "," << cell.row;
  }
  EXPECT_EQ(session.CellAt(31, 18).Attribute(), 0x08);  // the dots in dark grey
  EXPECT_EQ(session.CellAt(32, 18).Attribute() & 0x07, 0x07);  // the text in light grey or white

  session.Send("x");
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  EXPECT_EQ(session.CellAt(3, 5).Glyph, CheckMark);
  EXPECT_EQ(session.RowText(7), " ( ) (S)et minimum fights to play.  Currently set to 5");
  EXPECT_EQ(session.RowText(11), "  Your Current Directory be " + sandbox.IgmDir() + ".");
  session.Send("q");
  const ExitStatus status = session.WaitForExit();
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 0);
  ExpectUsersScreenBack(session);
}

TEST(InstallerEndToEnd, PageDownAtThePromptQuitsAtOnce) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  PtySession session(sandbox.InIgmDirectory(ShellBefore));
  ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
  session.Send(keys::PageDown);
  EXPECT_EQ(session.WaitForExit().Code, 0);
  ExpectUsersScreenBack(session);
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
}

TEST(InstallerEndToEnd, MinimumFightsAreStoredAndShown) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  PtySession session(sandbox.InIgmDirectory(ShellBefore));
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session));
  session.Send("s");
  ASSERT_TRUE(session.WaitForText("  Enter mininmum fight to play (1-100): 5..")) << session.ScreenText();
  session.Send(keys::Backspace);
  session.Send("42");
  ASSERT_TRUE(session.WaitForText("(1-100): 42.")) << session.ScreenText();
  EXPECT_EQ(session.CellAt(43, 15).Attribute(), 0x5F);  // the field's fill, white on magenta
  session.Send(keys::Enter);
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.RowText(7) == " ( ) (S)et minimum fights to play.  Currently set to 42";
  })) << session.ScreenText();
  ASSERT_TRUE(WaitForMenu(session));
  EXPECT_EQ(session.CellAt(3, 5).Glyph, CheckMark);  // a hot key does not move the mark
  session.Send("Q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.LordDir() + "\r\n42\r\n\r\n0\r\n");
  ExpectUsersScreenBack(session);
}

TEST(InstallerEndToEnd, InstallThenUninstallWithAutoDeletion) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const std::string entry = sandbox.IgmDir() + "GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
  {
    PtySession session(sandbox.InIgmDirectory(ShellBefore));
    ASSERT_TRUE(WaitForTitleScreen(session));
    session.Send(keys::Enter);
    ASSERT_TRUE(WaitForMenu(session));
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find("  (3) Night Market"), std::string::npos) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find("  Adding Line 2: Gorvo Wixtel"), std::string::npos);
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
    EXPECT_EQ(session.RowText(3), "  Successfully installed Gorvo Wixtel.");
    session.Send(" ");
    const ExitStatus status = session.WaitForExit();
    EXPECT_EQ(status.Code, 0);
    // The sandbox's LORD.EXE is a DOS program, and no drive map was given.
    ExpectUsersScreenBack(session, "vazazizi: LORD.EXE in " + sandbox.LordDir() +
                                       " is a DOS program, but GORVO.CFG and 3RDPARTY.DAT now hold this system's "
                                       "paths: if LORD runs under dosemu2 or DOSBox, uninstall and install again "
                                       "with the emulator's drives, as in --drive D:=/srv/bbs (see --help)");
  }
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces + entry);
  EXPECT_EQ(CountLines(sandbox.Read("lord/LOGNOW.TXT")), IgmSandbox::NewsLines + 4);
  const std::string bar = sandbox.Read("lord/bar.txt");
  EXPECT_EQ(CountLines(bar), 22);
  EXPECT_TRUE(bar.starts_with("  `%Patron 3\r\n")) << bar;
  EXPECT_TRUE(bar.ends_with("  `2Plimb!!!!!.........\r\n")) << bar;
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
  EXPECT_FALSE(sandbox.Exists("lord/GORVO.BAK"));

  PtySession session(sandbox.InIgmDirectory(ShellBefore));
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session));
  session.Send("u");
  ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
  EXPECT_NE(session.ScreenText().find("RADD!  I found it..."), std::string::npos) << session.ScreenText();
  session.Send(" ");
  // The question is asked with the cursor shown.
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.ScreenText().find("Any other key to abort this option:") != std::string::npos &&
           session.CursorVisible();
  })) << session.ScreenText();
  session.Send("*");
  const ExitStatus status = session.WaitForExit();
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 0);
  ExpectTerminalGivenBack(session);
  // The program's last messages stay on the shell's screen.
  const std::string shown = session.ScreenText();
  EXPECT_NE(shown.find("  Deleting \"gorvo.cfg\"....Spanked!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("  Thanks for nuthing. (jerk) =p"), std::string::npos) << shown;

  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
  EXPECT_FALSE(sandbox.Exists("lord/3RDPARTY.HOL"));
  for (const char* name : IgmSandbox::IgmFiles) EXPECT_FALSE(sandbox.Exists(std::string("igm/") + name)) << name;
}

// What a person sees in a cell: the glyph and background, and the foreground and blinking
// where a glyph shows them.
std::string LookOf(const ScreenCell& cell) {
  std::string look;
  AppendUtf8(cell.Glyph, look);
  look += "/" + std::to_string(cell.Background);
  if (cell.Glyph != U' ') look += "/" + std::to_string(cell.Foreground) + (cell.Blink ? "b" : "");
  return look;
}

// The first cell that looks different, or "" when the screens look the same (the prompt's row
// is left out: it animates).
std::string FirstDifference(const std::vector<std::string>& shown, const std::vector<std::string>& meant) {
  for (size_t i = 0; i < shown.size(); ++i) {
    const int row = static_cast<int>(i) / 80 + 1;
    if (row != 18 && shown[i] != meant[i])
      return "cell " + std::to_string(i % 80 + 1) + "," + std::to_string(row) + ": " + shown[i] + " instead of " +
             meant[i];
  }
  return "";
}

std::vector<std::string> Looks(const PtySession& session) {
  std::vector<std::string> looks;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) looks.push_back(LookOf(session.CellAt(column, row)));
  return looks;
}

TEST(InstallerEndToEnd, EveryTerminalFamilyShowsTheSameScreens) {
  // Painted with erases where the terminal erases with the current background, cell by cell
  // elsewhere: the title, the menu and a moved check mark look the same on each.
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  std::vector<std::vector<std::string>> reference;
  for (const char* term : {"xterm-256color", "xterm", "vt220", "linux", "rxvt-unicode-256color", "screen-256color",
                           "tmux-256color", "screen-256color-bce"}) {
    Launch launch = sandbox.InIgmDirectory();
    launch.Environment.push_back(std::string("TERM=") + term);
    PtySession session(launch);
    std::vector<std::vector<std::string>> screens;
    ASSERT_TRUE(WaitForTitleScreen(session)) << term << "\n" << session.ScreenText();
    screens.push_back(Looks(session));
    session.Send(keys::Enter);
    ASSERT_TRUE(WaitForMenu(session)) << term << "\n" << session.ScreenText();
    screens.push_back(Looks(session));
    session.Send(keys::Down);
    ASSERT_TRUE(session.WaitUntil([&] { return session.CellAt(3, 6).Glyph == CheckMark && session.CursorRow() == 6; }))
        << term;
    screens.push_back(Looks(session));
    session.Send("q");
    EXPECT_EQ(session.WaitForExit().Code, 0) << term;
    if (reference.empty()) {
      reference = screens;
      continue;
    }
    for (size_t i = 0; i < screens.size(); ++i)
      EXPECT_EQ(FirstDifference(screens[i], reference[i]), "") << term << ", screen " << i;
  }
}

TEST(InstallerEndToEnd, MissingConfigEndsOnTheErrorScreenWithError2) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH, /*withConfig=*/false);
  Launch launch = sandbox.InIgmDirectory();
  launch.Rows = 30;  // room for "loading.." and the 25 rows of the last screen below it
  PtySession session(launch);
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send(keys::Enter);
  const ExitStatus status = session.WaitForExit();
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 2);
  ExpectTerminalGivenBack(session);
  // The error screen stays on the shell's screen, one row down, below "loading..".
  EXPECT_EQ(session.RowText(1), "loading..");
  const auto text = [&](int column, int row, size_t length) {
    std::string got;
    for (int c = column; c < column + static_cast<int>(length); ++c) {
      const char32_t glyph = session.CellAt(c, row + 1).Glyph;
      got.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '?');
    }
    return got;
  };
  EXPECT_EQ(text(60, 8, 2), "2 ") << session.ScreenText();
  EXPECT_EQ(text(60, 9, 15), "DOS ERROR      ");
  EXPECT_EQ(text(47, 11, 14), "File not found");
  EXPECT_EQ(session.CellAt(60, 9).Foreground, 15);
  EXPECT_EQ(session.Output().find("Runtime error 0"), std::string::npos);  // the handler took the report
  // Once the screen is given back, a line says which file is missing, where, and what to do.
  EXPECT_NE(session.Output().find("vazazizi: GORVO.CFG is not in " + sandbox.IgmDir() +
                                  ": start me from the IGM's directory, the one that holds GORVO.CFG\r\n"),
            std::string::npos)
      << session.Output();

  const std::string log = sandbox.Read("igm/ERROR.LOG");
  EXPECT_NE(log.find("\r\nExitcode = 2\r\nDOS ERROR      File not found\r\n"), std::string::npos) << log;
  // The screen in the report is the title screen the error came after.
  EXPECT_NE(log.find("The IGM Config Program"), std::string::npos) << log;
}

TEST(InstallerEndToEnd, CtrlCInTheMenuEndsWith255AndWritesNoLog) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  Launch launch = sandbox.InIgmDirectory();
  launch.Rows = 30;
  PtySession session(launch);
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session));
  session.Send(keys::CtrlC);
  const ExitStatus status = session.WaitForExit();
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 255);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(1), "loading..");
  EXPECT_TRUE(session.RowText(6).starts_with(" (\u221A^C(I)nstall")) << session.ScreenText();
  EXPECT_FALSE(sandbox.Exists("igm/ERROR.LOG"));
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
}

TEST(InstallerEndToEnd, AltKeysAreIgnoredAndEnterAsCrLfIsOneKey) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  PtySession session(sandbox.InIgmDirectory(ShellBefore));
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send("\r\n");
  ASSERT_TRUE(WaitForMenu(session));
  session.Send("\x1bq");  // Alt+Q: no quit
  session.Send("i");
  ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
  session.Send("\x1bx");  // Alt+X: the field keeps what it holds
  session.Send("\r\n");
  ASSERT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
  session.Send("\r\n");  // the LF answers nothing: the MORE prompt still waits
  ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
  EXPECT_EQ(session.RowText(3), "  Successfully installed Gorvo Wixtel.");
  EXPECT_TRUE(session.WaitForExit(500ms).TimedOut);
  session.Send(" ");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
  EXPECT_EQ(CountLines(sandbox.Read("lord/LOGNOW.TXT")), IgmSandbox::NewsLines + 4);  // announced
}

TEST(InstallerEndToEnd, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  PtySession session(sandbox.InIgmDirectory(ShellBefore));
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session));
  session.Resize(60, 20);
  ASSERT_TRUE(session.WaitForText("Please make the terminal")) << session.ScreenText();
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] { return session.InputWaiting() == 0; }));  // read while too small
  EXPECT_TRUE(session.WaitForExit(300ms).TimedOut);
  session.Resize(80, 25);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  EXPECT_TRUE(session.WaitForExit(300ms).TimedOut);  // the "q" typed unseen did not quit
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  ExpectUsersScreenBack(session);
}

TEST(InstallerEndToEnd, AnUnwritableErrorLogLeavesTheRealErrorAndSaysWhy) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH, /*withConfig=*/false);
  std::filesystem::create_directory(sandbox.IgmDir() + "ERROR.LOG");
  Launch launch = sandbox.InIgmDirectory();
  launch.Rows = 30;
  PtySession session(launch);
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send(keys::Enter);
  const ExitStatus status = session.WaitForExit();
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 2);
  ExpectTerminalGivenBack(session);
  const std::string shown = session.ScreenText();
  EXPECT_NE(shown.find("File not found"), std::string::npos) << shown;  // the error screen
  EXPECT_NE(shown.find("vazazizi: no error report in ERROR.LOG: File access denied"),
            std::string::npos) << shown;
  EXPECT_EQ(session.Output().find("Runtime error"), std::string::npos);
}

TEST(InstallerEndToEnd, ATerminalThatGoesAwayEndsTheProgramQuietly) {
  // With SIGHUP blocked only the terminal's failing reads tell; otherwise the hang-up signal may
  // come first. Either way nothing is reported as an error.
  for (bool hangUpSignalBlocked : {true, false}) {
    IgmSandbox sandbox(VZ_PROGRAM_PATH);
    Launch launch = sandbox.InIgmDirectory();
    if (hangUpSignalBlocked) launch.BlockedSignals = {SIGHUP};
    PtySession session(launch);
    ASSERT_TRUE(WaitForTitleScreen(session));
    session.Send(keys::Enter);
    ASSERT_TRUE(WaitForMenu(session));
    session.HangUp();
    const ExitStatus status = session.WaitForExit();
    if (hangUpSignalBlocked) {
      EXPECT_EQ(status.Code, 129);
    } else {
      EXPECT_TRUE(status.Code == 129 || status.Signal == SIGHUP) << status.Code << " " << status.Signal;
    }
    EXPECT_FALSE(sandbox.Exists("igm/ERROR.LOG")) << sandbox.Read("igm/ERROR.LOG");
    EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
  }
}

TEST(InstallerEndToEnd, AFifoForTheListEndsAtOnceWithError5AndSaysWhy) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  std::filesystem::remove(sandbox.LordDir() + "3RDPARTY.DAT");
  ASSERT_EQ(mkfifo((sandbox.LordDir() + "3RDPARTY.DAT").c_str(), 0666), 0);
  Launch launch = sandbox.InIgmDirectory();
  launch.Rows = 30;
  PtySession session(launch);
  ASSERT_TRUE(WaitForTitleScreen(session));
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session));
  session.Send("u");
  const ExitStatus status = session.WaitForExit();  // no writer ever comes: it must not wait for one
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 5);
  ExpectTerminalGivenBack(session);
  EXPECT_NE(session.Output().find("vazazizi: " + sandbox.LordDir() + "3RDPARTY.DAT is not a regular file: refused"),
            std::string::npos)
      << session.ScreenText();
  const std::string log = sandbox.Read("igm/ERROR.LOG");
  EXPECT_NE(log.find("\r\nExitcode = 5\r\n"), std::string::npos) << log;
  EXPECT_FALSE(sandbox.Exists("lord/3RDPARTY.HOL"));
}

TEST(InstallerEndToEnd, CtrlCAndSignalsStopTheScanOfAHugeList) {
  // 0 stands for Ctrl-C typed; the others are sent to the program.
  for (int stop : {0, SIGTERM, SIGHUP, SIGQUIT}) {
    IgmSandbox sandbox(VZ_PROGRAM_PATH);
    // One line of a terabyte of zeros, sparse on disk: minutes to read through.
    std::filesystem::resize_file(sandbox.LordDir() + "3RDPARTY.DAT", uintmax_t{1} << 40);
    PtySession session(sandbox.InIgmDirectory());
    ASSERT_TRUE(WaitForTitleScreen(session));
    session.Send(keys::Enter);
    ASSERT_TRUE(WaitForMenu(session));
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("  Molesting the 3RDPARTY.DAT file..")) << session.ScreenText();
    // The last dot's pause is a tenth of a second; then the scan runs and shows nothing until
    // its first line is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (stop == 0) {
      session.Send(keys::CtrlC);
    } else {
      session.SendSignal(stop);
    }
    const ExitStatus status = session.WaitForExit();
    if (stop == 0) {
      EXPECT_TRUE(status.Exited);
      EXPECT_EQ(status.Code, 255);
    } else {
      EXPECT_EQ(status.Signal, stop);
    }
    ExpectTerminalGivenBack(session);
  }
}

TEST(InstallerEndToEnd, AStopDuringTheRewriteOfAHugeListLeavesNoTemporaryCopy) {
  // 0 stands for the terminal going away; the others are sent to the program.
  for (int stop : {SIGTERM, SIGHUP, SIGQUIT, 0}) {
    IgmSandbox sandbox(VZ_PROGRAM_PATH);
    // The list's entries, then one line of a terabyte of zeros, sparse on disk: its copy is
    // still being written whenever the stop comes.
    constexpr uintmax_t ListSize = uintmax_t{1} << 40;
    std::filesystem::resize_file(sandbox.LordDir() + "3RDPARTY.DAT", ListSize);
    PtySession session(sandbox.InIgmDirectory());
    ASSERT_TRUE(WaitForTitleScreen(session));
    session.Send(keys::Enter);
    ASSERT_TRUE(WaitForMenu(session));
    session.Send("u");
    const auto giveUpAt = std::chrono::steady_clock::now() + DefaultTimeout;
    while (!sandbox.Exists("lord/3RDPARTY.HOL") && std::chrono::steady_clock::now() < giveUpAt)
      session.WaitUntil([] { return false; }, std::chrono::milliseconds(1));
    ASSERT_TRUE(sandbox.Exists("lord/3RDPARTY.HOL")) << session.ScreenText();
    if (stop == 0) {
      session.HangUp();
    } else {
      session.SendSignal(stop);
    }
    const ExitStatus status = session.WaitForExit();
    if (stop == 0) {
      EXPECT_TRUE(status.Code == 129 || status.Signal == SIGHUP) << status.Code << " " << status.Signal;
    } else {
      EXPECT_EQ(status.Signal, stop);
      ExpectTerminalGivenBack(session);
    }
    EXPECT_FALSE(sandbox.Exists("lord/3RDPARTY.HOL")) << "stopped by " << stop;
    EXPECT_EQ(std::filesystem::file_size(sandbox.LordDir() + "3RDPARTY.DAT"), ListSize) << "stopped by " << stop;
    std::ifstream list(sandbox.LordDir() + "3RDPARTY.DAT", std::ios::binary);
    std::string start(std::string(IgmSandbox::OtherPlaces).size(), '\0');
    list.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, IgmSandbox::OtherPlaces) << "stopped by " << stop;
    EXPECT_FALSE(sandbox.Exists("igm/ERROR.LOG")) << sandbox.Read("igm/ERROR.LOG");
  }
}

}  // namespace
}  // namespace vz::e2e
