// The module's entry in LORD's list is known by what its lines are: Install's scan and
// Uninstall's copy find the same entries on small lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/directories.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "app/other_places_entry.h"
#include "app/uninstall.h"
#include "sys/drive_map.h"
#include "sys/probes.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// One 3RDPARTY.DAT as written before the test, with what FindOtherPlacesEntry and
// RemoveOtherPlacesEntry should say about it.
struct ListCase {
  const char* name;
  std::string list;          // "$OWN": the command line this program writes for its directory
  bool installed;            // what Install's scan says
  std::string afterRemoval;  // the list after Uninstall's copy
  // What the removal should return; in every case below it equals installed.
  bool removed;
  const char* programDir = "igm/";  // the program's directory, in the temporary directory
  bool mapped = false;              // under a drive map, D: being the temporary directory
};

// The coloured name line that the program's own entry carries, reused by several cases.
constexpr const char* Ours = "`@G`4orvo `@W`4ixtel";
// Another entry, a command and its name, followed by a comment line; every case that uses it
// expects it kept unchanged.
const std::string Others = "C:\\A.EXE\r\nA\r\n;c\r\n";
// A 300-character line, for the case that shows whole lines are kept or dropped however long they
// are.
const std::string Long(300, 'L');

// In a true case, both the command and its name line go. In TheEntryTwice both entries go, leaving
// "/a\r\nA\r\n". A list read with LF alone is written back with CR LF. In ACommentLineAsAName the
// comment after /x/A.EXE is that entry's name, so the plain Gorvo Wixtel line falls where a
// command is expected.
const ListCase ListCases[] = {
    {"CommentsMentioningTheProgram", std::string("; see NOTGORVO.EXE docs\r\n; C:\\IGM\\GORVO.EXE *\r\na.exe\r\nA\r\n"), false,
     "; see NOTGORVO.EXE docs\r\n; C:\\IGM\\GORVO.EXE *\r\na.exe\r\nA\r\n", false},
    {"AnotherProgramWhoseNameEndsTheSame", "C:\\X\\NOTGORVO.EXE *\r\nNot Gorvo\r\nb.exe\r\nB\r\n", false,
     "C:\\X\\NOTGORVO.EXE *\r\nNot Gorvo\r\nb.exe\r\nB\r\n", false},
    {"TheProgramAsAnArgumentOrWithMoreToItsName",
     "/x/RUN.EXE /x/GORVO.EXE\r\nRunner\r\n/x/RUN.EXE /x/GORVO.EXE *\r\nRunner\r\n/x/GORVO.EXE.OLD\r\nOld\r\n", false,
     "/x/RUN.EXE /x/GORVO.EXE\r\nRunner\r\n/x/RUN.EXE /x/GORVO.EXE *\r\nRunner\r\n/x/GORVO.EXE.OLD\r\nOld\r\n", false},
    {"TheNameAmongOtherWordsUncoloured", "/x/T.EXE *\r\nGorvo Wixtel's helper\r\n", false,
     "/x/T.EXE *\r\nGorvo Wixtel's helper\r\n", false},
    {"DosCommandLine", Others + "D:\\DOORS\\GORVO\\GORVO.EXE *\r\n" + Ours + "\r\nB.EXE\r\nB\r\n", true,
     Others + "B.EXE\r\nB\r\n", true},
    {"UnixCommandLineInLowerCaseWithLf", "/a\nA\n/bbs/igms/gorvo/gorvo.exe *\nSomething else\n/b\nB\n", true,
     "/a\r\nA\r\n/b\r\nB\r\n", true},
    {"NoDirectoryADriveOrBlanksFirst", "GORVO.EXE\r\nn\r\nC:Gorvo.Exe /N\r\nn\r\n \t/x/GORVO.EXE\t*\r\nn\r\nlast\r\n", true,
     "last\r\n", true},
    {"TheEntryTwice", std::string("/g/GORVO.EXE *\r\n") + Ours + "\r\n/a\r\nA\r\nC:\\G\\START.BAT\r\n" + Ours + "\r\n", true,
     "/a\r\nA\r\n", true},
    {"ACommandLineAloneAtTheEnd", Others + "/x/GORVO.EXE *", true, Others, true},
    // The program's own entry, as it writes it: its name line does it too, so a renamed one shows
    // that the command line alone is enough.
    {"OwnEntry", Others + "$OWN\r\n" + Ours + "\r\nB\r\nb\r\n", true, Others + "B\r\nb\r\n", true},
    {"OwnEntryInADirectoryWithABlank", Others + "$OWN\r\nRenamed\r\nB\r\nb\r\n", true, Others + "B\r\nb\r\n", true,
     "door games/gorvo/"},
    {"OwnEntryInAnotherCase", Others + "$UPPER\r\nRenamed\r\n", true, Others, true, "door games/gorvo/"},
    {"OwnEntryUnderADriveMap", Others + "$OWN\r\nRenamed\r\n", true, Others, true, "igm/", true},
    {"OwnEntryWrittenBeforeTheDriveMap", Others + "$HOST\r\nRenamed\r\n", true, Others, true, "door games/gorvo/", true},
    {"AnotherDirectorysEntryWithABlank", Others + "/srv/door games/other/GORVO.EXE *\r\nRenamed\r\n", false,
     Others + "/srv/door games/other/GORVO.EXE *\r\nRenamed\r\n", false, "door games/gorvo/"},
    // Another command with the module's name: a batch file that starts it.
    {"BatchFileWithTheColouredName", Others + "C:\\IGM\\START.BAT\r\n" + Ours + "\r\nB\r\nb\r\n", true,
     Others + "B\r\nb\r\n", true},
    {"ColouredNameBesideOtherText", Others + "C:\\IGM\\START.BAT\r\n`@g`4ORVO `@W`4ixtel `8(v2)\r\n", true, Others, true},
    {"ColouredNameInAnotherModulesName", std::string("/x/TOWER.EXE *\r\n`%Tower, next to ") + Ours + "\r\n", true, "", true},
    {"PlainName", Others + "/x/RUN.BAT\r\nGorvo Wixtel\r\n", true, Others, true},
    {"RecolouredName", "/x/RENAMED.EXE *\r\n`%Gorvo  `9Wixtel \r\n/b\r\nB\r\n", true, "/b\r\nB\r\n", true},
    // Whole lines go or stay, however long.
    {"LongCommandLinesWithAndWithoutTheName", Long + "\r\nGorvo Wixtel\r\n" + Long + "\r\nOther\r\n", true,
     Long + "\r\nOther\r\n", true},
    // A comment where a name is expected is a name; the numbering of entries follows LORD's.
    {"ACommentLineAsAName", "/x/A.EXE\r\n;Gorvo Wixtel\r\nGorvo Wixtel\r\n/x/B.EXE\r\n", false,
     "/x/A.EXE\r\n;Gorvo Wixtel\r\nGorvo Wixtel\r\n/x/B.EXE\r\n", false},
};

