/*
 * Checks GORVO.CFG, the four CRLF lines that ReadIgmConfig loads into IgmConfig and WriteIgmConfig
 * stores. Also checks the main-menu option that edits the second line through the screen. Keys are
 * queued on the InstallerTest fixture's headless display before RunToEnd runs the menu or a single
 * call. Results are read back from the file and the screen.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/igm_config.h"
#include "app/main_menu.h"
#include "app/minimum_fights.h"
#include "sys/runtime.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;

class IgmConfigTest : public InstallerTest {};

// Holds one file's bytes and the four fields expected from it; name titles the case through
// PrintTo and the instantiation's name generator.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::string lordDirectory, minimumFights, line3;
  int32_t line4;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadIgmConfigCases : public InstallerTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadIgmConfigCases, ReadsTheFourLines) {
  const ReadCase& c = GetParam();
  WriteFileBytes("GORVO.CFG", c.bytes);
  ReadIgmConfig();
  EXPECT_EQ(IgmConfig.LordDirectory, c.lordDirectory);
  EXPECT_EQ(IgmConfig.MinimumFights, c.minimumFights);
  EXPECT_EQ(IgmConfig.Line3Text, c.line3);
  EXPECT_EQ(IgmConfig.Line4Value, c.line4);
}

// Missing lines read as empty text and 0, and LF endings work. A 300-character first line keeps
// 255 characters. The number may have blanks before it and text after a blank, and a fifth line is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadIgmConfigCases,
    ::testing::Values(ReadCase{"FourLines", "/lord/\r\n5\r\nsome text\r\n-42\r\n", "/lord/", "5", "some text", -42},
                      ReadCase{"OnlyTheFirstLine", "/lord/\r\n", "/lord/", "", "", 0},
                      ReadCase{"Empty", "", "", "", "", 0},
                      ReadCase{"LinuxLineEnds", "/lord/\n5\ntext\n2147483647\n", "/lord/", "5", "text", 2147483647},
                      ReadCase{"LongLineIsCut", std::string(300, 'd') + "\r\n1\r\n\r\n0\r\n", std::string(255, 'd'), "1", "", 0},
                      ReadCase{"NumberWithBlanksAndRest", "a\r\nb\r\nc\r\n  \t-7 rest\r\nfifth\r\n", "a", "b", "c", -7}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Unlike "-7 rest", the text in 12x follows the digits directly, so the number is bad and the run
// ends with 106.
TEST_F(IgmConfigTest, BadNumberIsError106) {
  WriteFileBytes("GORVO.CFG", "a\r\nb\r\nc\r\n12x\r\n");
  EXPECT_EQ(RunToEnd(ReadIgmConfig), 106);
}

// The fifth line is not held in IgmConfig, so writing back drops it.
TEST_F(IgmConfigTest, WritesFourLinesAndDropsTheRest) {
  WriteFileBytes("GORVO.CFG", "/lord/\r\n5\r\nkeep me\r\n-42\r\nfifth line\r\n");
  ReadIgmConfig();
  WriteIgmConfig("GORVO.CFG");
  EXPECT_EQ(ReadFileBytes("GORVO.CFG"), "/lord/\r\n5\r\nkeep me\r\n-42\r\n");
}

// Written as gorvo.cfg, the file is found in any case and keeps its stored name, with no second
// file beside it.
TEST_F(IgmConfigTest, NamesInAnyCaseAreTheSameFile) {
  WriteFileBytes("GORVO.CFG", "/lord/\r\n5\r\n\r\n0\r\n");
  ReadIgmConfig();
  IgmConfig.MinimumFights = "9";
  WriteIgmConfig("gorvo.cfg");
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"GORVO.CFG"});
  EXPECT_EQ(ReadFileBytes("GORVO.CFG"), "/lord/\r\n9\r\n\r\n0\r\n");
}

TEST_F(IgmConfigTest, SetMinimumFightsStoresTheValueAndTheMenuShowsIt) {
  WriteFileBytes("GORVO.CFG", "/lord/\r\n5\r\nthird\r\n77\r\nfifth\r\n");
  headless.display.Press('S');
  headless.display.Press(KeyBackspace);
  headless.display.Type("250");  // the range is not checked
  headless.display.Press(KeyEnter);
  headless.display.Press('Q');
  EXPECT_EQ(RunToEnd(RunMainMenu), -1);
  EXPECT_EQ(ReadFileBytes("GORVO.CFG"), "/lord/\r\n250\r\nthird\r\n77\r\n");
  EXPECT_EQ(TrimmedRow(7), " ( ) (S)et minimum fights to play.  Currently set to 250");
}

// The queued Enter ends SetMinimumFights at once. The prompt, in 0x03, sits on row 15 from column
// 3, and the field follows it.
TEST_F(IgmConfigTest, SetMinimumFightsShowsItsPromptAndField) {
  WriteFileBytes("GORVO.CFG", "/lord/\r\n12\r\n\r\n0\r\n");
  ReadIgmConfig();
  DrawMainMenu();
  headless.display.Press(KeyEnter);
  SetMinimumFights();
  EXPECT_EQ(RowText(15, 3, 42), "Enter mininmum fight to play (1-100): 12. ");
  EXPECT_EQ(AttributeAt(3, 15), 0x03);
  EXPECT_EQ(AttributeAt(41, 15), 0x5F);  // the field: white on magenta
  EXPECT_EQ(AttributeAt(43, 15), 0x5F);
  EXPECT_EQ(Console.TextAttribute, 0x0F);  // background black again, white stays
  EXPECT_FALSE(Console.CursorVisible);
}

// An empty field is stored as 1 and shown in the menu as 1.
TEST_F(IgmConfigTest, EmptyMinimumFightsBecomesOne) {
  WriteFileBytes("gorvo.cfg", "/lord/\r\n5\r\n\r\n0\r\n");
  headless.display.Press('s');
  headless.display.Press(KeyEscape);  // empties the field
  headless.display.Press(KeyEnter);
  headless.display.Press('q');
  EXPECT_EQ(RunToEnd(RunMainMenu), -1);
  EXPECT_EQ(ReadFileBytes("gorvo.cfg"), "/lord/\r\n1\r\n\r\n0\r\n");
  EXPECT_EQ(TrimmedRow(7), " ( ) (S)et minimum fights to play.  Currently set to 1");
}

// GORVO.EXE reads a number there: every key that would enter anything but a digit (letters,
// Tab, Ctrl-A, line and file ends) sounds the beep and enters nothing.
TEST_F(IgmConfigTest, OnlyDigitsAreEnteredInTheFightsField) {
  // In the fourth case, 9, 1, x, -, blank and 0xFD are six refused keys, giving six bells, and
  // only 7 is stored.
  struct {
    std::vector<uint8_t> typed;
    const char* stored;
    int bells;
  } const cases[] = {{{'5', 10}, "5", 1},
                     {{10, '5', 26}, "5", 2},
                     {{'a', 26, '4', 'b', '2'}, "42", 3},
                     {{9, 1, 'x', '-', ' ', '7', 0xFD}, "7", 6},
                     {{'1', KeyBackspace, '3', KeyEscape, '2', '4'}, "24", 0}};  // the editing keys work as ever
  for (const auto& c : cases) {
    WriteFileBytes("GORVO.CFG", "/lord/\r\n7\r\n\r\n0\r\n");
    // Bells are counted as a difference, since the count runs on across cases.
    const int bells = headless.display.Bells();
    headless.display.Press('S');
    headless.display.Press(KeyEscape);
    for (uint8_t key : c.typed) headless.display.Press(key);
    headless.display.Press(KeyEnter);
    headless.display.Press('Q');
    EXPECT_EQ(RunToEnd(RunMainMenu), -1);
    EXPECT_EQ(ReadFileBytes("GORVO.CFG"), "/lord/\r\n" + std::string(c.stored) + "\r\n\r\n0\r\n");
    EXPECT_EQ(headless.display.Bells() - bells, c.bells) << c.stored;
  }
}

// A GORVO.CFG that holds something else is shown as it is, in the menu and the field; Enter
// keeps the field, with a beep, until it holds a number or nothing.
TEST_F(IgmConfigTest, AValueThatIsNoNumberIsShownButNotStored) {
  // Enter on "ab" beeps and keeps it. Backspace makes "a", and Enter beeps again. Backspace then
  // empties it, and 9 is typed and stored, for two bells in all.
  WriteFileBytes("GORVO.CFG", "/lord/\r\nab\r\n\r\n0\r\n");
  headless.display.Press('S');
  headless.display.Press(KeyEnter);
  headless.display.Press(KeyBackspace);
  headless.display.Press(KeyEnter);
  headless.display.Press(KeyBackspace);
  headless.display.Type("9");
  headless.display.Press(KeyEnter);
  headless.display.Press('Q');
  EXPECT_EQ(RunToEnd(RunMainMenu), -1);
  // ScreensAtKeyReads()[0] is the screen at the first key read, before S.
  EXPECT_EQ(TrimmedRow(headless.display.ScreensAtKeyReads()[0], 7), " ( ) (S)et minimum fights to play.  Currently set to ab");
  EXPECT_TRUE(ScreenAtKeyShows(1, {"  Enter mininmum fight to play (1-100): ab."}));
  EXPECT_TRUE(ScreenAtKeyShows(3, {"  Enter mininmum fight to play (1-100): a.."}));
  EXPECT_EQ(headless.display.Bells(), 2);
  EXPECT_EQ(ReadFileBytes("GORVO.CFG"), "/lord/\r\n9\r\n\r\n0\r\n");
}

}  // namespace
}  // namespace vz
