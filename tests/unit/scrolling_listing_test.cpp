// The scrolling listing against plain WriteCodedLine: whatever it holds back or never draws, the
// console (cells, cursor, colour, the writer's state) reads the same whenever anything looks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/igm_config.h"
#include "app/uninstall.h"
#include "base/short_text.h"
#include "console/ansi_sequence.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/screen_save.h"
#include "console/scrolling_listing.h"
#include "sys/runtime.h"
#include "tests/support/headless.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;

// What a run leaves to be looked at.
struct Observed {
  // The whole screen is copied so Same can find the first cell that differs, not only the cursor.
  ScreenBuffer cells{};
  int column = 0, row = 0;
  uint8_t attribute = 0;
  bool bold = false, blink = false;
  // The writer's saved cursor, as set by "\x1b[s", is kept so a later "\x1b[u" in either run would
  // restore the same place.
  int ansiForeground = 0, savedColumn = 0, savedRow = 0;
  int bells = 0;
  int exitCode = -1;             // -1: the run did not end the program
  std::vector<std::string> log;  // what operations in the middle saw
};

// Copies the console and writer state as they are now; bells, exitCode and log keep their defaults
// here and are filled in by RunFrom.
Observed Observe() {
  Observed seen;
  seen.cells = Console.ScreenCells;
  seen.column = Console.Column;
  seen.row = Console.Row;
  seen.attribute = Console.TextAttribute;
  seen.bold = Ansi.Bold;
  seen.blink = Ansi.Blink;
  seen.ansiForeground = Ansi.LastAnsiForeground;
  seen.savedColumn = Ansi.SavedCursor.Column;
  seen.savedRow = Ansi.SavedCursor.Row;
  return seen;
}

// Cells are stored row by row with 1-based rows and columns, so row r, column c is at (r - 1) *
// ScreenColumns + c - 1; only the characters are read, not the attributes.
std::string RowOf(const ScreenBuffer& cells, int row) {
  std::string text;
  for (int column = 1; column <= ScreenColumns; ++column)
    text += static_cast<char>(cells[static_cast<size_t>((row - 1) * ScreenColumns + column - 1)].Character);
  return text;
}

// Where two runs differ, told so a person can find it.
::testing::AssertionResult Same(const Observed& got, const Observed& want) {
  std::ostringstream out;
  // Only the first differing cell is reported, with both whole rows, since one wrong line usually
  // makes many cells differ.
  for (size_t i = 0; i < got.cells.size(); ++i) {
    if (got.cells[i] == want.cells[i]) continue;
    // Index back to place: with 80 columns, index 165 gives row 165 / 80 + 1 = 3 and column 165 %
    // 80 + 1 = 6.
    const int row = static_cast<int>(i / ScreenColumns) + 1;
    out << "cell (" << i % ScreenColumns + 1 << ", " << row << "): got '" << got.cells[i].Character << "' attribute "
        << int(got.cells[i].Attribute) << ", want '" << want.cells[i].Character << "' attribute " << int(want.cells[i].Attribute)
        << "\n  got row:  " << RowOf(got.cells, row) << "\n  want row: " << RowOf(want.cells, row) << "\n";
    break;
  }
  if (got.column != want.column || got.row != want.row)
    out << "cursor: got (" << got.column << ", " << got.row << "), want (" << want.column << ", " << want.row << ")\n";
  if (got.attribute != want.attribute)
    out << "attribute: got " << int(got.attribute) << ", want " << int(want.attribute) << "\n";
  // The five writer fields are reported together; the cursor and colour above are reported with
  // their values.
  if (got.bold != want.bold || got.blink != want.blink || got.ansiForeground != want.ansiForeground ||
      got.savedColumn != want.savedColumn || got.savedRow != want.savedRow)
    out << "writer state differs\n";
  if (got.bells != want.bells) out << "bells: got " << got.bells << ", want " << want.bells << "\n";
  if (got.exitCode != want.exitCode) out << "exit: got " << got.exitCode << ", want " << want.exitCode << "\n";
  if (got.log != want.log) {
    out << "operations saw:\n";
    // The longer log sets the count, and the shorter one shows "-" where it has no entry.
    for (size_t i = 0; i < std::max(got.log.size(), want.log.size()); ++i)
      out << "  got  " << (i < got.log.size() ? got.log[i] : "-") << "\n  want " << (i < want.log.size() ? want.log[i] : "-") << "\n";
  }
  // Nothing written to out means every field matched.
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str();
}

