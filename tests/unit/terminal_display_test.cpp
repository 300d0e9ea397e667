// The terminal display on a real pseudo-terminal, in process: the bytes it sends and the keys it
// reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "console/console.h"
#include "console/posix/terminal_display.h"
#include "console/screen_save.h"
#include "console/scrolling_listing.h"
#include "sys/clock.h"
#include "sys/runtime.h"
#include "tests/support/headless.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// The bytes Leave writes last, as the tests below expect: attributes reset, cursor shown, cursor
// shape back to the terminal's default and line wrap turned back on.
constexpr std::string_view GiveBack = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h";

class TerminalDisplayTest : public ::testing::Test {
 protected:
  // Leaves the display first, so the terminal modes and screen are given back before the
  // pseudo-terminal is closed; the clock, console screen, break flag and runtime are then reset so
  // that nothing one test sets reaches the next. A test that closed the master itself has set it
  // to -1.
  ~TerminalDisplayTest() override {
    if (display) display->Leave(Console);
    SetClock(nullptr);
    Console.Screen = nullptr;
    BreakRequested = 0;
    ResetRuntime();
    if (master >= 0) close(master);
    close(slave);
  }

  // The display reads and writes the slave side, while the test reads its output and types keys on
  // the master. The runtime is reset before the display is built, and Enter must succeed before
  // StartConsole binds the console to it.
  void Start(int columns = 80, int rows = 25, TerminalFeatures features = {}) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    // Taken before Enter changes anything, so TerminalModesAreGivenBack can compare the modes
    // after Leave with these.
    tcgetattr(slave, &found);
    ResetRuntime();
    display = std::make_unique<TerminalDisplay>(slave, slave, systemClock, features);
    ASSERT_TRUE(display->Enter());
    StartConsole(*display);
  }

  // Everything the display has written so far: a marker written behind it shows where it ends.
  std::string Output() {
    const std::string marker = "<end-of-output>";
    // The marker goes through the slave like the display's own output, so it reaches the master
    // after every byte written before it.
    EXPECT_EQ(write(slave, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
    std::string got;
    while (got.find(marker) == std::string::npos) {
      pollfd ready{master, POLLIN, 0};
      // If nothing arrives for five seconds the loop ends with what it has, so a lost marker fails
      // the test rather than hanging it.
      if (poll(&ready, 1, 5000) <= 0) break;
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    // When the marker never arrived, find gives npos and substr returns everything read.
    return got.substr(0, got.find(marker));
  }

  // Bytes written on the master arrive as keyboard input on the slave the display reads.
  void Type(std::string_view bytes) {
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  SystemClock systemClock;
  std::unique_ptr<TerminalDisplay> display;
  int master = -1;
  int slave = -1;
  termios found{};
};

TEST_F(TerminalDisplayTest, PresentsOnItsOwnScreenAndThenOnlyChanges) {
  Start();
  WriteText("Hi");
  PresentScreen();
  const std::string first = Output();
  // The first frame turns line wrap off, switches to the alternate screen, clears it and paints in
  // grey on black; a second frame with nothing changed writes nothing, one new character writes
  // just that character, and character 7 rings the bell instead of filling a cell.
  EXPECT_TRUE(first.starts_with("\x1b[?7l\x1b[?1049h\x1b[0m\x1b[2J\x1b[H\x1b[0;37;40mHi")) << first;
  PresentScreen();
  EXPECT_EQ(Output(), "");
  WriteChar('!');
  PresentScreen();
  EXPECT_EQ(Output(), "!");
  WriteChar(7);
  PresentScreen();
  EXPECT_EQ(Output(), "\a");
}

// Several bells before one frame, a listing's among them, each ring; so do those rung after the
// last frame when the terminal is given back.
TEST_F(TerminalDisplayTest, EachBellRings) {
  Start();
  WriteChar(7);
  {
    ScrollingListing listing("(", ") ");
    for (int n = 1; n <= 30; ++n) listing.WriteLine(n, n % 10 == 0 ? "ding\x07" : "line");
  }
  WriteChar(7);
  PresentScreen();
  std::string output = Output();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 5) << output;
  WriteText("\x07\x07");
  display->Leave(Console);
  output = Output();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 2) << output;
  // Destroyed here, so the fixture's destructor finds no display to leave.
  display.reset();
}

// Text written before SaveScreen goes to the user's own screen before the switch to the alternate
// one; after RestoreScreen, Leave only switches back and gives the terminal back, and a second
// Leave writes nothing.
TEST_F(TerminalDisplayTest, SavesAndRestoresTheUserScreen) {
  Start();
  WriteText("loading..");
  WriteLineEnd();
  SaveScreen();
  CursorOff();
  ClearScreen();
  WriteText("menu");
  PresentScreen();
  EXPECT_TRUE(Output().starts_with("\x1b[?7lloading..\r\n\x1b[?1049h\x1b[0m\x1b[2J"));
  CursorOn();
  ClearScreen();
  RestoreScreen();
  display->Leave(Console);
  EXPECT_EQ(Output(), "\x1b[?1049l" + std::string(GiveBack));
  display->Leave(Console);  // a second time does nothing
  EXPECT_EQ(Output(), "");
}

// Without RestoreScreen, Leave repaints the last screen on the main screen as coloured rows:
// colour 14 comes out as 93 on 40, then a reset and a line end before the closing sequence.
TEST_F(TerminalDisplayTest, EndingOnItsOwnScreenLeavesTheLastScreenVisible) {
  Start();
  SetForeground(14);
  WriteText("bye");
  PresentScreen();
  Output();
  display->Leave(Console);
  EXPECT_EQ(Output(), "\x1b[?1049l\x1b[0;93;40mbye\x1b[0m\r\n" + std::string(GiveBack));
}

// With the "linux" features there is no alternate screen, so no 1049 sequence is sent; at Leave
// the display clears the screen and writes the saved text again itself. Its closing sequence has
// no cursor shape change.
TEST_F(TerminalDisplayTest, LinuxConsoleRedrawsTheUserScreenItself) {
  Start(80, 25, FeaturesForTerm("linux"));
  WriteText("loading..");
  WriteLineEnd();
  SaveScreen();
  ClearScreen();
  PresentScreen();
  const std::string drawn = Output();
  // The Linux console erases with the background in force: the clear is made in black.
  EXPECT_TRUE(drawn.starts_with("\x1b[?7lloading..\r\n\x1b[0;37;40m\x1b[2J")) << drawn;
  EXPECT_EQ(drawn.find("1049"), std::string::npos);
  RestoreScreen();
  display->Leave(Console);
  EXPECT_EQ(Output(), "\x1b[0m\x1b[H\x1b[2Jloading..\r\n\x1b[0m\x1b[?25h\x1b[?7h");
}

TEST_F(TerminalDisplayTest, TerminalModesAreGivenBack) {
  Start();
  termios raw{};
  tcgetattr(slave, &raw);
  // Raw input: no line editing, no echo and no signal keys, and CR is not turned into LF, nor are
  // Ctrl-S and Ctrl-Q taken for flow control.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);  // Ctrl-C arrives as a byte
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  display->Leave(Console);
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  // The control characters are compared as NCCS raw bytes each.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(after.c_cc), NCCS),
            std::string(reinterpret_cast<char*>(found.c_cc), NCCS));
}

