/*
 * Drives the install dialogue of InstallIgm with keys queued on the headless display. It checks
 * the screens seen at each key read, lord/3RDPARTY.DAT and the program directory's GORVO.CFG, and
 * which of these each path changes. InstallTest makes lord/ and igm/ in the temporary directory,
 * points ProgramDir at igm/ and fills IgmConfig as a menu pass would. InstallUnderADriveMap adds a
 * drive map, so directories are checked and written in DOS form. InstallListCases feeds lists of
 * several shapes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/directories.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "console/console.h"
#include "sys/runtime.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// Two entries of two lines each, a command and a display name. Backtick codes in the name are
// dropped on screen, as in "(1) Gone Fishing".
constexpr char OtherModules[] =
    "C:\\DOORS\\FISH\\FISH.EXE *\r\n`2Gone `0Fishing\r\n"
    "/bbs/igms/barak.sh\r\n`%Barak's House\r\n";

// A LORD directory and the IGM's own directory (the program's) inside the temporary directory.
class InstallTest : public InstallerTest {
 protected:
  // Both directories end in '/', since the expected texts append names to them directly.
  // igm/GORVO.CFG holds lordDir, and IgmConfig holds the lines that the rewritten GORVO.CFG must
  // show.
  InstallTest() {
    fs::create_directory("lord");
    fs::create_directory("igm");
    lordDir = dir.Dir() + "lord/";
    ProgramDir = dir.Dir() + "igm/";
    WriteFileBytes("lord/LORD.EXE", "MZ");
    WriteFileBytes("igm/GORVO.CFG", lordDir + "\r\n5\r\nline3\r\n9\r\n");
    // What this pass of the menu read from the current directory's GORVO.CFG.
    IgmConfig.MinimumFights = "5";
    IgmConfig.Line3Text = "line3";
    IgmConfig.Line4Value = 9;
  }

  // Install with the stored directory accepted, the question answered and the MORE pause.
  bool InstallAnswering(uint8_t answer) {
    // Enter takes the field as it is filled, answer replies to the announcement question and the
    // blank passes MORE; true means the entry was added.
    headless.display.Press(KeyEnter);
    headless.display.Press(answer);
    headless.display.Press(' ');
    return InstallIgm();
  }

  // The two lines an install appends: ProgramDir's GORVO.EXE with " *", then the coloured name.
  std::string NewEntry() const { return ProgramDir + "GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n"; }

  std::string lordDir;
};

// Yes changes LOGNOW.TXT, the entry follows the other modules and GORVO.CFG keeps the pass's
// lines. Screen 1 lists the entries by name, then the opening and adding steps.
TEST_F(InstallTest, AddsTheEntryAndAnnounces) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  WriteFileBytes("lord/LOGNOW.TXT", "news\r\n");
  EXPECT_TRUE(InstallAnswering(KeyEnter));  // Enter counts as Y
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules + NewEntry());
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
  EXPECT_NE(ReadFileBytes("lord/LOGNOW.TXT"), "news\r\n");
  EXPECT_TRUE(ScreenAtKeyShows(1, {"  (1) Gone Fishing", "  (2) Barak's House", "", "  Everything looks good!",
                                   "  Opening " + lordDir + "3RDPARTY.DAT...", "",
                                   "  Adding Line 1: " + ProgramDir + "GORVO.EXE *", "  Adding Line 2: Gorvo Wixtel", "",
                                   "  Would you like Gorvo Wixtel announced in the Daily Happenings?",
                                   "  Choice [Y] :"}));
  EXPECT_TRUE(ScreenAtKeyShows(2, {"", "", "  Successfully installed Gorvo Wixtel.", "", "<MORE>"}));
  EXPECT_EQ(AttributeAt(3, 3), 0x09);
}

// A LORD.EXE that is a DOS program runs here only through an emulator, which needs the drive
// map's DOS paths: after an install without a map a note says so. A native LORD says nothing.
TEST_F(InstallTest, ADosLordWithoutADriveMapGetsANoteOnHowToGiveIt) {
  // Only the first case's bytes are taken as a DOS program; the ELF header and a single 'M' give
  // no note. ResetRuntime starts each case afresh.
  struct {
    const char* lord;
    bool noted;
  } const cases[] = {{"MZ\x90\x00", true}, {"\x7f" "ELF", false}, {"M", false}};
  for (const auto& c : cases) {
    ResetRuntime();
    WriteFileBytes("lord/LORD.EXE", c.lord);
    WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
    EXPECT_TRUE(InstallAnswering('n'));
    EXPECT_EQ(UserNotesText(), c.noted ? "vazazizi: LORD.EXE in " + lordDir +
                                             " is a DOS program, but GORVO.CFG and 3RDPARTY.DAT now hold this system's "
                                             "paths: if LORD runs under dosemu2 or DOSBox, uninstall and install again "
                                             "with the emulator's drives, as in --drive D:=/srv/bbs (see --help)\n"
                                       : "")
        << c.lord;
  }
}

// Screen 0, before any key, shows the question on row 11 under the menu, with lordDir already in
// the field.
TEST_F(InstallTest, DialogueBeginsUnderTheMenuWithTheStoredDirectory) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  InstallAnswering('n');
  EXPECT_TRUE(ScreenAtKeyShows(0, {"", "  Please tell me where your LORD.EXE is.", "  Directory :" + lordDir}));
  EXPECT_EQ(TrimmedRow(headless.display.ScreensAtKeyReads()[0], 11), "  Please tell me where your LORD.EXE is.");
}

// With no, LOGNOW.TXT and bar.txt stay as they were; under a drive map, a yes changes both.
TEST_F(InstallTest, NoAnswerMeansNoAnnouncement) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  WriteFileBytes("lord/LOGNOW.TXT", "news\r\n");
  WriteFileBytes("lord/bar.txt", "bar\r\n");
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_TRUE(ScreenAtKeyShows(2, {"  Successfully installed Gorvo Wixtel."}));
  EXPECT_EQ(ReadFileBytes("lord/LOGNOW.TXT"), "news\r\n");
  EXPECT_EQ(ReadFileBytes("lord/bar.txt"), "bar\r\n");
  // The answer was echoed upper-cased before the screen was cleared.
  EXPECT_EQ(headless.display.ScreensAtKeyReads().size(), 3u);
}

// GORVO.CFG has .../lord without a '/'. The install adds the separator, and GORVO.CFG is rewritten
// with lordDir.
TEST_F(InstallTest, DirectoryWithoutSeparatorGetsOne) {
  WriteFileBytes("igm/GORVO.CFG", dir.Dir() + "lord\r\n5\r\n\r\n0\r\n");
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_TRUE(ScreenAtKeyShows(1, {"  That path is....VERIFIED!", "", "  Molesting the 3RDPARTY.DAT file...", ""}));
  EXPECT_TRUE(ScreenAtKeyShows(1, {"  Opening " + lordDir + "3RDPARTY.DAT..."}));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules + NewEntry());
}

// With no list in lord/, the error is shown and false returned, but GORVO.CFG is still rewritten:
// 5, line3 and 9 from this pass replace 7, old and 1.
TEST_F(InstallTest, MissingListStoresTheDirectoryAndReturns) {
  WriteFileBytes("igm/GORVO.CFG", lordDir + "\r\n7\r\nold\r\n1\r\n");  // rewritten from this pass
  IgmConfig.LordDirectory = lordDir;  // the field starts with this pass's value
  headless.display.Press(KeyEnter);
  headless.display.Press(' ');
  EXPECT_FALSE(InstallIgm());
  EXPECT_TRUE(ScreenShows({"  ERROR MAN!", "", "  No 3RDPARTY.DAT file found in that dir.  Remember, LORD will",
                           "  automatically create it, after your 1st user plays.  (actually,",
                           "  LORDBOOT.EXE does, and that is run in the START.BAT each time", "  LORD is played."}));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
}

// A GORVO.EXE line in any case marks the IGM as installed. Its coloured name is shown plain as
// entry 3, the list is left as it was, and no second list appears beside 3rdparty.dat.
TEST_F(InstallTest, AlreadyInstalledLeavesTheListAlone) {
  const std::string list = std::string(OtherModules) + "/x/GORVO.EXE *\r\n`@g`4ORVO `@w`4IXTEL the second\r\n";
  WriteFileBytes("lord/3rdparty.dat", list);  // found in any case
  headless.display.Press(KeyEnter);
  headless.display.Press(' ');
  EXPECT_FALSE(InstallIgm());
  EXPECT_TRUE(ScreenShows({"  (3) gORVO wIXTEL the second", "", "  WOAH BABY!", "",
                           " Gorvo Wixtel seems to already be installed.  Please uninstall",
                           " before using this option. DoH!"}));
  EXPECT_EQ(ReadFileBytes("lord/3rdparty.dat"), list);
  EXPECT_EQ(std::distance(fs::directory_iterator("lord"), fs::directory_iterator()), 2);  // no second list
}

// The list has 33000 entries of two lines each, so numbering must not wrap past 32767, the top of
// a signed 16-bit count.
TEST_F(InstallTest, EntryNumbersGoOnPast32767) {
  std::string list;
  for (int i = 1; i <= 33000; ++i) list += "/x/M" + std::to_string(i) + ".EXE\r\nModule " + std::to_string(i) + "\r\n";
  WriteFileBytes("lord/3RDPARTY.DAT", list);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_TRUE(ScreenAtKeyShows(1, {"  (32999) Module 32999", "  (33000) Module 33000", "", "  Everything looks good!"}));
}

// The first Escape empties the field and the second leaves on the empty field; the second case
// tries x first, which is BAD. No key may be left over, and nothing is written.
TEST_F(InstallTest, EscOnTheEmptyFieldGoesBackToTheMenuWithNothingWritten) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  struct {
    const char* name;
    std::vector<uint8_t> keys;
  } const cases[] = {{"at once", {KeyEscape, KeyEscape}},
                     {"after a BAD try", {KeyEscape, 'x', KeyEnter, KeyEscape, KeyEscape}}};
  for (const auto& c : cases) {
    for (uint8_t key : c.keys) headless.display.Press(key);
    EXPECT_FALSE(InstallIgm()) << c.name;
    EXPECT_EQ(headless.display.KeysLeft(), 0u) << c.name;
    EXPECT_FALSE(Console.CursorVisible);
  }
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules);
  EXPECT_EQ(std::distance(fs::directory_iterator("lord"), fs::directory_iterator()), 2);
}

// After BAD the field starts with the text typed last; what is stored is the directory it
// names: blanks at either end dropped, a relative one made absolute, the separator added.
TEST_F(InstallTest, TheFieldKeepsWhatWasTypedAndTheStoredDirectoryIsAbsolute) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  headless.display.Press(KeyCtrlX);
  headless.display.Type("C:\\LORD\\");
  headless.display.Press(KeyEnter);  // BAD
  headless.display.Press(KeyCtrlX);
  headless.display.Type("lord/../nowhere");
  headless.display.Press(KeyEnter);  // BAD: a relative directory that does not exist
  headless.display.Press(KeyCtrlX);
  // The blanks around this relative path through igm/.. are dropped, and it resolves to lordDir,
  // which is what GORVO.CFG stores.
  headless.display.Type("  igm/../lord \t");
  EXPECT_TRUE(InstallAnswering('n'));
  // Screens are indexed by key read, so each attempt's start is the sum of the keys of the
  // attempts before it.
  const size_t second = 1 + 9 + 1;  // Ctrl-X, the text, Enter
  EXPECT_TRUE(ScreenAtKeyShows(second, {"  Please tell me where your LORD.EXE is.", "  Directory :C:\\LORD\\"}));
  EXPECT_TRUE(ScreenAtKeyShows(second + 1 + 15 + 1, {"  Please tell me where your LORD.EXE is.", "  Directory :lord/../nowhere"}));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules + NewEntry());
  EXPECT_TRUE(ScreenAtKeyShows(headless.display.ScreensAtKeyReads().size() - 2, {"  Opening " + lordDir + "3RDPARTY.DAT..."}));
}

// The directory on disk is named in UTF-8; the field and GORVO.CFG hold code page 437.
TEST_F(InstallTest, DirectoryWithCharactersBeyondAsciiIsFound) {
  fs::create_directory("l\xC3\xB6rd");  // "lörd"
  WriteFileBytes("l\xC3\xB6rd/LORD.EXE", "MZ");
  WriteFileBytes("l\xC3\xB6rd/3RDPARTY.DAT", OtherModules);
  // The directory's UTF-8 name is reached by typing the code page 437 byte, and GORVO.CFG stores
  // the typed bytes with '/' added.
  const std::string typed = dir.Dir() + "l\x94rd";  // ö is 94h
  headless.display.Press(KeyCtrlX);
  headless.display.Type(typed);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), typed + "/\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("l\xC3\xB6rd/3RDPARTY.DAT"), OtherModules + NewEntry());
  EXPECT_TRUE(ScreenAtKeyShows(typed.size() + 2, {"  Opening " + typed + "/3RDPARTY.DAT..."}));
}

// The IGM's directory as the system names it (UTF-8) holds GORVO.CFG; LORD's list, a code page
// 437 text file, gets the directory in code page 437.
TEST_F(InstallTest, ProgramDirectoryBeyondAsciiIsWrittenInTheCodePage) {
  // The list gets ö as 94h, while GORVO.CFG stays under the UTF-8 name. There are three
  // directories in all: lord, igm and this one.
  fs::create_directory("g\xC3\xB6rvo");  // "görvo"
  ProgramDir = dir.Dir() + "g\xC3\xB6rvo/";
  WriteFileBytes("g\xC3\xB6rvo/GORVO.CFG", lordDir + "\r\n5\r\nline3\r\n9\r\n");
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"),
            OtherModules + dir.Dir() + "g\x94rvo/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
  EXPECT_EQ(ReadFileBytes("g\xC3\xB6rvo/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 3);  // no second IGM directory
}

// The words of screen rows in order, one blank between them: a refusal that wraps reads as one.
std::string Words(const std::vector<std::string>& rows) {
  std::string words;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
  }
  return words;
}

// Each name holds a control character, which the refusal shows escaped, with ESC as \e and 1Ah as
// \x1a, and neither file changes.
TEST_F(InstallTest, AProgramDirectoryWithAControlCharacterIsRefusedBeforeAnything) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {{"ig\nm", "ig\\nm"}, {"ig\rm", "ig\\rm"}, {"ig\x1Am", "ig\\x1am"}, {"\x1B]2;igm\x07", "\\e]2;igm\\x07"}};
  for (const auto& c : cases) {
    fs::create_directory(c.name);
    ProgramDir = dir.Dir() + c.name + "/";
    WriteFileBytes(ProgramDir + "GORVO.CFG", lordDir + "\r\n5\r\n\r\n0\r\n");
    ClearScreen();
    headless.display.Press(' ');
    EXPECT_FALSE(InstallIgm()) << c.shown;
    const std::string refusal = "  DoH! " + dir.Dir() + c.shown +
                                "/ has a control character in its name, which would break LORD's list: rename it.";
    EXPECT_NE(Words(ScreenLines()).find(Words({refusal})), std::string::npos) << Words(ScreenLines());
    EXPECT_EQ(ReadFileBytes(ProgramDir + "GORVO.CFG"), lordDir + "\r\n5\r\n\r\n0\r\n") << c.shown;
    EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules) << c.shown;
  }
}

// Started by its path from the IGM's directory (/usr/bin/vazazizi): the program's own directory
// holds no GORVO.CFG, and an entry for it would run a GORVO.EXE where no IGM is.
TEST_F(InstallTest, AProgramStartedByItsPathFromTheIgmsDirectoryIsRefusedBeforeAnything) {
  // InvokedAs names the program by a path into bin/, which has no GORVO.CFG. The refusal comes
  // before any question, no GORVO.CFG is made in bin/, and the list stays as it was.
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  fs::create_directory("bin");
  ProgramDir = dir.Dir() + "bin/";
  InvokedAs = ProgramDir + "vazazizi";
  headless.display.Press(' ');
  EXPECT_FALSE(InstallIgm());
  const std::string refusal = "  DoH! started as " + InvokedAs + ", so LORD's list would run " + ProgramDir +
                              "GORVO.EXE, but the IGM's GORVO.CFG is in the current directory: start it there as "
                              "./vazazizi (a copy or a link), or through PATH.";
  EXPECT_NE(Words(ScreenLines()).find(Words({refusal})), std::string::npos) << Words(ScreenLines());
  EXPECT_FALSE(fs::exists("bin/GORVO.CFG"));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules);
  InvokedAs.clear();
}

// LORD runs under a DOS emulator whose drive D: is the temporary directory.
class InstallUnderADriveMap : public InstallTest {
 protected:
  InstallUnderADriveMap() {
    std::string error;
    EXPECT_TRUE(ParseDriveArgument("D:=" + dir.Dir(), Drives, error));
  }
  static constexpr char DosEntry[] = "D:\\IGM\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
};

TEST_F(InstallUnderADriveMap, StoresAndWritesDosPaths) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  WriteFileBytes("lord/LOGNOW.TXT", "news\r\n");
  WriteFileBytes("lord/bar.txt", "bar\r\n");
  EXPECT_TRUE(InstallAnswering(KeyEnter));  // GORVO.CFG holds this system's path; it is taken as well
  EXPECT_NE(ReadFileBytes("lord/LOGNOW.TXT"), "news\r\n");
  EXPECT_NE(ReadFileBytes("lord/bar.txt"), "bar\r\n");
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), "D:\\LORD\\\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules + std::string(DosEntry));
  EXPECT_TRUE(ScreenAtKeyShows(1, {"  Opening D:\\LORD\\3RDPARTY.DAT...", "",
                                   "  Adding Line 1: D:\\IGM\\GORVO.EXE *", "  Adding Line 2: Gorvo Wixtel"}));
}

// With a drive map, no note is given for the fixture's LORD.EXE.
TEST_F(InstallUnderADriveMap, ADosLordGetsNoNote) {
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_EQ(UserNotesText(), "");
}

// A typed d:\lord is shown as typed but stored upper-cased with the separator, and the list is
// found as 3rdparty.dat.
TEST_F(InstallUnderADriveMap, TakesATypedDosPathInAnyCase) {
  WriteFileBytes("igm/GORVO.CFG", "d:\\lord\r\n5\r\nline3\r\n9\r\n");
  WriteFileBytes("lord/3rdparty.dat", OtherModules);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_TRUE(ScreenAtKeyShows(0, {"  Directory :d:\\lord"}));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), "D:\\LORD\\\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("lord/3rdparty.dat"), OtherModules + std::string(DosEntry));
}

// Doors2024 has nine characters, more than a DOS 8.3 base name allows, and Q: is not mapped. Both
// attempts are BAD, each complaint is in attribute 0x0F, and after the Escapes nothing is written.
TEST_F(InstallUnderADriveMap, ADirectoryWithoutADosFormIsRefusedAndNothingIsWritten) {
  fs::create_directory("Doors2024");
  WriteFileBytes("Doors2024/LORD.EXE", "MZ");
  WriteFileBytes("Doors2024/3RDPARTY.DAT", OtherModules);
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  headless.display.Press(KeyCtrlX);
  headless.display.Type(dir.Dir() + "Doors2024/");
  headless.display.Press(KeyEnter);
  headless.display.Press(KeyCtrlX);
  headless.display.Type("Q:\\LORD");
  headless.display.Press(KeyEnter);
  headless.display.Press(KeyEscape);
  headless.display.Press(KeyEscape);
  EXPECT_FALSE(InstallIgm());
  EXPECT_TRUE(ScreenShows({"  That path is....BAD!", "",
                           "  DoH! \"Doors2024\" is no DOS 8.3 name: rename it, or map a drive onto it.", "",
                           "  Please tell me where your LORD.EXE is."}));
  EXPECT_TRUE(ScreenShows({"  That path is....BAD!", "",
                           "  DoH! Drive Q: is not mapped: start me with --drive Q:=<its directory>.", "",
                           "  Please tell me where your LORD.EXE is."}));
  for (int row = 1; row <= 25; ++row)  // in the colour of the other complaints
    if (TrimmedRow(row).starts_with("  DoH!")) {
      EXPECT_EQ(AttributeAt(3, row), 0x0F) << row;
    }
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("Doors2024/3RDPARTY.DAT"), OtherModules);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules);
}

TEST_F(InstallUnderADriveMap, TakesADosPathWithBlanksAroundIt) {
  WriteFileBytes("igm/GORVO.CFG", " D:\\LORD \r\n5\r\nline3\r\n9\r\n");
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), "D:\\LORD\\\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules + std::string(DosEntry));
}

// The dialogue writes over rows that still show older text: a refusal of the program's own
// clears the rest of its row.
TEST_F(InstallUnderADriveMap, ARefusalClearsTheRestOfItsRow) {
  // The screen is filled with '#' so that cleared cells show. "  That path is....BAD!" takes 22
  // columns, and the 58 '#' after it fill the row to 80.
  fs::create_directory("l\xC3\xB6rd");  // "lörd": no DOS name under a map
  WriteFileBytes("l\xC3\xB6rd/LORD.EXE", "MZ");
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column) CellAt(column, row) = Cell{'#', 0x07};
  headless.display.Press(KeyCtrlX);
  headless.display.Type(dir.Dir() + "l\x94rd");
  headless.display.Press(KeyEnter);
  headless.display.Press(KeyEscape);
  headless.display.Press(KeyEscape);
  EXPECT_FALSE(InstallIgm());
  // The texts of the dialogue itself clear nothing, as ever.
  EXPECT_TRUE(ScreenShows({"  That path is....BAD!" + std::string(58, '#'), std::string(80, '#'),
                           "  DoH! \"l\x94rd\" is no DOS 8.3 name (letters beyond ASCII): rename it, or map a",
                           "  drive onto it."}));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
}

// A name in a refusal is shown as it is: its backticks are no colour codes.
TEST_F(InstallUnderADriveMap, ARefusalShowsABacktickInANameAsItIs) {
  fs::create_directory("Doors`42024");
  headless.display.Press(KeyCtrlX);
  headless.display.Type(dir.Dir() + "Doors`42024");
  headless.display.Press(KeyEnter);
  headless.display.Press(KeyEscape);
  headless.display.Press(KeyEscape);
  EXPECT_FALSE(InstallIgm());
  EXPECT_TRUE(ScreenShows({"  DoH! \"Doors`42024\" is no DOS 8.3 name: rename it, or map a drive onto it."}));
}

// gorvo-wixtel has twelve characters, too many for 8.3, so the refusal is the first screen, before
// the directory question, and neither file changes.
TEST_F(InstallUnderADriveMap, AProgramDirectoryWithoutADosFormIsRefusedBeforeAnything) {
  fs::create_directory("gorvo-wixtel");
  ProgramDir = dir.Dir() + "gorvo-wixtel/";
  WriteFileBytes("gorvo-wixtel/GORVO.CFG", "D:\\LORD\\\r\n5\r\n\r\n0\r\n");
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  headless.display.Press(' ');
  EXPECT_FALSE(InstallIgm());
  EXPECT_TRUE(ScreenAtKeyShows(
      0, {"", "  DoH! \"gorvo-wixtel\" is no DOS 8.3 name: rename it, or map a drive onto it.", "", "<MORE>"}));
  EXPECT_EQ(ReadFileBytes("gorvo-wixtel/GORVO.CFG"), "D:\\LORD\\\r\n5\r\n\r\n0\r\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules);
}

// Each typed form reaches LORD and lord alike, so all three attempts are BAD, and the Escapes then
// leave.
TEST_F(InstallUnderADriveMap, ADirectoryInTwoSpellingsIsRefusedAndNothingIsWritten) {
  // LORD/ made beside lord/: which one the DOS side reaches as D:\LORD\ cannot be known.
  fs::create_directory("LORD");
  WriteFileBytes("LORD/LORD.EXE", "MZ");
  WriteFileBytes("LORD/3RDPARTY.DAT", OtherModules);
  WriteFileBytes("lord/3RDPARTY.DAT", OtherModules);
  for (const char* typed : {"D:\\LORD\\", "d:\\lord", "lord/"}) {
    headless.display.Press(KeyCtrlX);
    headless.display.Type(typed);
    headless.display.Press(KeyEnter);
  }
  headless.display.Press(KeyEscape);
  headless.display.Press(KeyEscape);
  EXPECT_FALSE(InstallIgm());  // had one form been taken, the install would have gone on
  EXPECT_TRUE(ScreenShows({"  That path is....BAD!", "", "  DoH! LORD and lord both exist in " + dir.Dir() + ": remove one"}));
  EXPECT_EQ(ReadFileBytes("igm/GORVO.CFG"), lordDir + "\r\n5\r\nline3\r\n9\r\n");
  EXPECT_EQ(ReadFileBytes("LORD/3RDPARTY.DAT"), OtherModules);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules);

  // The IGM's own directory in two spellings is refused before anything.
  fs::create_directory("IGM");
  // With IGM beside igm, the refusal comes before the question.
  headless.display.Press(' ');
  EXPECT_FALSE(InstallIgm());
  EXPECT_TRUE(ScreenShows({"  DoH! IGM and igm both exist in " + dir.Dir() + ": remove one"}));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), OtherModules);
}

struct ListCase {
  const char* name;
  std::string before;
  std::vector<std::string> shown;  // the numbered names, one under another
  std::string after;               // before the new entry
};
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class InstallListCases : public InstallTest, public ::testing::WithParamInterface<ListCase> {};

// Screen 1 must show the names, then a blank row and "Everything looks good!".
TEST_P(InstallListCases, ShowsTheNamesAndAddsTheEntry) {
  const ListCase& c = GetParam();
  WriteFileBytes("lord/3RDPARTY.DAT", c.before);
  EXPECT_TRUE(InstallAnswering('n'));
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), c.after + NewEntry());
  std::vector<std::string> expected = c.shown;
  expected.insert(expected.end(), {"", "  Everything looks good!"});
  EXPECT_TRUE(ScreenAtKeyShows(1, expected));
}

// Comment lines are not numbered, and an empty list still shows (1). A comment as the first line
// skews the count, so "next" is the name shown rather than "name". A last line without an end gets
// CR LF before the entry, while LF endings stay LF.
INSTANTIATE_TEST_SUITE_P(
    Lists, InstallListCases,
    ::testing::Values(
        ListCase{"OnlyComments", ";one\r\n;two\r\n", {"  Molesting the 3RDPARTY.DAT file...", ""}, ";one\r\n;two\r\n"},
        ListCase{"Empty", "", {"  (1)"}, ""},
        ListCase{"NameMentioningOursIsNotOurs", "/x/T.EXE *\r\nGorvo Wixtel's helper\r\n", {"  (1) Gorvo Wixtel's helper"},
                 "/x/T.EXE *\r\nGorvo Wixtel's helper\r\n"},
        ListCase{"CommentAsFirstLineSkewsTheCount", ";cmd\r\nname\r\nnext\r\n", {"  (1) next"}, ";cmd\r\nname\r\nnext\r\n"},
        ListCase{"LastLineWithoutLineEndIsEnded", "a\r\nb", {"  (1) b"}, "a\r\nb\r\n"},
        ListCase{"LinuxLineEndsAreKept", "a\nb\n", {"  (1) b"}, "a\nb\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace vz