// The search resumes after the inserted text, so a replacement that itself contains the
// placeholder is not replaced again.
std::string Replaced(std::string text, const std::string& placeholder, const std::string& by) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + by.size()))
    text.replace(at, placeholder.size(), by);
  return text;
}

class EntryRecognition : public InstallerTest, public ::testing::WithParamInterface<ListCase> {
 protected:
  // GetParam works in the constructor, so each case builds lord/, its program directory and, if
  // mapped, a drive D: over the temporary directory.
  EntryRecognition() {
    const ListCase& c = GetParam();
    fs::create_directory("lord");
    fs::create_directories(c.programDir);
    ProgramDir = dir.Dir() + c.programDir;
    if (c.mapped) {
      std::string error;
      EXPECT_TRUE(ParseDriveArgument("D:=" + dir.Dir(), Drives, error));
    }
    IgmConfig.LordDirectory = dir.Dir() + "lord/";
    // The command line with the program's host path, e.g. the temporary directory plus
    // "igm/GORVO.EXE *".
    const std::string host = ProgramDir + "GORVO.EXE *";
    // Under the map, the first three characters of the upper-cased program directory are used:
    // "igm/" gives "D:\IGM\GORVO.EXE *", and "door games/gorvo/" gives "D:\DOO\GORVO.EXE *".
    const std::string own = c.mapped ? "D:\\" + UpperText(c.programDir).substr(0, 3) + "\\GORVO.EXE *" : host;
    // $UPPER is the own line upper-cased; $HOST is the host path even when a map is in force.
    list = Replaced(Replaced(Replaced(c.list, "$OWN", own), "$UPPER", UpperText(own)), "$HOST", host);
    // Only $OWN is replaced here, because no expected result keeps a $UPPER or $HOST line.
    afterRemoval = Replaced(c.afterRemoval, "$OWN", own);
    WriteFileBytes("lord/3RDPARTY.DAT", list);
  }
  // The list as written, which the scan must leave byte for byte.
  std::string list;
  std::string afterRemoval;
};