// One step of a listing: a numbered or unnumbered line, or another console operation.
struct Step {
  // Numbered lines go through the listing with their number and Plain lines without one; an
  // Operation is called the same way in both runs.
  enum Kind { Numbered, Plain, Operation } kind = Plain;
  int64_t number = 0;
  std::string text;
  // Gets the run's log, so whatever it records can be compared between the listing run and the
  // plain run.
  std::function<void(std::vector<std::string>& log)> operation;
};
using Steps = std::vector<Step>;

Step Line(std::string text) { return {Step::Plain, 0, std::move(text), {}}; }
Step Line(int64_t number, std::string text) { return {Step::Numbered, number, std::move(text), {}}; }
Step Do(std::function<void(std::vector<std::string>&)> operation) { return {Step::Operation, 0, {}, std::move(operation)}; }

// `count` numbered lines from `first`, the texts taken in turn.
Steps Lines(int64_t first, int count, const std::vector<std::string>& texts) {
  Steps steps;
  // The texts are used in turn by index modulo their count: 5 lines over 2 texts gives a, b, a, b,
  // a. At least one text is needed.
  for (int i = 0; i < count; ++i) steps.push_back(Line(first + i, texts[static_cast<size_t>(i) % texts.size()]));
  return steps;
}

Steps Join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const Steps& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string Repeat(size_t count, char c) { return std::string(count, c); }

// The text around each number, as in the uninstall's listing at the end of this file: number 1
// becomes "  `2(`0" "1" "`2) ", six columns when drawn.
constexpr std::string_view AppBefore = "  `2(`0";
constexpr std::string_view AppAfter = "`2) ";

// A screen full of distinct rows in several colours, the cursor at (column, row).
void FillScreen(int column, int row) {
  // Character 'A' + (r + c) % 26 and attribute 0x10 * (r % 8) + c % 16, so cell (1, 1) holds 'C'
  // in 0x11, and rows next to each other differ in both.
  for (int r = 1; r <= ScreenRows; ++r)
    for (int c = 1; c <= ScreenColumns; ++c)
      Console.ScreenCells.At(c, r) = Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(0x10 * (r % 8) + c % 16)};
  Console.Column = column;
  Console.Row = row;
  // Both runs start from this colour, so a line that never draws must still leave the colour its
  // codes set.
  Console.TextAttribute = 0x1E;
}

// Runs `steps` through a listing, then from the same start through WriteCodedLine.
class ScrollingListingTest : public ::testing::Test {
 protected:
  // Runs `write` from `start`; a run that ends the program ends there.
  template <typename Write>
  Observed RunFrom(const ConsoleState& start, const AnsiState& ansi, Write write) {
    // Console, writer state, any pending sequence and the Ctrl-C flag are all put back, so neither
    // run sees what the other left.
    Console = start;
    Ansi = ansi;
    ForgetSequence();
    BreakRequested = 0;
    std::vector<std::string> log;
    int exitCode = -1;
    // The display's bell count runs on across runs, so only the bells rung inside this run are
    // counted.
    const int bells = headless.display.Bells();
    // A run that ends the program throws ProgramHalt; its exit code is taken, and the runtime is
    // reset so the next run starts fresh.
    try {
      write(log);
    } catch (const ProgramHalt&) {
      exitCode = Runtime.ExitCode;
      ResetRuntime();
    }
    // The screen is read after any halt, so what counts is what an ended program leaves behind.
    Observed seen = Observe();
    seen.exitCode = exitCode;
    seen.bells = headless.display.Bells() - bells;
    seen.log = std::move(log);
    return seen;
  }

