/*
 * Tests for the main menu: how it is drawn, how a key is picked, the more prompt and the run loop,
 * all on the headless console of the InstallerTest fixture. Keys are queued with Press or
 * PressExtended before the call that reads them. The screen, the cursor and the text attribute are
 * then read back. PickMenuKey is checked against a table of key sequences, each starting from one
 * marked item. RunMainMenu runs through RunToEnd, which gives the end code the run stopped with,
 * or -1 when the menu returns after Q.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/dialogue.h"
#include "app/igm_config.h"
#include "app/main_menu.h"
#include "console/console.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;

using namespace vz::scan;  // the extended keys by name: Up, Down, Home, ...

// Adds nothing to InstallerTest; it only gives the menu tests their own suite name.
class MainMenuTest : public InstallerTest {};

// Row 7 takes its count from IgmConfig.MinimumFights and row 11 shows ProgramDir as it stands, so
// both are set before drawing.
TEST_F(MainMenuTest, DrawsTheThirteenRows) {
  IgmConfig.MinimumFights = "25";
  ProgramDir = "/srv/igm/";
  DrawMainMenu();
  EXPECT_EQ(RowText(1, 1, 26), " Gorvo Wixtel Config v.5\xE1 ");
  // Row 2 is checked only by its trimmed length and its first four characters, not by its whole
  // text.
  EXPECT_EQ(TrimmedRow(2).size(), 65u);
  EXPECT_EQ(RowText(2, 1, 4), "-=-=");
  EXPECT_EQ(RowText(3, 1, 19), " Compiled 01/19/99 ");
  EXPECT_EQ(TrimmedRow(4), "");
  EXPECT_EQ(TrimmedRow(5), " ( ) (I)nstall Gorvo Wixtel to 3RDPARTY.DAT");
  EXPECT_EQ(TrimmedRow(6), " ( ) (U)ninstall Gorvo Wixtel");
  EXPECT_EQ(TrimmedRow(7), " ( ) (S)et minimum fights to play.  Currently set to 25");
  EXPECT_EQ(TrimmedRow(8), " ( ) (Q)uit To Dos");
  EXPECT_EQ(TrimmedRow(11), "  Your Current Directory be /srv/igm/.");
  for (int row : {9, 10, 12, 13}) EXPECT_EQ(TrimmedRow(row), "") << row;

  struct Colour {
    int column, row;
    uint8_t attribute;
  };
  // Samples cells by 1-based column, then row, along rows 1, 2, 3, 5, 7 and 11, including the
  // figure 25 at column 54 of row 7.
  for (Colour c : {Colour{2, 1, 0x07}, {3, 1, 0x08}, {8, 1, 0x07}, {21, 1, 0x08}, {22, 1, 0x0F}, {1, 2, 0x08},
                   {2, 3, 0x0F}, {3, 3, 0x0B}, {5, 3, 0x03}, {7, 3, 0x08}, {2, 5, 0x03},
                   {6, 5, 0x0F}, {7, 5, 0x09}, {16, 5, 0x04}, {54, 7, 0x0E}, {29, 11, 0x0F},
                   {38, 11, 0x0A}})
    EXPECT_EQ(AttributeAt(c.column, c.row), c.attribute) << c.column << "," << c.row;
  // The cursor is left below the menu at column 1 of row 14, and the attribute in force stays 0x0A
  // for what is written next.
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 14);
  EXPECT_EQ(Console.TextAttribute, 0x0A);
}

// One table row: the item marked before the call, the keys queued, then the key PickMenuKey should
// return and the item it should leave marked.
struct PickCase {
  const char* name;
  int16_t selectedBefore;
  // A zero code queues the scan code as an extended key; any other code is queued as a plain key,
  // and its scan is ignored.
  std::vector<std::pair<uint8_t, uint8_t>> keys;  // (code, scan)
  uint8_t result;
  int16_t selectedAfter;
};
// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name; }

class PickMenuKeyCases : public InstallerTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickMenuKeyCases, ChoosesAndKeepsTheMark) {
  const PickCase& c = GetParam();
  for (auto [code, scan] : c.keys) {
    if (code == 0) headless.display.PressExtended(scan);
    else headless.display.Press(code);
  }
  // Hot keys I, U, S and Q, with the mark in column 3 and the first item on row 5, so item n sits
  // on row 4 + n.
  const MenuPick pick = PickMenuKey("IUSQ", 3, 5, c.selectedBefore);
  EXPECT_EQ(pick.Key, c.result);
  EXPECT_EQ(pick.Item, c.selectedAfter);
  // Every queued key must be consumed; in OtherKeysAreIgnored, Left, Right and 'z' are read and
  // skipped before Enter.
  EXPECT_EQ(headless.display.KeysLeft(), 0u);
  // The mark is erased from all four item rows before the call returns.
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(CharacterAt(3, row), ' ') << "mark left on row " << row;
  EXPECT_EQ(CursorColumn(), 4);
  // The cursor ends just right of the mark column on the chosen row: item 3 leaves it at column 4,
  // row 7.
  EXPECT_EQ(CursorRow(), 4 + c.selectedAfter);
}

// Up from item 1 wraps to 4, and Down from 4 wraps to 1. Space confirms like Enter. A hot key in
// either case returns its upper-case letter, and so do PageUp, PageDown and Delete, without moving
// the mark. Escape returns KeyEscape.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickMenuKeyCases,
    ::testing::Values(PickCase{"EnterTakesTheMarked", 1, {{KeyEnter, 0}}, 'I', 1},
                      PickCase{"UpWrapsToTheLast", 1, {{0, Up}, {KeyEnter, 0}}, 'Q', 4},
                      PickCase{"DownWrapsToTheFirst", 4, {{0, Down}, {' ', 0}}, 'I', 1},
                      PickCase{"DownMoves", 1, {{0, Down}, {0, Down}, {KeyEnter, 0}}, 'S', 3},
                      PickCase{"HotKeyLeavesTheMark", 2, {{'s', 0}}, 'S', 2},
                      PickCase{"UpperCaseHotKey", 1, {{'Q', 0}}, 'Q', 1},
                      PickCase{"PageUpIsI", 3, {{0, PageUp}}, 'I', 3},
                      PickCase{"PageDownIsQ", 1, {{0, PageDown}}, 'Q', 1},
                      PickCase{"DeleteIsS", 1, {{0, Delete}}, 'S', 1},
                      PickCase{"OtherKeysAreIgnored", 2, {{0, Left}, {0, Right}, {'z', 0}, {KeyEnter, 0}}, 'U', 2},
                      PickCase{"EscapeGivesEscape", 3, {{KeyEscape, 0}}, KeyEscape, 3}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The mark exists only while a key is awaited, so the screen captured at the first key read is
// examined.
TEST_F(MainMenuTest, MarkIsDrawnInTheCurrentColour) {
  Console.TextAttribute = 0x0A;
  headless.display.Press(KeyEnter);
  EXPECT_EQ(PickMenuKey("IUSQ", 3, 5, 2).Key, 'U');
  // Zero-based row 5, column 2: the mark cell of item 2.
  const Cell mark = headless.display.ScreensAtKeyReads()[0][5 * ScreenColumns + 2];  // (3, 6)
  EXPECT_EQ(mark.Character, 251);
  EXPECT_EQ(mark.Attribute, 0x0A);
}

// PageDown is an extended key, so only its first code is taken to end the wait.
TEST_F(MainMenuTest, MorePromptShowsWaitsAndErasesItself) {
  MoveCursor(1, 20);
  Console.TextAttribute = 0x07;
  headless.display.PressExtended(PageDown);
  MorePrompt();
  EXPECT_EQ(RowText(20, 1, 10), std::string(10, ' '));
  EXPECT_EQ(CursorColumn(), 1);
  // The blanked cell keeps the prompt's attribute 0x04, not the 0x07 set before.
  EXPECT_EQ(AttributeAt(1, 20), 0x04);
  // An extended key gives up only its first code: the scan code is left for the next read.
  EXPECT_EQ(GetKey(), PageDown);
}

TEST_F(MainMenuTest, MorePromptColours) {
  MoveCursor(1, 20);
  headless.display.Press('x');
  MorePrompt();
  // The prompt is only on screen while MorePrompt waits, so the capture at its key read is used.
  const ScreenBuffer& shown = headless.display.ScreensAtKeyReads()[0];
  std::string text;
  std::vector<uint8_t> attributes;
  for (int column = 1; column <= 6; ++column) {
    // Row 20 is zero-based index 19, and the 1-based column is lowered by one.
    text.push_back(static_cast<char>(shown[19 * ScreenColumns + column - 1].Character));
    attributes.push_back(shown[19 * ScreenColumns + column - 1].Attribute);
  }
  EXPECT_EQ(text, "<MORE>");
  EXPECT_EQ(attributes, (std::vector<uint8_t>{0x04, 0x0C, 0x0C, 0x0C, 0x0C, 0x04}));
}

// With no GORVO.CFG in the current directory, the run ends with code 2 and an error address,
// before row 5 of the menu is drawn.
TEST_F(MainMenuTest, MissingConfigEndsWithError2BeforeAnyMenu) {
  EXPECT_EQ(RunToEnd(RunMainMenu), 2);
  EXPECT_TRUE(Runtime.ErrorAddr.IsSet());
  EXPECT_EQ(TrimmedRow(5), "");
  EXPECT_EQ(UserNotesText(), "vazazizi: GORVO.CFG is not in " + CurrentDirectory() +
                                 ": start me from the IGM's directory, the one that holds GORVO.CFG\n");
  // A GORVO.CFG that is there but cannot be read is another matter: no such note.
  ResetRuntime();
  // A directory under that name exists but cannot be read as the config; the end code is 5
  // instead.
  std::filesystem::create_directory("GORVO.CFG");
  EXPECT_EQ(RunToEnd(RunMainMenu), 5);
  EXPECT_EQ(UserNotesText().find("is not in"), std::string::npos);
}

TEST_F(MainMenuTest, EscRedrawsAndQuitReturns) {
  // The four lines hold the LORD directory, the minimum fights, an empty third line and 0.
  WriteFileBytes("GORVO.CFG", "/lord/\r\n7\r\n\r\n0\r\n");
  headless.display.Press(KeyEscape);
  headless.display.Press('q');
  EXPECT_EQ(RunToEnd(RunMainMenu), -1);
  EXPECT_EQ(TrimmedRow(7), " ( ) (S)et minimum fights to play.  Currently set to 7");
}

// Each Escape starts another pass, and each pass reads GORVO.CFG again.
TEST_F(MainMenuTest, ReadsTheConfigAtEveryPass) {
  WriteFileBytes("GORVO.CFG", "/lord/\r\n7\r\n\r\n0\r\n");
  for (int pass = 0; pass < 300; ++pass) headless.display.Press(KeyEscape);
  headless.display.Press('Q');
  EXPECT_EQ(RunToEnd(RunMainMenu), -1);  // no file is left open from pass to pass
  // The second run shows 9 on row 7, so the value is read from the rewritten file, not kept from
  // the first run.
  WriteFileBytes("GORVO.CFG", "/lord/\r\n9\r\n\r\n0\r\n");
  headless.display.Press('Q');
  EXPECT_EQ(RunToEnd(RunMainMenu), -1);
  EXPECT_EQ(TrimmedRow(7), " ( ) (S)et minimum fights to play.  Currently set to 9");
}

}  // namespace
}  // namespace vz
