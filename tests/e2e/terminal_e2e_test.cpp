// The terminal layer as a person at the terminal sees it: a small program on it runs in a
// pseudo-terminal and is read back through a terminal emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vterm.h>

#include "base/cp437_glyphs.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

// Every test runs the checking program at VZ_TERMINAL_CHECK_PATH with one argument, the name of
// the scene it draws. The other Launch fields keep their defaults unless a test sets them on the
// returned value.
Launch Scene(const char* scene) {
  Launch launch;
  launch.Program = VZ_TERMINAL_CHECK_PATH;
  launch.Arguments = {scene};
  return launch;
}

// The keys scene has drawn its whole first frame (its cursor is hidden at the frame's end).
bool WaitForKeysScene(PtySession& session) {
  return session.WaitUntil([&] {
    // Row 25 is checked as well as row 1, so a frame cut off after its top row does not count as
    // drawn.
    return session.RowText(1) == "ready" && session.RowText(25) == "waiting for keys" && !session.CursorVisible();
  });
}

// The terminal as the user got it back: modes, cursor, the normal screen.
void ExpectTerminalGivenBack(const PtySession& session) {
  EXPECT_TRUE(session.ModesAsAtStart());
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);  // the terminal's own again
  const std::string& output = session.Output();
  // rfind gives npos, the largest size_t, when a sequence never appears. The check therefore fails
  // unless both sequences appear and the last enable comes after the last disable: on at 900 and
  // off at 40 passes.
  EXPECT_GT(output.rfind("\x1b[?7h"), output.rfind("\x1b[?7l"));  // autowrap back on
}

TEST(TerminalEndToEnd, WithoutATerminalSaysSoAndEnds) {
  // Input comes from /dev/null so it is no terminal, and standard error is merged into the pipe so
  // the message is read wherever it was written.
  const std::string command = std::string(VZ_PROGRAM_PATH) + " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) said.append(buffer, got);
  const int status = pclose(pipe);
  // The status from pclose is a wait status, so WEXITSTATUS is only read after WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Exactly one newline, together with the next check that it is the last byte, means the program
  // said exactly one line.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(said.ends_with("\n"));
}

TEST(TerminalEndToEnd, EveryByteShowsAsItsGlyphAndNoneActsAsAControl) {
  PtySession session(Scene("glyphs"));
  ASSERT_TRUE(session.WaitForText("end of sheet"));
  ASSERT_TRUE(session.WaitUntil([&] { return session.CursorVisible(); }));
  EXPECT_EQ(session.RowText(1), "glyphs");
  for (int byte = 0; byte < 256; ++byte) {
    // Bytes 0 and 255 are expected as blanks; every other byte is expected as its code page 437
    // glyph.
    const char32_t expected = byte == 0 || byte == 255 ? U' ' : Cp437ToUnicode(static_cast<uint8_t>(byte));
    // The sheet is 32 cells wide and starts on row 2: byte 65 sits at column 65%32+1 = 2, row
    // 65/32+2 = 4. Byte 255 lands on row 9, which is why rows 10 to 24 must be empty.
    EXPECT_EQ(session.CellAt(byte % 32 + 1, byte / 32 + 2).Glyph, expected) << byte;
  }
  for (int row = 10; row <= 24; ++row) EXPECT_EQ(session.RowText(row), "") << row;
  EXPECT_EQ(session.CursorColumn(), 5);
  EXPECT_EQ(session.CursorRow(), 20);
  EXPECT_EQ(session.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_TRUE(session.AlternateScreen());
  // Only ESC, CR and LF may appear below 0x20, so no bell, tab or backspace is ever written; bytes
  // 0x80 and up pass.
  for (char c : session.Output()) {
    const auto byte = static_cast<uint8_t>(c);
    EXPECT_TRUE(byte >= 0x20 || byte == 0x1B || byte == '\r' || byte == '\n') << int(byte);
  }
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().Code, 0);
}

TEST(TerminalEndToEnd, EveryAttributeShowsInItsColours) {
  PtySession session(Scene("colours"));
  ASSERT_TRUE(session.WaitForText("end of sheet"));
  for (int attribute = 0; attribute < 256; ++attribute) {
    // The high nibble picks the column and the low nibble the row: attribute 0x1E is checked at
    // column 2, row 16.
    const ScreenCell cell = session.CellAt((attribute >> 4) + 1, (attribute & 0x0F) + 2);
    EXPECT_EQ(cell.Glyph, U'X');
    EXPECT_EQ(cell.Attribute(), attribute) << std::hex << attribute;
  }
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().Code, 0);
}