// An extended key comes out as two GetKey results, 0 and then a code: the up-arrow sequence gives
// 72 and the ESC O P sequence gives 59. A lone Esc is only given as 27 once
// KeyDecoder::EscapeTimeout has passed without more bytes.
TEST_F(TerminalDisplayTest, ReadsKeysAndALoneEsc) {
  Start();
  Type("\x1b[Aq\x1bOP");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 72);
  EXPECT_EQ(GetKey(), 'q');
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 59);
  Type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetKey(), 27);
  EXPECT_GE(std::chrono::steady_clock::now() - start, KeyDecoder::EscapeTimeout);
}

// WaitHundredths(5) waits at least 50 ms; during the wait the HostClock presents the screen, so
// "waiting" is sent, and the key typed before the wait is still there afterwards.
TEST_F(TerminalDisplayTest, WaitsPresentAndKeepReadingKeys) {
  Start();
  HostClock clock(systemClock, *display);
  SetClock(&clock);
  EXPECT_FALSE(KeyWaiting());
  WriteText("waiting");
  Type("k");
  const auto start = std::chrono::steady_clock::now();
  WaitHundredths(5);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_NE(Output().find("waiting"), std::string::npos);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKey(), 'k');
}

// In raw mode Ctrl-C arrives as byte 3; GetKey halts the program with exit code 255 and shows "^C"
// on row 1, leaving the cursor on row 2.
TEST_F(TerminalDisplayTest, CtrlCIsCtrlBreak) {
  Start();
  Type("\x03");
  EXPECT_THROW(GetKey(), ProgramHalt);
  EXPECT_EQ(ProcessExitCode(), 255);
  EXPECT_EQ(test::TrimmedRow(1), "^C");
  EXPECT_EQ(CursorRow(), 2);
}

// Once the master is closed, the next frame halts with TerminalGoneExitCode and sets no error
// address; after that nothing is written, GetKey halts at once and KeyWaiting reports no key.
TEST_F(TerminalDisplayTest, ATerminalThatIsGoneEndsTheProgramOnce) {
  Start();
  close(master);
  master = -1;
  WriteText("x");
  EXPECT_THROW(PresentScreen(), ProgramHalt);
  EXPECT_EQ(ProcessExitCode(), TerminalGoneExitCode);
  EXPECT_FALSE(Runtime.ErrorAddr.IsSet());  // no run-time error: nothing to report
  ResetRuntime();
  EXPECT_NO_THROW(PresentScreen());  // nothing more is written to it
  EXPECT_THROW(GetKey(), ProgramHalt);  // and no key read waits for it
  EXPECT_FALSE(KeyWaiting());
}

// 40 x 20 is smaller than 80 x 25, so a request split over rows 1 and 2 and naming the present
// size is shown instead of the screen; changes made while it is shown write nothing.
TEST_F(TerminalDisplayTest, ASmallTerminalShowsARequestToEnlargeIt) {
  Start(40, 20);
  WriteText("Hi");
  PresentScreen();
  const std::string shown = Output();
  EXPECT_NE(shown.find("\x1b[1HPlease make the terminal at least 80 x\x1b[2H25"), std::string::npos) << shown;
  EXPECT_NE(shown.find("40 x 20 now)."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Hi"), std::string::npos);
  WriteText("!");
  PresentScreen();
  EXPECT_EQ(Output(), "");
}

// The keys before Ctrl-C are dropped while the request is shown; the Ctrl-C still halts the
// program.
TEST_F(TerminalDisplayTest, KeysTypedWhileTheScreenCannotBeSeenAreDroppedButCtrlCCounts) {
  Start(40, 20);
  PresentScreen();
  Type("q\x1b[A\r\x03");
  EXPECT_THROW(GetKey(), ProgramHalt);  // not 'q': the keys before Ctrl-C were dropped
  EXPECT_EQ(ProcessExitCode(), 255);
}

}  // namespace
}  // namespace vz
