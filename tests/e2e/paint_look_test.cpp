// Screens painted by the renderer, read back by a terminal emulator (libvterm): with a terminal
// that erases with the current background the renderer clears and erases row tails, without one
// it paints every cell; either way every cell must look as the console holds it, and the same
// both ways: glyph and background always, foreground and blinking wherever a glyph shows them.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "base/cp437_glyphs.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/crunched_image.h"
#include "console/posix/terminal_renderer.h"
#include "console/screen_images.h"
#include "tests/support/headless.h"

namespace vz {
namespace {

// One cell as the terminal shows it or as the console means it, in PC colour numbers, so the two
// can be compared field by field.
struct Look {
  char32_t Glyph = U' ';
  int Foreground = -1;  // PC colour, -1 the terminal's default
  int Background = -1;
  bool Blink = false;
};

// Maps an indexed ANSI colour to PC order by swapping bits 0 and 2 and keeping green (bit 1) and
// brightness (bit 3): ANSI 3 gives 2|4 = 6, ANSI 9 gives 4|8 = 12. Default and non-indexed colours
// give -1.
int PcColour(const VTermColor& colour) {
  if (!VTERM_COLOR_IS_INDEXED(&colour) || VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  const int ansi = colour.indexed.idx;
  return ((ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2)) | (ansi & 8);
}

// A terminal in memory. Without background-colour erase, an erase fills with the default
// colours whatever is in force, as such terminals do; libvterm itself always uses the current
// background, so the erases are made under SGR 49 there.
class Terminal {
 public:
  Terminal(int columns, int rows, bool backgroundColourErase)
      : columns_(columns), rows_(rows), backgroundColourErase_(backgroundColourErase) {
    // UTF-8 input is switched on so the renderer's multi-byte glyphs decode to one cell each, and
    // the hard reset starts every cell blank in the default colours.
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vterm_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Passes bytes to libvterm one CSI sequence at a time. Only an erase (final byte J, K or X) on a
  // terminal without background-colour erase is rewritten: it is sent under SGR 49 and the pen's
  // earlier indexed background is put back with SGR 4n afterwards.
  void Feed(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      size_t escape = bytes.find("\x1b[", at);
      // With no further CSI, escape lies at the end and end beyond it, so the rest of the input is
      // written in one piece.
      if (escape == std::string_view::npos) escape = bytes.size();
      size_t end = escape + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      const bool erase = escape < bytes.size() && end < bytes.size() &&
                         (bytes[end] == 'J' || bytes[end] == 'K' || bytes[end] == 'X');
      if (!erase || backgroundColourErase_) {
        const size_t upTo = escape < bytes.size() ? std::min(end + 1, bytes.size()) : bytes.size();
        Write(bytes.substr(at, upTo - at));
        at = upTo;
        continue;
      }
      Write(bytes.substr(at, escape - at));
      VTermValue background{};
      // The pen's background is read before SGR 49 replaces it, so it can be restored after the
      // erase.
      vterm_state_get_penattr(vterm_obtain_state(vterm_), VTERM_ATTR_BACKGROUND, &background);
      Write("\x1b[49m");
      Write(bytes.substr(escape, end + 1 - escape));
      if (VTERM_COLOR_IS_INDEXED(&background.color) && !VTERM_COLOR_IS_DEFAULT_BG(&background.color))
        Write("\x1b[4" + std::to_string(background.color.indexed.idx) + "m");
      at = end + 1;
    }
  }

  Look At(int column, int row) const {
    VTermScreenCell raw{};
    // Takes 1-based column and row, as the console does; VTermPos is 0-based and row first. An
    // empty cell (chars[0] == 0) reads as a space.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    return Look{raw.chars[0] != 0 ? raw.chars[0] : U' ', PcColour(raw.fg), PcColour(raw.bg), raw.attrs.blink != 0};
  }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

 private:
  void Write(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_, rows_;
  bool backgroundColourErase_;
};

// Both count as blanks, so a cell showing either is not checked for foreground or blink.
bool IsBlank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

// Splits a PC attribute: low nibble foreground, bits 4-6 background, bit 7 blink; 0x9E gives fg
// 14, bg 1, blinking. Characters 0 and 255 are expected as a plain space.
Look LookOf(const Cell& cell) {
  const char32_t glyph = cell.Character == 0 || cell.Character == 255 ? U' ' : Cp437ToUnicode(cell.Character);
  return Look{glyph, cell.Attribute & 0x0F, (cell.Attribute >> 4) & 7, (cell.Attribute & 0x80) != 0};
}

// Empty when `shown` looks like `meant`; otherwise what differs.
std::string Difference(const Look& shown, const Look& meant) {
  // A blank cell shows no foreground or blink, so for it only glyph and background must match.
  const bool glyphShows = !IsBlank(meant.Glyph);
  if (shown.Glyph == meant.Glyph && shown.Background == meant.Background &&
      (!glyphShows || (shown.Foreground == meant.Foreground && shown.Blink == meant.Blink)))
    return "";
  return "glyph U+" + std::to_string(shown.Glyph) + " fg " + std::to_string(shown.Foreground) + " bg " +
         std::to_string(shown.Background) + (shown.Blink ? " blink" : "") + ", meant U+" +
         std::to_string(meant.Glyph) + " fg " + std::to_string(meant.Foreground) + " bg " +
         std::to_string(meant.Background) + (meant.Blink ? " blink" : "");
}

// Every cell of the screen as the console holds it; outside it, blanks in the default colours.
void ExpectShows(const Terminal& terminal, const ScreenBuffer& cells, const std::string& step) {
  // Counts every wrong cell but reports at most three per step, so one bad screen does not flood
  // the output.
  int wrong = 0;
  for (int row = 1; row <= terminal.Rows(); ++row) {
    for (int column = 1; column <= terminal.Columns(); ++column) {
      const Look shown = terminal.At(column, row);
      std::string difference;
      // Inside the console's 80x25 each cell is compared; a larger terminal's extra cells must
      // hold a space on the default background.
      if (column <= ScreenColumns && row <= ScreenRows) {
        difference = Difference(shown, LookOf(cells[(row - 1) * ScreenColumns + column - 1]));
      } else if (shown.Glyph != U' ' || shown.Background != -1) {
        difference = "outside the screen: not blank";
      }
      if (!difference.empty() && ++wrong <= 3)
        ADD_FAILURE() << step << ": cell " << column << "," << row << ": " << difference;
    }
  }
}

// Compares only the console's area, with b taken as the meant look, so any difference between the
// two painting ways is reported.
void ExpectSameLook(const Terminal& a, const Terminal& b, const std::string& step) {
  int wrong = 0;
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column)
      if (std::string d = Difference(a.At(column, row), b.At(column, row)); !d.empty() && ++wrong <= 3)
        ADD_FAILURE() << step << ": cell " << column << "," << row << " differs both ways: " << d;
}

// The screens the program shows, one after the other, with the steps between them.
struct Step {
  std::string Name;
  ScreenBuffer Cells;
  int Column, Row;
};

// Draws the program's screens on a headless console and copies its cells and cursor at each step,
// so both renderers get the same sequence.
std::vector<Step> ProgramScreens() {
  test::Headless headless;
  std::vector<Step> steps;
  auto keep = [&](std::string name) { steps.push_back({std::move(name), Console.ScreenCells, Console.Column, Console.Row}); };
  keep("blank");
  const auto title = TitleScreenImage();
  ShowCrunchedScreen(title.data(), static_cast<uint16_t>(title.size()));
  MoveCursor(31, 18);
  WriteCoded("`8\xF9`7smack enter key`8\xF9");
  keep("title");
  DrawMainMenu();
  MoveCursor(3, 5);
  WriteChar(251);
  keep("menu");
  MoveCursor(3, 5);
  WriteChar(' ');
  MoveCursor(3, 6);
  WriteChar(251);
  keep("arrow key");
  MoveCursor(1, 10);
  // Forty lines from row 10 run past row 25, so the console scrolls.
  for (int line = 1; line <= 40; ++line)
    WriteCodedLine("  `2(`0" + std::to_string(line) + "`2) /bbs/igms/module" + std::to_string(line) + "/MODULE.EXE *");
  keep("scrolled list");
  SetBackground(1);
  ClearScreen();
  WriteCodedLine("`%On blue, `r4red `r1and blue again");
  keep("cleared to blue");
  SetBackground(0);
  MoveCursor(1, 3);
  ClearToLineEnd();
  WriteCoded("`b blinking `r0");
  keep("row ends on black");
  // The fixed seed gives the same random screens on every run.
  std::mt19937 random(7);
  for (int n = 0; n < 12; ++n) {
    // Runs of a few attributes and blanks, as text on coloured bars looks.
    for (int i = 0; i < CellCount;) {
      const int run = 1 + static_cast<int>(random() % 30);
      const auto attribute = static_cast<uint8_t>(random() % 256);
      const bool blank = random() % 3 == 0;
      for (int j = 0; j < run && i < CellCount; ++j, ++i)
        Console.ScreenCells[i] = Cell{blank ? static_cast<uint8_t>(" \0\xFF"[random() % 3]) : static_cast<uint8_t>(random() % 256),
                                      attribute};
    }
    // Steps 3, 7 and 11 become one attribute over the whole screen, the case where a full erase
    // can replace painting.
    if (n % 4 == 3) Console.ScreenCells.fill(Cell{' ', static_cast<uint8_t>(random() % 256)});
    keep("random " + std::to_string(n));
  }
  return steps;
}

// A terminal setup: whether erases fill with the current background, and the terminal's size,
// which may exceed the console's.
struct Way {
  const char* Name;
  bool BackgroundColourErase;
  int Columns, Rows;
};

std::string WayName(const ::testing::TestParamInfo<Way>& way) { return way.param.Name; }

class PaintLook : public ::testing::TestWithParam<Way> {};

TEST_P(PaintLook, EveryCellLooksAsTheConsoleHoldsIt) {
  const Way way = GetParam();
  TerminalFeatures features;
  features.BackgroundColourErase = way.BackgroundColourErase;
  TerminalRenderer renderer(features);
  renderer.SetTerminalSize(way.Columns, way.Rows);
  TerminalRenderer cellByCell;  // the renderer without erases, as a reference
  Terminal terminal(way.Columns, way.Rows, way.BackgroundColourErase);
  // The reference always matches the console's size and lacks background-colour erase.
  Terminal reference(ScreenColumns, ScreenRows, false);
  size_t bytes = 0, referenceBytes = 0;
  for (const Step& step : ProgramScreens()) {
    std::string out, referenceOut;
    renderer.Render(step.Cells, step.Column, step.Row, false, out);
    cellByCell.Render(step.Cells, step.Column, step.Row, false, referenceOut);
    terminal.Feed(out);
    reference.Feed(referenceOut);
    bytes += out.size();
    referenceBytes += referenceOut.size();
    ExpectShows(terminal, step.Cells, step.Name);
    ExpectSameLook(terminal, reference, step.Name);
    // Invalidating both renderers makes the next step, random 6, a full repaint, checked both
    // ways.
    if (step.Name == "random 5") {  // a repaint after a resize
      renderer.Invalidate();
      cellByCell.Invalidate();
    }
  }
  // Erasing must save bytes: with a reference of 100000 bytes the erasing renderer may write at
  // most 89999. Only checked at 80 columns, where no area outside the console is involved.
  if (way.BackgroundColourErase && way.Columns == ScreenColumns) {
    EXPECT_LT(bytes, referenceBytes * 9 / 10);
  }
}

// Four setups: 80x25 and 100x30, each with and without background-colour erase; WayName turns each
// Name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Terminals, PaintLook,
                         ::testing::Values(Way{"ErasesWithBackground", true, 80, 25},
                                           Way{"ErasesToDefault", false, 80, 25},
                                           Way{"LargerErasesWithBackground", true, 100, 30},
                                           Way{"LargerErasesToDefault", false, 100, 30}),
                         WayName);

}  // namespace
}  // namespace vz