TEST(TerminalEndToEnd, NormalEndBringsBackTheUserScreen) {
  Launch launch = Scene("keys");
  // The emulator starts with a prompt line on screen, as if the user had just typed the command.
  launch.ShownBefore = "$ ./vazazizi\r\n";
  PtySession session(launch);
  ASSERT_TRUE(WaitForKeysScene(session));
  EXPECT_TRUE(session.AlternateScreen());
  // The scene's first cell uses attribute 0x0E; the Ctrl+C test sees the same colour as foreground
  // 14.
  EXPECT_EQ(session.CellAt(1, 1).Attribute(), 0x0E);
  session.Send("q");
  const ExitStatus status = session.WaitForExit();
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 0);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(1), "$ ./vazazizi");
  EXPECT_EQ(session.RowText(2), "loading..");
  EXPECT_EQ(session.RowText(3), "");
  // After exit the cursor waits at the start of the row below "loading..", ready for the next
  // prompt.
  EXPECT_EQ(session.CursorRow(), 3);
  EXPECT_EQ(session.CursorColumn(), 1);
}

TEST(TerminalEndToEnd, KeysArriveAsPcKeys) {
  PtySession session(Scene("keys"));
  ASSERT_TRUE(WaitForKeysScene(session));
  // Each entry pairs the bytes sent with what row 3 must show. Some keys show 0 and then a second
  // number; others show a single number, such as Backspace's 8 or Enter's 13.
  struct {
    std::string_view bytes;
    const char* shown;
  } const presses[] = {
      {keys::Up, "key 0 72"},     {"\x1bOB", "key 0 80"},      {keys::Home, "key 0 71"},
      {"\x1b[4~", "key 0 79"},     {keys::Delete, "key 0 83"},  {keys::F1, "key 0 59"},
      {"\x1b[24~", "key 0 134"},  {keys::Backspace, "key 8"},  {"\xc3\xa9", "key 130"},
      {keys::Enter, "key 13"},    {keys::Esc, "key 27"},
      {"\x1bq", "key 0 16"},      {"\x1b" "0", "key 0 129"}, {"\r\n", "key 13"},  // Alt+Q, Alt+0, Enter as CR LF
      {"\x1bx", "key 0 45"},
  };
  // The running count lets each wait tell presses apart even when row 3 repeats, as Enter and CR
  // LF both show "key 13". Counting CR LF once also checks that it is read as one key.
  int count = 0;
  for (const auto& press : presses) {
    session.Send(press.bytes);
    ++count;
    ASSERT_TRUE(session.WaitForText("keys read: " + std::to_string(count))) << press.shown;
    EXPECT_EQ(session.RowText(3), press.shown);
  }
  EXPECT_EQ(session.Bells(), 1);  // the scene rings at Esc
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
}

TEST(TerminalEndToEnd, CtrlCEndsWith255AndLeavesTheLastScreen) {
  Launch launch = Scene("keys");
  launch.Rows = 30;  // room for "loading.." and the 25 rows of the last screen below it
  PtySession session(launch);
  ASSERT_TRUE(WaitForKeysScene(session));
  session.Send(keys::CtrlC);
  const ExitStatus status = session.WaitForExit();
  EXPECT_EQ(status.Code, 255);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(1), "loading..");
  // The echoed "^C" follows the last screen's top row, which is pushed down to row 2 under
  // "loading..".
  EXPECT_EQ(session.RowText(2), "ready^C");
  EXPECT_EQ(session.CellAt(1, 2).Foreground, 14);  // in its colours
  // Screen row 25 shows on terminal row 26, one below its place in the scene.
  EXPECT_EQ(session.RowText(26), "waiting for keys");
  EXPECT_EQ(session.CursorRow(), 27);
  EXPECT_EQ(session.CursorColumn(), 1);
}

TEST(TerminalEndToEnd, RunTimeErrorLeavesTheLastScreenAndTheReport) {
  PtySession session(Scene("failure"));
  const ExitStatus status = session.WaitForExit();
  // The run-time error number doubles as the exit code; its report appears on the row under the
  // last text drawn.
  EXPECT_EQ(status.Code, 2);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(2), "failing");
  EXPECT_EQ(session.CellAt(1, 2).Foreground, 12);
  EXPECT_TRUE(session.RowText(3).starts_with("Runtime error 002 at ")) << session.ScreenText();
}

TEST(TerminalEndToEnd, RunningOutOfMemoryIsRunTimeError203) {
  PtySession session(Scene("nomemory"));
  EXPECT_EQ(session.WaitForExit().Code, 203);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(2), "allocating");
  EXPECT_TRUE(session.RowText(3).starts_with("Runtime error 203 at ")) << session.ScreenText();
}

