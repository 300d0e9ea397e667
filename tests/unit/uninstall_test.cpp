/*
 * Tests the uninstall path: RemoveOtherPlacesEntry drops an entry from 3RDPARTY.DAT, and
 * UninstallIgm wraps that step in screens, prompts and an optional Auto Deletion. An entry is two
 * lines: a command line naming GORVO.EXE, followed by a name line. The fixture builds lord/ and
 * igm/ in the test directory and writes an igm/GORVO.CFG whose first line is the lord directory.
 * Each interactive test queues its keys on headless.display before RunToEnd, which feeds them to
 * prompts in order; a run that comes back normally yields -1, while one that ends the program
 * yields 0. The drive-map fixture adds a D: mapping so DOS-style paths in the config can be
 * resolved.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/directories.h"
#include "app/igm_config.h"
#include "app/uninstall.h"
#include "console/console.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// Fixture shared by every test here; ProgramDir and the config file point the program at igm/, and
// the tests read or rewrite lord/ beneath it.
class UninstallTest : public InstallerTest {
 protected:
  // The relative names "lord" and "igm" and the absolute dir.Dir() forms name the same folders,
  // since the tests mix the two freely.
  UninstallTest() {
    fs::create_directory("lord");
    fs::create_directory("igm");
    lordDir = dir.Dir() + "lord/";
    ProgramDir = dir.Dir() + "igm/";
    // Only the first line, the lord directory with its trailing slash, matters to these tests; the
    // remaining three lines just fill out the four-line layout.
    WriteFileBytes("igm/GORVO.CFG", lordDir + "\r\n5\r\n\r\n0\r\n");
  }
  // Ends in '/', so a file name can be appended directly, as the deletion message "lordDir +
  // gorvo.dat" shows.
  std::string lordDir;
};

// One table row: the list before and after RemoveOtherPlacesEntry, and whether it should report
// the entry found.
struct RemoveCase {
  const char* name;
  std::string before;
  std::string after;
  bool found;
};
// Makes gtest print the case name instead of dumping the struct's bytes when a check fails.
void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.name; }

class RemoveOtherPlacesEntryCases : public UninstallTest, public ::testing::WithParamInterface<RemoveCase> {};

// Each row also checks that the temporary 3RDPARTY.HOL from the rewrite is gone afterwards.
TEST_P(RemoveOtherPlacesEntryCases, DropsTheEntryAndKeepsTheRest) {
  const RemoveCase& c = GetParam();
  WriteFileBytes("lord/3RDPARTY.DAT", c.before);
  // Set directly, so this step never reads GORVO.CFG.
  IgmConfig.LordDirectory = lordDir;
  EXPECT_EQ(RemoveOtherPlacesEntry(), c.found);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), c.after);
  EXPECT_FALSE(fs::exists("lord/3RDPARTY.HOL"));
}

// Matching is case-insensitive: "gorvo.exe" and "GORVO.EXE" both count, but a ';' comment line
// does not. Any line ending becomes CRLF, an empty list comes out as a single "\r\n", and a final
// line without an ending still drops its entry. Everything from the first Ctrl-Z on is copied byte
// for byte, even a match. Only a leading part of a long line is checked, so a name after 300 'L's
// is missed, yet the whole line is still copied.
INSTANTIATE_TEST_SUITE_P(
    Lists, RemoveOtherPlacesEntryCases,
    ::testing::Values(
        RemoveCase{"EntryInTheMiddle", ";list\r\na.exe\r\nA\r\nC:\\DOORS\\IGM\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\nb.exe\r\nB\r\n",
                   ";list\r\na.exe\r\nA\r\nb.exe\r\nB\r\n", true},
        RemoveCase{"CommentMentioningItIsKept", "; see gorvo.exe\r\nkept\r\nb.exe\r\nB\r\n",
                   "; see gorvo.exe\r\nkept\r\nb.exe\r\nB\r\n", false},
        // The line after a command line is its name, whatever it holds: LORD reads "name" as the
        // next entry's command line.
        RemoveCase{"TwoMatchesInARow", "/x/gorvo.exe\r\n/y/GORVO.EXE *\r\nname\r\nb.exe\r\nB\r\n",
                   "name\r\nb.exe\r\nB\r\n", true},
        RemoveCase{"LastLineMatches", "a.exe\r\nA\r\n/x/GORVO.EXE *", "a.exe\r\nA\r\n", true},
        RemoveCase{"NotInstalledKeepsEveryLine", "a.exe\r\nA\r\n", "a.exe\r\nA\r\n", false},
        RemoveCase{"EmptyListBecomesOneEmptyLine", "", "\r\n", false},
        RemoveCase{"LinuxAndMixedLineEndsBecomeCrLf", "a\nb\rc\r\nC\n/x/GORVO.EXE\nn\n", "a\r\nb\r\nc\r\nC\r\n", true},
        RemoveCase{"LongLinesAreCarriedWhole", std::string(400, 'L') + "\r\nname\r\n/x/GORVO.EXE\r\nn\r\n",
                   std::string(400, 'L') + "\r\nname\r\n", true},
        RemoveCase{"WhatFollowsACtrlZIsKeptAsItIs", "a\r\nA\r\n/x/GORVO.EXE *\r\nn\r\n\x1A/x/GORVO.EXE *\nn\r\n\x1A",
                   "a\r\nA\r\n\x1A/x/GORVO.EXE *\nn\r\n\x1A", true},
        RemoveCase{"OnlyTheShownPartIsMatched", std::string(300, 'L') + "GORVO.EXE\r\nnext\r\n",
                   std::string(300, 'L') + "GORVO.EXE\r\nnext\r\n", false}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The list is found under a lowercase name. Every line is echoed as "(n) text", and the found
// marker appears after the matching line. The name line is shown with its backquote colour codes
// removed. The space answers MORE and the 'n' declines Auto Deletion.
TEST_F(UninstallTest, ShowsEveryLineNumberedAndWhatItFound) {
  WriteFileBytes("lord/3rdparty.dat", ";c\r\n/x/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
  headless.display.Press(' ');  // MORE
  headless.display.Press('n');  // no Auto Deletion
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenAtKeyShows(0, {"  Attempting to locate your 3RDPARTY.DAT file...", "",
                                   "  Molesting your 3RDPARTY.DAT file...", "", "  (1) ;c", "  (2) /x/GORVO.EXE *",
                                   "  ** RADD!  I found it... **", "  (3) Gorvo Wixtel", "", " Gorvo Wixtel is successfully un-installed.",
                                   "", "  Why do you treat me so bad?  You are no fun at all", "", "<MORE>"}));
  EXPECT_TRUE(ScreenAtKeyShows(1, {"", "", "  Would you also like to use the Auto Deletion option?  It will",
                                   "  carefully delete all files associated with Gorvo Wixtel. Got this from",
                                   "  Tobrans program", "", "  (If you have your Gorvo Wixtel files in your LORD dir, only say",
                                   "   yes if you don't mind losing your 3rdparty.txt file)", "",
                                   " Press \"*\" to delete.  Any other key to abort this option:"}));
  EXPECT_TRUE(ScreenShows({" Press \"*\" to delete.  Any other key to abort this option: n"}));
  EXPECT_EQ(ReadFileBytes("lord/3rdparty.dat"), ";c\r\n");
  // The cursor stays visible after the run, unlike the Esc path, where it ends up hidden.
  EXPECT_TRUE(Console.CursorVisible);  // stays on in the menu that follows
}

// Known only by its name line: found there, and its command line goes with it.
TEST_F(UninstallTest, AnEntryKnownByItsNameIsFoundAtItsNameLine) {
  // The command line here is START.BAT, so only the name line identifies the entry. Both lines are
  // removed all the same, and the marker appears after (4) rather than (3).
  WriteFileBytes("lord/3RDPARTY.DAT", "a\r\nA\r\nC:\\IGM\\START.BAT\r\n`@G`4orvo `@W`4ixtel\r\nb\r\nB\r\n");
  headless.display.Press(' ');
  headless.display.Press('n');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenAtKeyShows(0, {"  (2) A", "  (3) C:\\IGM\\START.BAT", "  (4) Gorvo Wixtel", "  ** RADD!  I found it... **",
                                   "  (5) b", "  (6) B", "", " Gorvo Wixtel is successfully un-installed."}));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), "a\r\nA\r\nb\r\nB\r\n");
}

// 16400 two-line entries make 32800 lines. The check is that "(32799)" and "(32800)" are printed
// correctly past the signed 16-bit limit.
TEST_F(UninstallTest, LineNumbersGoOnPast32767) {
  std::string list;
  // With no GORVO entry, the list is already in CRLF form and is expected back unchanged, byte for
  // byte.
  for (int i = 1; i <= 16400; ++i) list += "/x/M.EXE\r\nModule " + std::to_string(i) + "\r\n";
  WriteFileBytes("lord/3RDPARTY.DAT", list);
  headless.display.Press(' ');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenAtKeyShows(0, {"  (32799) /x/M.EXE", "  (32800) Module 16400", "", "  Crap!  We have an ERROR!"}));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), list);
}

// Only one space is queued: with nothing found there is a single MORE and no Auto Deletion
// question.
TEST_F(UninstallTest, NotInstalledSaysSoAfterRewriting) {
  WriteFileBytes("lord/3RDPARTY.DAT", "a\r\nA\r\n");
  headless.display.Press(' ');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenAtKeyShows(0, {"  (2) A", "", "  Crap!  We have an ERROR!", "",
                                   "  Gorvo Wixtel has not been installed yet! Dammm Did", "  you even install the game? DoH!",
                                   "", "<MORE>"}));
}

// The stored /nowhere/ holds no list, so the user is prompted. Ctrl-X clears the pre-filled field
// and the typed directory does not exist. After one "BAD" the action gives up rather than asking
// again, and GORVO.CFG keeps its old first line.
TEST_F(UninstallTest, AsksOnceForTheListsDirectory) {
  WriteFileBytes("igm/GORVO.CFG", "/nowhere/\r\n5\r\n\r\n0\r\n");
  headless.display.Press(KeyCtrlX);  // Ctrl-X empties the field
  headless.display.Type(dir.Dir() + "elsewhere/");
  headless.display.Press(KeyEnter);
  headless.display.Press(' ');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenShows({"  Could you like tell me the directory 3RDPARTY.DAT is in?",
                           "  Directory :" + dir.Dir() + "elsewhere/", "  That path is....BAD!", "",
                           "  DoH! 3RDPARTY.DAT isn't in there.  Try again."}));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), "/nowhere/\r\n5\r\n\r\n0\r\n");
}

TEST_F(UninstallTest, TypedDirectoryIsUsedForThisActionOnly) {
  WriteFileBytes("igm/GORVO.CFG", "/nowhere/\r\n5\r\n\r\n0\r\n");
  WriteFileBytes("lord/3RDPARTY.DAT", "/x/GORVO.EXE *\r\nname\r\n");
  headless.display.Press(KeyEscape);
  headless.display.Type(lordDir);
  headless.display.Press(KeyEnter);
  headless.display.Press(' ');
  headless.display.Press('n');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  // Keys are numbered from 0: Esc is 0, the typed path takes 1 to size, and Enter is size+1. So
  // key size+2 is the MORE space, and the screen is checked at the moment that key is read.
  EXPECT_TRUE(ScreenAtKeyShows(lordDir.size() + 2, {"  That path is....VERIFIED!"}));
  // The list held only the entry, so the rewrite leaves zero bytes, not the "\r\n" an empty input
  // turns into.
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), "");
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), "/nowhere/\r\n5\r\n\r\n0\r\n");
}

// The typed " igm/../lord " is 13 characters. Esc is key 0, the text takes 1 to 13, Enter is 14,
// so key 15 is the space. The surrounding blanks are trimmed and the relative path is resolved
// from the working directory.
TEST_F(UninstallTest, ATypedRelativeDirectoryWithBlanksIsFound) {
  WriteFileBytes("igm/GORVO.CFG", "/nowhere/\r\n5\r\n\r\n0\r\n");
  WriteFileBytes("lord/3RDPARTY.DAT", "/x/GORVO.EXE *\r\nname\r\n");
  headless.display.Press(KeyEscape);
  headless.display.Type(" igm/../lord ");
  headless.display.Press(KeyEnter);
  headless.display.Press(' ');
  headless.display.Press('n');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenAtKeyShows(15, {"  That path is....VERIFIED!"}));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), "");
}

// Auto Deletion works through a fixed list of lowercase names, which still match the uppercase
// GORVO.EXE. Names that do not exist, such as gorvo.doc and 3rdparty.txt, are still reported
// "Spanked!". The lord directory's gorvo.dat comes last, and the run ends the program with 0.
TEST_F(UninstallTest, AutoDeletionErasesInOrderAndEndsTheProgram) {
  WriteFileBytes("lord/3RDPARTY.DAT", "/x/GORVO.EXE *\r\nname\r\n");
  for (const char* name : {"GORVO.EXE", "file_id.diz", "gorvo.cfg", "lord/GORVO.DAT", "keep.txt"}) WriteFileBytes(name, "x");
  headless.display.Press(' ');
  headless.display.Press('*');
  EXPECT_EQ(RunToEnd(UninstallIgm), 0);
  EXPECT_TRUE(ScreenShows({" Press \"*\" to delete.  Any other key to abort this option: *", "",
                           "  Deleting \"gorvo.exe\"....Spanked!", "  Deleting \"gorvo.doc\"....Spanked!",
                           "  Deleting \"file_id.diz\"....Spanked!", "  Deleting \"3rdparty.txt\"....Spanked!",
                           "  Deleting \"gorvo.cfg\"....Spanked!", "  Deleting \"" + lordDir + "gorvo.dat\"....Spanked!", "",
                           "  Thanks for nuthing. (jerk) =p"}));
  EXPECT_FALSE(fs::exists("GORVO.EXE"));
  EXPECT_FALSE(fs::exists("file_id.diz"));
  EXPECT_FALSE(fs::exists("gorvo.cfg"));
  EXPECT_FALSE(fs::exists("lord/GORVO.DAT"));
  EXPECT_TRUE(fs::exists("keep.txt"));
  // Deletion uses the current directory, so the GORVO.CFG under igm/ survives.
  EXPECT_TRUE(fs::exists("igm/GORVO.CFG"));  // only the current directory's is erased
  EXPECT_TRUE(Console.CursorVisible);
  // No runtime error address was recorded during the deletion.
  EXPECT_FALSE(Runtime.ErrorAddr.IsSet());
}

// The first Esc clears the pre-filled field and the second, on the empty field, backs out.
// KeysLeft of 0 shows both were used, nothing is written, and the cursor ends up hidden.
TEST_F(UninstallTest, EscOnTheEmptyFieldGoesBackToTheMenuWithNothingWritten) {
  WriteFileBytes("igm/GORVO.CFG", "/nowhere/\r\n5\r\n\r\n0\r\n");
  WriteFileBytes("lord/3RDPARTY.DAT", "/x/GORVO.EXE *\r\nname\r\n");
  headless.display.Press(KeyEscape);
  headless.display.Press(KeyEscape);
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_EQ(headless.display.KeysLeft(), 0u);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), "/x/GORVO.EXE *\r\nname\r\n");
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), "/nowhere/\r\n5\r\n\r\n0\r\n");
  EXPECT_FALSE(Console.CursorVisible);
}

// LORD runs under a DOS emulator whose drive D: is the temporary directory.
class UninstallUnderADriveMap : public UninstallTest {
 protected:
  UninstallUnderADriveMap() {
    std::string error;
    // ParseDriveArgument fills Drives, and reports any failure through error.
    EXPECT_TRUE(ParseDriveArgument("D:=" + dir.Dir(), Drives, error));
  }
};

// The config stores the DOS form D:\LORD\. It is matched to lord/ regardless of case, and the
// deletion message shows the DOS spelling, not the host one.
TEST_F(UninstallUnderADriveMap, FindsTheListFromTheDosPathInTheConfig) {
  WriteFileBytes("igm/GORVO.CFG", "D:\\LORD\\\r\n5\r\n\r\n0\r\n");
  WriteFileBytes("lord/3rdparty.dat", "a.exe\r\nA\r\nD:\\IGM\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
  WriteFileBytes("lord/GORVO.DAT", "x");
  headless.display.Press(' ');
  headless.display.Press('*');
  EXPECT_EQ(RunToEnd(UninstallIgm), 0);
  EXPECT_EQ(ReadFileBytes("lord/3rdparty.dat"), "a.exe\r\nA\r\n");
  EXPECT_TRUE(ScreenShows({"  Deleting \"D:\\LORD\\gorvo.dat\"....Spanked!"}));
  EXPECT_FALSE(fs::exists("lord/GORVO.DAT"));
}

// Q: has no mapping, so the stored directory fails and the user is prompted. The typed host folder
// has no 8.3 form under the map, so it is refused and its list stays as it was.
TEST_F(UninstallUnderADriveMap, ATypedDirectoryWithoutADosFormIsRefused) {
  fs::create_directory("gorvo-wixtel");
  WriteFileBytes("gorvo-wixtel/3RDPARTY.DAT", "/x/GORVO.EXE *\r\nname\r\n");
  WriteFileBytes("igm/GORVO.CFG", "Q:\\LORD\\\r\n5\r\n\r\n0\r\n");  // an unmapped drive: asked for
  headless.display.Press(KeyCtrlX);
  headless.display.Type(dir.Dir() + "gorvo-wixtel");
  headless.display.Press(KeyEnter);
  headless.display.Press(' ');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenShows(
      {"  That path is....BAD!", "", "  DoH! \"gorvo-wixtel\" is no DOS 8.3 name: rename it, or map a drive onto it."}));
  EXPECT_EQ(ReadFileBytes("gorvo-wixtel/3RDPARTY.DAT"), "/x/GORVO.EXE *\r\nname\r\n");
}

TEST_F(UninstallUnderADriveMap, ADirectoryInTwoSpellingsIsRefusedAndNeitherListChanges) {
  const std::string list = "a.exe\r\nA\r\nD:\\IGM\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
  fs::create_directory("LORD");  // made beside lord/ by someone else
  WriteFileBytes("lord/3RDPARTY.DAT", list);
  WriteFileBytes("LORD/3RDPARTY.DAT", list);
  WriteFileBytes("igm/GORVO.CFG", "D:\\LORD\\\r\n5\r\n\r\n0\r\n");
  headless.display.Press(KeyEnter);  // the stored directory, asked for as the list was not found
  headless.display.Press(' ');
  EXPECT_EQ(RunToEnd(UninstallIgm), -1);
  EXPECT_TRUE(ScreenShows({"  That path is....BAD!", "", "  DoH! LORD and lord both exist in " + dir.Dir() + ": remove one"}));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), list);
  EXPECT_EQ(ReadFileBytes("LORD/3RDPARTY.DAT"), list);
}

}  // namespace
}  // namespace vz
