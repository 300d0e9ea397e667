#include <gtest/gtest.h>

#include <vector>

#include "app/start_up.h"
#include "console/console.h"
#include "sys/clock.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;


class StartUpTest : public InstallerTest {
 protected:
  StartUpTest() {
    WriteFileBytes("GORVO.CFG", "/srv/lord/\r\n5\r\n\r\n0\r\n");
    // The user's screen: a shell's line in its colour, the cursor below it.
    SetForeground(2);
    WriteText("$ ./vazazizi");
    WriteLineEnd();
    SetClock(&recorder);
  }

  // The user's screen as the program found it, with "loading.." below the shell's line.
  void ExpectUsersScreenBack() {
    EXPECT_EQ(TrimmedRow(1), "$ ./vazazizi");
    EXPECT_EQ(TrimmedRow(2), "loading..");
    EXPECT_EQ(AttributeAt(1, 2), 0x02);  // in the colours in force at the start
    for (int row = 3; row <= ScreenRows; ++row) EXPECT_EQ(TrimmedRow(row), "") << row;
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_TRUE(Console.CursorVisible);
    EXPECT_FALSE(headless.display.UserScreenSaved());
  }

  FrameRecorder recorder{headless.clock};
};

TEST_F(StartUpTest, TitleAndPromptThenMenuThenQuitGivesTheScreenBack) {
  headless.display.PressAt(std::chrono::milliseconds(300), Key{'x', 0});
  headless.display.Press('q');
  EXPECT_EQ(RunToEnd(RunInstaller), 0);
  ExpectUsersScreenBack();

  ASSERT_FALSE(recorder.frames.empty());
  const Frame& first = recorder.frames.front();
  EXPECT_EQ(TrimmedRow(first.Cells, 1), "");
  EXPECT_EQ(TrimmedRow(first.Cells, 13), std::string(28, ' ') + "The IGM Config Program");
  // The highlight starts on the second letter, flipped and in white, between two dark grey dots.
  EXPECT_EQ(TrimmedRow(first.Cells, 18), std::string(30, ' ') + "\xF9sMack enter key\xF9");
  for (int column = 31; column <= 47; ++column) {
    const uint8_t expected = column == 31 || column == 47 ? 0x08 : column == 33 ? 0x0F : 0x07;
    EXPECT_EQ(first.Cells[17 * ScreenColumns + column - 1].Attribute, expected) << column;
  }
  EXPECT_EQ(first.Column, 32);
  EXPECT_EQ(first.Row, 18);
  EXPECT_FALSE(first.CursorVisible);

  // At the key that ends the prompt it is blanked; the title stays.
  const ScreenBuffer& atKey = headless.display.ScreensAtKeyReads().at(0);
  EXPECT_EQ(TrimmedRow(atKey, 18), "");
  EXPECT_EQ(TrimmedRow(atKey, 13), TrimmedRow(first.Cells, 13));
  EXPECT_TRUE(ScreenAtKeyShows(1, {" ( ) (Q)uit To Dos"}));
}

TEST_F(StartUpTest, PageDownAtThePromptQuitsAtOnce) {
  headless.display.PressExtended(scan::PageDown);
  EXPECT_EQ(RunToEnd(RunInstaller), 0);
  EXPECT_EQ(headless.display.ScreensAtKeyReads().size(), 1u);  // the scan code was the menu's key
  ExpectUsersScreenBack();
}

TEST_F(StartUpTest, PageUpAtThePromptStartsInstall) {
  headless.display.PressExtended(scan::PageUp);
  EXPECT_THROW(RunToEnd(RunInstaller), ScriptExhausted);
  ASSERT_EQ(headless.display.ScreensAtKeyReads().size(), 2u);
  const ScreenBuffer& atField = headless.display.ScreensAtKeyReads()[1];
  EXPECT_TRUE(TrimmedRow(atField, 11).starts_with("  Please tell me where your LORD.EXE is."));
  EXPECT_EQ(TrimmedRow(atField, 12), "  Directory :/srv/lord/");
}

}  // namespace
}  // namespace vz