  ::testing::AssertionResult ListsAsWritten(const Steps& steps, std::string_view before = AppBefore,
                                            std::string_view after = AppAfter) {
    // Taken once, before the first run changes Console, so both runs start from the same place.
    const ConsoleState start = Console;
    const AnsiState ansi = Ansi;
    const Observed listed = RunFrom(start, ansi, [&](std::vector<std::string>& log) {
      // Scoped to the lambda, so the listing is gone, even when a halt unwinds, before Observe
      // reads the console; anything it held back must be on screen by then.
      ScrollingListing listing(before, after);
      for (const Step& step : steps) {
        if (step.kind == Step::Numbered) listing.WriteLine(step.number, step.text);
        else if (step.kind == Step::Plain) listing.WriteLine(step.text);
        else step.operation(log);
      }
    });
    const Observed written = RunFrom(start, ansi, [&](std::vector<std::string>& log) {
      for (const Step& step : steps) {
        if (step.kind == Step::Numbered)
          WriteCodedLine(ShortText(std::string(before) + std::to_string(step.number) + std::string(after) + step.text));
        else if (step.kind == Step::Plain) WriteCodedLine(ShortText(step.text));
        else step.operation(log);
      }
    });
    return Same(listed, written);
  }

  Headless headless;
};

// ---- lines that may be held back, from several starting places ----

struct StartCase {
  const char* what;
  int column, row;
};
// Lets googletest name a start case in its output by its description.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.what; }

struct LinesCase {
  const char* what;
  Steps steps;
};

// Runs of lines the listing may hold back or never draw.
std::vector<LinesCase> PlainRuns() {
  // Each run is long enough to scroll a 25-row screen, so most lines can be held back or pushed
  // off before they show.
  return {
      {"30 coloured lines", Lines(1, 30, {"`%bright `2green", "plain", "`r4on red`r0 and back", "`0`r1blue ground"})},
      {"100 lines on backgrounds", Lines(1, 100, {"`r4", "x`r2", "`r5`#y", "", "`r0`!z"})},
      {"1000 lines, digits grow", Lines(1, 1000, {"`2a`r3", "bb", "`r6ccc`4"})},
      {"backtick at the very end", Lines(5, 60, {"ends in `", "`r3ground`", "`"})},
      {"`r at the very end", Lines(1, 60, {"ends in `r", "`r", "`2x`r"})},
      {"`r before a backtick or a code", Lines(1, 60, {"`r`4x", "`r`r5y", "`r9nine", "`rqq"})},
      {"every background", Lines(1, 60, {"`r0a", "`r1b", "`r2c", "`r3d", "`r4e", "`r5f", "`r6g", "`r7h", "`r8i"})},
      {"every foreground", Lines(1, 60, {"`1a`2b`3c`4d`5e`6f`7g`8h`9", "`0`!`@`#`$`%`b", "`1`Z`*"})},
      {"blinking and high bytes", Lines(1, 40, {"`b\xe0\x9b\x8a", "\x80\x9c\xff`r7", "`%\x87\x88\x89\x8d"})},
      {"numbers across zero", Lines(-40, 80, {"`r2n", "m"})},
      {"16-bit wrap", Lines(32760, 3, {"`4hi"})},
      {"negative 16-bit", Lines(-32768, 30, {"`r1lo", "`5"})},
      {"past 16 and 32 bits", Join({Lines(32767, 3, {"`4hi"}), Lines(2147483646, 30, {"`r3x"})})},
      {"the ends of 64 bits", Join({Lines(INT64_MIN, 30, {"`r1lo"}), Lines(INT64_MAX - 29, 30, {"`2hi"})})},
      {"unnumbered", Join({Lines(1, 10, {"a"}), {Line("  `4** `%RADD!  I found it... `4**"), Line("`r4")}, Lines(11, 40, {"b"})})},
      {"79 columns with the number",
       Lines(1, 40, {std::string("`4") + Repeat(79 - 5 - 2, 'w'), Repeat(70, 'v') + "`r2"})},
  };
}

class PlainRunsTest : public ScrollingListingTest, public ::testing::WithParamInterface<StartCase> {};

// Every run starts from a freshly filled screen at this case's cursor place.
TEST_P(PlainRunsTest, EndsAsWritingEveryLine) {
  for (const LinesCase& lines : PlainRuns()) {
    FillScreen(GetParam().column, GetParam().row);
    EXPECT_TRUE(ListsAsWritten(lines.steps)) << lines.what;
  }
}