TEST(TerminalEndToEnd, AnUncaughtExceptionGivesTheTerminalBack) {
  PtySession session(Scene("uncaught"));
  // A signal ends this run, not an exit code, and WaitForExit reports which one.
  EXPECT_EQ(session.WaitForExit().Signal, SIGABRT);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(1), "loading..");
}

TEST(TerminalEndToEnd, SignalsGiveTheTerminalBack) {
  // Each signal gets a fresh session, and the exit must name that very signal.
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV}) {
    PtySession session(Scene("keys"));
    ASSERT_TRUE(WaitForKeysScene(session));
    session.SendSignal(signal);
    const ExitStatus status = session.WaitForExit();
    EXPECT_EQ(status.Signal, signal);
    ExpectTerminalGivenBack(session);
    EXPECT_EQ(session.RowText(1), "loading..") << signal;
  }
}

TEST(TerminalEndToEnd, ACrashGivesTheTerminalBack) {
  PtySession session(Scene("crash"));
  const ExitStatus status = session.WaitForExit();
  EXPECT_EQ(status.Signal, SIGSEGV);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(session.RowText(1), "loading..");
}

TEST(TerminalEndToEnd, InterruptFromKillIsCtrlBreak) {
  PtySession session(Scene("keys"));
  ASSERT_TRUE(WaitForKeysScene(session));
  // SIGINT sent with kill must end the program the same way as the Ctrl+C key, with code 255.
  session.SendSignal(SIGINT);
  EXPECT_EQ(session.WaitForExit().Code, 255);
  ExpectTerminalGivenBack(session);
}

TEST(TerminalEndToEnd, SuspendGivesTheTerminalBackAndResumeRepaints) {
  // The program leads its own session here, so the stop itself is discarded (an orphaned
  // process group) and it resumes at once: the terminal is given back and taken again.
  for (std::string_view how : {"signal", "ctrl-z"}) {
    PtySession session(Scene("keys"));
    ASSERT_TRUE(WaitForKeysScene(session));
    // Mode switches are looked for only in output written after the stop, so the switch at
    // start-up does not count.
    const size_t before = session.Output().size();
    if (how == "signal") {
      session.SendSignal(SIGTSTP);
    } else {
      session.Send("\x1a");
    }
    ASSERT_TRUE(session.WaitUntil([&] {
      // Leaving the alternate screen and then entering it again, in that order, shows the terminal
      // was given back and taken again; row 1 must also be repainted.
      const size_t left = session.Output().find("\x1b[?1049l", before);
      return left != std::string::npos && session.Output().find("\x1b[?1049h", left) != std::string::npos &&
             session.RowText(1) == "ready";
    })) << how;
    // Input is back out of canonical mode after the resume, so keys arrive one at a time again.
    EXPECT_EQ(session.ModesNow().c_lflag & ICANON, 0u);  // raw again
    session.Send("q");
    EXPECT_EQ(session.WaitForExit().Code, 0);
    ExpectTerminalGivenBack(session);
  }
}

TEST(TerminalEndToEnd, ResizingRepaintsAndASmallTerminalAsksToBeEnlarged) {
  PtySession session(Scene("keys"));
  ASSERT_TRUE(WaitForKeysScene(session));
  // The order is columns then rows, so the terminal is 60 by 20, smaller than the scene's 25 rows.
  session.Resize(60, 20);
  ASSERT_TRUE(session.WaitForText("Please make the terminal"));
  // A zero wait checks at once that the scene's text was cleared rather than left behind the
  // notice.
  EXPECT_FALSE(session.WaitForText("ready", 0ms));
  session.Resize(100, 30);
  ASSERT_TRUE(WaitForKeysScene(session));
  EXPECT_EQ(session.RowText(1), "ready");  // at the top left
  // Column 90, right of the scene's area after growing to 100 columns, must read -1 and not carry
  // a scene colour.
  EXPECT_EQ(session.CellAt(90, 1).Background, -1);
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  ExpectTerminalGivenBack(session);
}

TEST(TerminalEndToEnd, LinuxConsoleWithoutAlternateScreen) {
  Launch launch = Scene("keys");
  launch.Environment = {"TERM=linux"};
  // Under TERM=linux the alternate screen is not used, so what the program prints lands in the
  // user's own screen.
  launch.ShownBefore = "$ ./vazazizi\r\n";
  PtySession session(launch);
  ASSERT_TRUE(WaitForKeysScene(session));
  EXPECT_FALSE(session.AlternateScreen());
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  EXPECT_TRUE(session.ModesAsAtStart());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.RowText(1), "loading..");  // what the program knows of the user's screen
  // The cursor ends on the row below "loading..", at the top of what the program knows of the
  // screen.
  EXPECT_EQ(session.CursorRow(), 2);
}

}  // namespace
}  // namespace vz::e2e
