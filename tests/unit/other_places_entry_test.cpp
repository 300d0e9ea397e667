// The module's entry in LORD's list is known by what its lines are: Install's scan and
// Uninstall's copy on small lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/igm_config.h"
#include "app/install.h"
#include "app/other_places_entry.h"
#include "app/uninstall.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

struct ListCase {
  const char* name;
  std::string list;
  bool installed;         // what Install's scan says
  std::string afterRemoval;  // the list after Uninstall's copy
  bool removed;
};

constexpr const char* Ours = "`@G`4orvo `@W`4ixtel";

const ListCase ListCases[] = {
    {"CommentsMentioningTheProgram", std::string("; see NOTGORVO.EXE docs\r\n; C:\\IGM\\GORVO.EXE *\r\na.exe\r\nA\r\n"), false,
     "; see NOTGORVO.EXE docs\r\n; C:\\IGM\\GORVO.EXE *\r\na.exe\r\nA\r\n", false},
    {"AnotherProgramWhoseNameEndsTheSame", "C:\\X\\NOTGORVO.EXE *\r\nNot Gorvo\r\nb.exe\r\nB\r\n", false,
     "C:\\X\\NOTGORVO.EXE *\r\nNot Gorvo\r\nb.exe\r\nB\r\n", false},
    {"TheProgramAsAnArgumentOrWithMoreToItsName", "/x/RUN.EXE /x/GORVO.EXE\r\nRunner\r\n/x/GORVO.EXE.OLD\r\nOld\r\n", false,
     "/x/RUN.EXE /x/GORVO.EXE\r\nRunner\r\n/x/GORVO.EXE.OLD\r\nOld\r\n", false},
    {"TheNameMentionedInAnotherModulesName", std::string("/x/TOWER.EXE *\r\n`%Tower, next to ") + Ours + "\r\n", false,
     std::string("/x/TOWER.EXE *\r\n`%Tower, next to ") + Ours + "\r\n", false},
    {"DosCommandLine", std::string("C:\\A.EXE\r\nA\r\nD:\\DOORS\\GORVO\\GORVO.EXE *\r\n") + Ours + "\r\nB.EXE\r\nB\r\n", true,
     "C:\\A.EXE\r\nA\r\nB.EXE\r\nB\r\n", true},
    {"UnixCommandLineInLowerCaseWithLf", "/a\nA\n/bbs/igms/gorvo/gorvo.exe *\nSomething else\n/b\nB\n", true,
     "/a\r\nA\r\n/b\r\nB\r\n", true},
    {"NoDirectoryADriveOrBlanksFirst", "GORVO.EXE\r\nn\r\nC:Gorvo.Exe /N\r\nn\r\n \t/x/GORVO.EXE\t*\r\nn\r\nlast\r\n", true,
     "last\r\n", true},
    {"TheEntryTwice", std::string("/g/GORVO.EXE *\r\n") + Ours + "\r\n/a\r\nA\r\nC:\\G\\GORVO.EXE *\r\n" + Ours + "\r\n", true,
     "/a\r\nA\r\n", true},
    // Only the name is the module's: Install will not add a second one; Uninstall leaves another
    // program's command line alone.
    {"RecolouredNameOfAnotherCommand", "/x/RENAMED.EXE *\r\n`%Gorvo  `9Wixtel \r\n", true,
     "/x/RENAMED.EXE *\r\n`%Gorvo  `9Wixtel \r\n", false},
};

class EntryRecognition : public InstallerTest, public ::testing::WithParamInterface<ListCase> {
 protected:
  EntryRecognition() {
    fs::create_directory("lord");
    IgmConfig.LordDirectory = dir.Dir() + "lord/";
    WriteFileBytes("lord/3RDPARTY.DAT", GetParam().list);
  }
};

TEST_P(EntryRecognition, InstallSeesTheEntry) {
  FindOtherPlacesEntry();
  EXPECT_EQ(AlreadyInstalled, GetParam().installed);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), GetParam().list);
}

TEST_P(EntryRecognition, UninstallTakesOutOnlyTheEntry) {
  RemoveOtherPlacesEntry();
  EXPECT_EQ(EntryFound, GetParam().removed);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), GetParam().afterRemoval);
}

INSTANTIATE_TEST_SUITE_P(Lists, EntryRecognition, ::testing::ValuesIn(ListCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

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
      {"`@G`4orvo `@W`4ixtel the second", false},
      {"GorvoWixtel", false},
      {"Gorvo Wixtel's helper", false},
      {"Gorvo", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesIgm(c.line), c.ours) << c.line;
}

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