// Top, middle and bottom rows, plus the last column and a mid-row start, where the first line
// begins partway along a row.
INSTANTIATE_TEST_SUITE_P(Starts, PlainRunsTest,
                         ::testing::Values(StartCase{"top", 1, 1}, StartCase{"middle", 1, 13}, StartCase{"bottom", 1, 25},
                                           StartCase{"bottom, mid row", 30, 25}, StartCase{"top, last column", 80, 1},
                                           StartCase{"row 24, column 2", 2, 24}));

// ---- lines that must be drawn at once, in order, among held ones ----

TEST_F(ScrollingListingTest, LinesTheWriterActsOnAreDrawnInOrder) {
  // Each case holds bytes, codes or widths the writer acts on, which change the cursor, screen or
  // bells, or lines that wrap.
  const std::vector<LinesCase> cases = {
      {"tab", {Line(1, "a\tb"), Line("\t`r4\t")}},
      {"form feed", {Line(1, "x\fy`r3")}},
      {"`c and `C", {Line(1, "a`cb"), Line("`C`r2")}},
      {"clear and home", {Line(1, "\x1b[2J"), Line(2, "q\x1b[Hw")}},
      {"cursor up", {Line(1, "\x1b[3Aup"), Line("\x1b[A")}},
      {"save and restore", {Line(1, "\x1b[s"), Line(2, "x"), Line(3, "\x1b[u!")}},
      {"unknown sequence", {Line(1, "\x1b[5z"), Line("\x1bx")}},
      {"escape at the end", {Line(1, "bold \x1b[1m"), Line("\x1b")}},
      {"bell", {Line(1, "ding\x07")}},
      {"backspace", {Line(1, "ab\b\bc"), Line("\b")}},
      {"CR", {Line(1, "over\rOV")}},
      {"LF", {Line(1, "down\nmore"), Line("\n")}},
      // "  (1) " and "  (10) " are 6 and 7 columns wide.
      {"80 columns wrap", {Line(1, "`4" + Repeat(74, 'e')), Line(10, Repeat(73, 'E')), Line(Repeat(80, 'f'))}},
      {"81 columns", {Line(1, Repeat(75, 'g')), Line(Repeat(81, 'h') + "`r4")}},
      {"79 columns", {Line(1, Repeat(73, 'i') + "`r3"), Line(10, Repeat(72, 'I')), Line(Repeat(79, 'j'))}},
      {"longer than 255, numbered", {Line(1, Repeat(300, 'k')), Line(12345, "`4" + Repeat(260, 'K'))}},
      // The cut leaves "`r" (12 characters before the text) and "`" at the very end.
      {"longer than 255, a code cut", {Line(1, Repeat(241, 'l') + "`r4tail"), Line(Repeat(254, 'm') + "`4")}},
      {"longer than 255, unnumbered", {Line(Repeat(256, 'n') + "`r5"), Line(Repeat(253, 'o') + "`r")}},
  };
  // Each case runs with the cursor at the top, the middle and the bottom.
  for (const StartCase& start : {StartCase{"top", 1, 1}, StartCase{"middle", 1, 12}, StartCase{"bottom", 1, 25}}) {
    for (const LinesCase& c : cases) {
      // Each among runs of held lines, some long enough never to be drawn.
      FillScreen(start.column, start.row);
      // 30 held lines, the case, 5 more, the case again, then 26 lines; the last run is more than
      // a 25-row screen, so some lines are scrolled off.
      EXPECT_TRUE(ListsAsWritten(Join({Lines(100, 30, {"`r2a", "`3b"}), c.steps, Lines(200, 5, {"`r6c"}), c.steps,
                                       Lines(300, 26, {"d`r1"})})))
          << c.what << ", from the " << start.what;
    }
  }
}

// ---- other console operations see everything written before them ----