TEST_P(EntryRecognition, InstallSeesTheEntry) {
  EXPECT_EQ(FindOtherPlacesEntry(), GetParam().installed);
  // Finding the entry must not change the file.
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), list);
}

TEST_P(EntryRecognition, UninstallTakesOutOnlyTheEntry) {
  // The return says whether anything was removed, and the file must then equal afterRemoval with
  // its placeholders filled in.
  EXPECT_EQ(RemoveOtherPlacesEntry(), GetParam().removed);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), afterRemoval);
}

// Each case's name becomes its test's suffix.
INSTANTIATE_TEST_SUITE_P(Lists, EntryRecognition, ::testing::ValuesIn(ListCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The recogniser line by line: what each line of a list is.
TEST(EntryRecogniser, SaysWhatEachLineIs) {
  // Next keeps state: lines alternate between command and name positions. A comment is a comment
  // only in command position. A name that names the module makes its entry ours, as does any name
  // after one of our commands.
  IgmEntryRecogniser recogniser({"/door games/gorvo/GORVO.EXE *", ""});
  using enum ListLine;
  const std::pair<const char*, ListLine> lines[] = {
      {";comment", Comment},       {"/x/A.EXE", Command},
      {"A", Name},                 {"/x/RUN.BAT", Command},
      {"`%Gorvo Wixtel", IgmName}, {";", Comment},
      {";", Comment},              {"/door games/GORVO/gorvo.exe *", IgmCommand},
      {"anything", IgmName},       {"C:\\GORVO.EXE", IgmCommand},
      {";not a comment here", IgmName}, {"", Command},
      {"", Name},
  };
  // The table is fed in order, since each answer depends on the lines before it.
  for (const auto& [line, kind] : lines) EXPECT_EQ(recogniser.Next(line), kind) << line;
}

// Both words must appear, in any case, as separate words with a blank between them, whatever codes
// surround the letters. Text around the pair is allowed, but "Gorvo Wixtel's" or a joined
// "GorvoWixtel" is not.
TEST(EntryName, IsTheModulesNameWhateverItsColours) {
  struct {
    const char* line;
    bool ours;
  } const cases[] = {
      {"`@G`4orvo `@W`4ixtel", true},
      {"`@g`4ORVO `@w`4IXTEL", true},
      {"GORVO WIXTEL", true},
      {" gorvo\t `r1wixtel`r0 ", true},
      {"|12Gorvo |B1|07Wixtel", true},
      {"`%Gorvo Wixtel`", true},
      {"`@G`4orvo `@W`4ixtel the second", true},
      {"`%Tower, beside `@g`4ORVO `@w`4IXTEL", true},
      {"`@G`4orvo`@W`4ixtel", false},
      {"GorvoWixtel", false},
      {"Gorvo Wixtel's helper", false},
      {"Gorvo", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesIgm(c.line), c.ours) << c.line;
}

// Only the first word counts, after any leading blanks or tabs. It must be GORVO.EXE in any case,
// alone or after a drive colon or a path separator; a longer or shorter name, a trailing character
// or a leading ';' fails.
TEST(EntryCommand, IsTheProgramsFileNameEndingTheFirstWord) {
  struct {
    const char* line;
    bool ours;
  } const cases[] = {
      {"GORVO.EXE", true},
      {"gorvo.exe", true},
      {"C:GORVO.EXE", true},
      {"c:\\doors\\gorvo\\Gorvo.Exe *", true},
      {"/bbs/a-rather-long-directory-name/igms/gorvo/GORVO.EXE\t*", true},
      {" \t \t GORVO.EXE", true},
      {"/x/GORVO.EXE/", false},
      {"/x/XGORVO.EXE", false},
      {"/x/GORVO.EXEX *", false},
      {"/x/GORVO.EX", false},
      {"/x/GORVO_EXE", false},
      {"GORVO.EXE:", false},
      {"; GORVO.EXE", false},
      {"/bbs/a-rather-long-directory-name/igms/RUN.EXE GORVO.EXE", false},
      {"ORVO.EXE", false},
      {" \t ", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RunsIgmProgram(c.line), c.ours) << c.line;
}

}  // namespace
}  // namespace vz