TEST_F(ScrollingListingTest, OtherOperationsSeeEveryLineBeforeThem) {
  // Each operation reads or changes the console, so it must act on a screen with every earlier
  // line already on it.
  const std::vector<LinesCase> operations = {
      {"WriteText", {Do([](auto&) { WriteText("typed"); })}},
      {"WriteCoded", {Do([](auto&) { WriteCoded("`4 and `r3on"); })}},
      {"MoveCursor", {Do([](auto&) { MoveCursor(40, 3); })}},
      {"CursorRow and CursorColumn",
       {Do([](auto& log) { log.push_back(std::to_string(CursorColumn()) + "," + std::to_string(CursorRow())); })}},
      {"SetForeground", {Do([](auto&) { SetForeground(13); })}},
      {"SetBackground", {Do([](auto&) { SetBackground(5); })}},
      {"ClearScreen", {Do([](auto&) { ClearScreen(); })}},
      {"ClearToLineEnd", {Do([](auto&) { ClearToLineEnd(); })}},
      {"CellAt reads",
       {Do([](auto& log) {
         // Logs each row's first character and its attribute at column 9, so a line not yet drawn
         // changes the log.
         for (int row = 1; row <= ScreenRows; ++row) log.push_back(std::string(1, static_cast<char>(CellAt(1, row).Character)) +
                                                                   std::to_string(CellAt(9, row).Attribute));
       })}},
      {"CellAt writes", {Do([](auto&) { CellAt(3, 25) = Cell{'#', 0x4F}; })}},
      {"PresentScreen",
       {Do([](auto& log) {
         // After PresentScreen, the top and bottom rows must already hold every line written so
         // far.
         PresentScreen();
         log.push_back(RowOf(Console.ScreenCells, 1) + RowOf(Console.ScreenCells, 25));
       })}},
      {"the writer mid-row", {Do([](auto&) { WriteCoded("no line end "); })}},
      {"GetKey",
       {Do([this](auto& log) {
         // The key is queued before GetKey reads it; row 24 of the screen at that read is logged
         // with the key.
         headless.display.Press('k');
         const int key = GetKey();
         log.push_back(std::to_string(key) + TrimmedRow(headless.display.ScreensAtKeyReads().back(), 24));
       })}},
  };
  for (const LinesCase& c : operations) {
    // From the bottom row the lines scroll the screen; from row 2 they do not, so a line is drawn
    // without scrolling.
    FillScreen(1, 25);
    EXPECT_TRUE(ListsAsWritten(Join({Lines(1, 40, {"`r4a", "`2b"}), c.steps, Lines(41, 3, {"c"}), c.steps, Lines(44, 30, {"`r1d"})})))
        << c.what;
    FillScreen(1, 2);
    EXPECT_TRUE(ListsAsWritten(Join({Lines(1, 5, {"`r4a"}), c.steps, {Line("e")}, c.steps}))) << c.what << ", near the top";
  }
}

// SaveScreen and RestoreScreen take and put back the cells themselves: each draws what waits
// first, or the saved screen misses lines and the restored one gets them drawn over it.
TEST_F(ScrollingListingTest, SavingAndRestoringTheScreenSeeEveryLineBeforeThem) {
  // Thirty lines, then a save, three lines, a restore and three lines: the restored screen must
  // lack b and then get the c lines.
  FillScreen(1, 25);
  EXPECT_TRUE(ListsAsWritten(Join({Lines(1, 30, {"`r4a"}), {Do([](auto&) { SaveScreen(); })}, Lines(31, 3, {"b"}),
                                   {Do([](auto&) { RestoreScreen(); })}, Lines(34, 3, {"c"})})));
}

// ---- the program ending inside a listing ----

TEST_F(ScrollingListingTest, CtrlCShowsAfterEveryLineBeforeItAndEndsTheProgram) {
  // The Ctrl-C comes after 3, 30 and 200 lines: fewer than a screen and well past one; the lines
  // after it must never show.
  for (int before : {3, 30, 200}) {
    FillScreen(1, 25);
    EXPECT_TRUE(ListsAsWritten(Join({Lines(1, before, {"`r3x", "`4y"}), {Do([](auto&) { BreakRequested = 1; })},
                                     Lines(before + 1, 5, {"never"})})))
        << before << " lines before";
  }
  // The listing itself sees the Ctrl-C: "^C" on the line after the last one written, then 255.
  FillScreen(1, 25);
  {
    // Here the break comes inside a listing's own WriteLine, not between two operations.
    ScrollingListing listing(AppBefore, AppAfter);
    for (int n = 1; n <= 50; ++n) listing.WriteLine(n, "line");
    BreakRequested = 1;
    try {
      listing.WriteLine(51, "after");
      ADD_FAILURE() << "the Ctrl-C did not end the program";
    } catch (const ProgramHalt&) {
      EXPECT_EQ(Runtime.ExitCode, 255);
    }
  }
  EXPECT_EQ(TrimmedRow(23), "  (50) line");
  EXPECT_EQ(TrimmedRow(24), "^C");  // acted on at the line's first write
  // The halt left the runtime ended; it is reset so the next test starts fresh.
  ResetRuntime();
}

TEST_F(ScrollingListingTest, AnEndInsideTheListingLeavesEveryLineDrawn) {
  // A halt, a run-time error, and a pending I/O error the listing has to meet.
  const std::vector<LinesCase> ends = {
      {"a halt", {Do([](auto&) { Halt(7); })}},
      {"a run-time error", {Do([](auto&) { RunError(run_error::BadPointerOperation); })}},
      {"an I/O error pending", {Do([](auto&) { SetIoError(run_error::DiskWriteError); })}},
  };
  for (const LinesCase& end : ends) {
    // 24, 25 and 26 lines fall on either side of a 25-row screen filled from the bottom; 300 is
    // far past it.
    for (int before : {1, 24, 25, 26, 300}) {
      FillScreen(1, 25);
      EXPECT_TRUE(ListsAsWritten(Join({Lines(1, before, {"`r5p", "q`2"}), end.steps, Lines(before + 1, 5, {"never"})})))
          << end.what << " after " << before << " lines";
    }
  }
}

// ---- the text around the number ----

struct NumberText {
  std::string before, after;
};

// A line whose codes colour the ones after it, lines that do not, and lines near the width
// whose first characters may join the number's text.
Steps AroundNumbers() {
  return Join({Lines(1, 1, {"4a"}), Lines(2, 30, {"x"}), Lines(40, 30, {"`x" + Repeat(77, 'y'), "`r5" + Repeat(70, 'z')})});
}

TEST_F(ScrollingListingTest, NumberTextsWithCodesListAsWritten) {
  // Includes an empty text, a tab, a bell and "`c", which the writer acts on, and texts that end
  // in "`" or "`r".
  for (const NumberText& text : std::vector<NumberText>{{"  `2(`0", "`2) "}, {"", ""}, {"`r4#", "`%: "}, {"\t", ""},
                                                        {"`c", ""}, {"(", "\x07)"}, {"`", ""}, {"`r", ""}}) {
    FillScreen(1, 25);
    EXPECT_TRUE(ListsAsWritten(AroundNumbers(), text.before, text.after)) << "'" << text.before << "', '" << text.after << "'";
  }
}

// A text around the number that ends in "`" or "`r" makes a code of what follows it when
// written; read apart, a line that is never drawn would leave the wrong colour (and, near the
// width, the wrong count of rows).
TEST_F(ScrollingListingTest, TextAroundTheNumberEndingInACodeListsAsWritten) {
  // Each pair ends one of the number's texts in "`" or "`r".
  for (const NumberText& text : std::vector<NumberText>{{"(", "`"}, {"", "`r"}, {"`", ")"}, {"`r", ")"}}) {
    FillScreen(1, 25);
    EXPECT_TRUE(ListsAsWritten(AroundNumbers(), text.before, text.after)) << "'" << text.before << "', '" << text.after << "'";
  }
}

// ---- random lines ----

// Mostly plain and coloured lines, now and then bytes the writer or the console acts on,
// numbers that jump, lines near the width or past 255 characters, and operations in between.
TEST_F(ScrollingListingTest, RandomLinesListAsWritten) {
  // A fixed seed makes each round the same every time, so a failure can be repeated.
  std::mt19937 random(20261213);
  // Both bounds are included: pick(0, 199) gives one of 200 values.
  auto pick = [&](size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(random); };
  const std::vector<std::string> plain = {"a", "bc", " ", "`2", "`r4", "`r8", "`r", "`", "`%", "`b", "`r9", "`x", "\xe0",
                                          "\x9b", "\x8a", "\x80", std::string(1, '\0'), "\x1a", "\x0e", "1234567"};
  const std::vector<std::string> actedOn = {"\t", "\f", "`c", "\x1b[2J", "\x1b[H", "\x1b[A", "\x1b[s", "\x1b[u",
                                            "\x1b[1m", "\x07", "\b", "\r", "\n", "\x1b"};
  for (int round = 0; round < 4; ++round) {
    Steps steps;
    // Numbers stay in 16-bit range; the cast to int16_t wraps 32767 + 1 to -32768.
    int number = static_cast<int16_t>(pick(0, 65535));
    for (int i = 0; i < 1500; ++i) {
      // Values 0, 1 and 2 each come once in 200, giving a row read, a cursor move or a mid-row
      // write; everything else is a line.
      const size_t kind = pick(0, 199);
      if (kind == 0) {
        steps.push_back(Do([](auto& log) { log.push_back(std::to_string(CursorRow())); }));
      } else if (kind == 1) {
        const int column = static_cast<int>(pick(1, 80)), row = static_cast<int>(pick(1, 25));
        steps.push_back(Do([column, row](auto&) { MoveCursor(column, row); }));
      } else if (kind == 2) {
        steps.push_back(Do([](auto&) { WriteCoded("`r2mid"); }));
      } else {
        // One line in 16 starts with 60 to 90 'w's, near or past the width.
        std::string text = pick(0, 15) == 0 ? Repeat(pick(60, 90), 'w') : "";
        // One line in 16 gets 20 to 120 pieces of up to 7 characters each, which can pass 255; the
        // rest get 0 to 12.
        const size_t pieces = pick(0, 15) == 0 ? pick(20, 120) : pick(0, 12);
        for (size_t p = 0; p < pieces; ++p)
          text += pick(0, 60) == 0 ? actedOn[pick(0, actedOn.size() - 1)] : plain[pick(0, plain.size() - 1)];
        // One line in 31 jumps to a new 16-bit number; the rest count on from the last, wrapping.
        number = pick(0, 30) == 0 ? static_cast<int16_t>(pick(0, 65535)) : static_cast<int16_t>(number + 1);
        // One line in 10 has no number.
        steps.push_back(pick(0, 9) == 0 ? Line(text) : Line(number, text));
      }
    }
    // The cursor starts anywhere on the screen.
    FillScreen(static_cast<int>(pick(1, 80)), static_cast<int>(pick(1, 25)));
    EXPECT_TRUE(ListsAsWritten(steps)) << "round " << round;
  }
}

// ---- the Uninstall's listing of a long list ----

class UninstallListingTest : public InstallerTest {};

TEST_F(UninstallListingTest, ShowsTheListAsWritingEveryLine) {
  std::filesystem::create_directory("lord");
  IgmConfig.LordDirectory = dir.Dir() + "lord/";
  std::string list;
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) {
    std::string line = i == 250 ? "C:\\DOORS\\IGM\\GORVO.EXE *"
                       : i % 7 == 0 ? "`" + std::string(1, "0123456789!@#$%"[i % 15]) + "Entry `r" + std::to_string(i % 9) + std::to_string(i)
                       : i % 11 == 0 ? Repeat(static_cast<size_t>(60 + i % 40), 'L')
                       : "plain " + std::to_string(i);
    lines.push_back(line);
    // Every third line ends in a bare "\n" and the rest in "\r\n", so both line ends are read.
    list += line + (i % 3 == 0 ? "\n" : "\r\n");
  }
  WriteFileBytes("lord/3RDPARTY.DAT", list);
  FillScreen(1, 20);
  const ConsoleState start = Console;
  // The entry is found in the list, so the removal must report success.
  ASSERT_TRUE(RemoveOtherPlacesEntry());
  const Observed listed = Observe();

  Console = start;
  ForgetSequence();
  // The reference numbers lines in 16 bits, counting from 1, with the same text around the number
  // as the listing.
  int16_t count = 0;
  for (const std::string& line : lines) {
    WriteCodedLine(ShortText("  `2(`0" + std::to_string(++count) + "`2) " + line));
    // Straight after the found line comes the notice that it was found, as the uninstall draws it.
    if (line.find("GORVO.EXE") != std::string::npos) WriteCodedLine("  `4** `%RADD!  I found it... `4**");
  }
  // Compares only what Observe copies: cells, cursor, colour and writer state.
  EXPECT_TRUE(Same(listed, Observe()));
}

}  // namespace
}  // namespace vz
