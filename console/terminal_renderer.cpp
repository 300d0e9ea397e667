/*
 * Turns a screen buffer of PC-attribute cells into ANSI terminal output. Render keeps a copy of
 * what the terminal shows. After one full clear and repaint, it sends only the cells that differ,
 * and it tracks the terminal's cursor and current attribute so that moves and colour changes go
 * out only when needed. The free functions instead write rows as ordinary scrolling text, with
 * trailing blanks dropped and CR LF after each row.
 */
#include "console/terminal_renderer.h"

#include <string_view>


namespace vz {

namespace {

// Writes a non-negative value in decimal, most significant digit first, by recursing on value /
// 10.
void AppendNumber(int value, std::string& out) {
  if (value >= 10) AppendNumber(value / 10, out);
  out.push_back(static_cast<char>('0' + value % 10));
}

bool IsBlankGlyph(uint8_t character) { return character == ' ' || character == 0 || character == 255; }

// A cell that shows nothing on the normal screen: a blank on black.
bool IsEmptyCell(const Cell& cell) { return IsBlankGlyph(cell.Character) && (cell.Attribute & 0x70) == 0; }

// Counts columns up to the last one that shows something, so a row of nothing gives 0. Plain
// counts any non-blank glyph; otherwise a blank on a non-black background counts too, so a row
// "AB" followed by blanks on blue gives 2 plain but ScreenColumns coloured.
int TrimmedLength(const ScreenBuffer& cells, int row, bool plain) {
  int length = ScreenColumns;
  while (length > 0) {
    const Cell& cell = cells[(row - 1) * ScreenColumns + length - 1];
    if (plain ? !IsBlankGlyph(cell.Character) : !IsEmptyCell(cell)) break;
    --length;
  }
  return length;
}

}  // namespace

TerminalFeatures FeaturesForTerm(const char* term) {
  TerminalFeatures features;
  // A null TERM is taken as empty and keeps the default features.
  std::string_view name = term != nullptr ? term : "";
  if (name == "linux" || name.starts_with("linux-")) {
    features.AlternateScreen = false;
    features.CursorShape = false;
  }
  return features;
}

// Swaps bits 0 and 2, since PC colours hold blue in bit 0 and red in bit 2 while ANSI numbers hold
// red in bit 0 and blue in bit 2; PC 6 (red and green) gives 2 | 0 | 1 = 3.
int AnsiColour(int pcColour) { return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2); }

// A `from` below zero means the terminal's attribute is unknown, so everything is reset and then
// set. For from = -1, to = 0x1E the output is ESC[0;93;44m: foreground 14 is bright, giving 90 +
// 3, and background 1 gives 44. The three fields cover all eight bits, so a known `from` that
// differs always yields at least one parameter and never a bare ESC[m.
void AppendAttributeChange(int from, uint8_t to, std::string& out) {
  if (from == to) return;
  const int foreground = to & 0x0F;
  const int background = (to >> 4) & 7;
  const bool blink = (to & 0x80) != 0;
  out += "\x1b[";
  bool first = true;
  auto parameter = [&](int value) {
    if (!first) out.push_back(';');
    first = false;
    AppendNumber(value, out);
  };
  if (from < 0) parameter(0);
  if (from < 0 || (from & 0x0F) != foreground)
    parameter((foreground < 8 ? 30 : 90) + AnsiColour(foreground));
  if (from < 0 || ((from >> 4) & 7) != background) parameter(40 + AnsiColour(background));
  if (from < 0 ? blink : ((from & 0x80) != 0) != blink) parameter(blink ? 5 : 25);
  out.push_back('m');
}

void AppendPlainRows(const ScreenBuffer& cells, int first, int last, std::string& out, GlyphEncoding encoding) {
  for (int row = first; row <= last; ++row) {
    int length = TrimmedLength(cells, row, true);
    for (int column = 1; column <= length; ++column)
      out += GlyphBytes(cells[(row - 1) * ScreenColumns + column - 1].Character, encoding);
    out += "\r\n";
  }
}

int LastVisibleRow(const ScreenBuffer& cells) {
  for (int row = ScreenRows; row >= 1; --row)
    if (TrimmedLength(cells, row, false) > 0) return row;
  return 0;
}

void AppendColouredRows(const ScreenBuffer& cells, std::string& out, GlyphEncoding encoding) {
  const int last = LastVisibleRow(cells);
  for (int row = 1; row <= last; ++row) {
    int length = TrimmedLength(cells, row, false);
    // Unknown at each row start, after the reset that ended the row before, so the row's first
    // cell sends a full attribute.
    int attribute = -1;
    for (int column = 1; column <= length; ++column) {
      const Cell& cell = cells[(row - 1) * ScreenColumns + column - 1];
      AppendAttributeChange(attribute, cell.Attribute, out);
      attribute = cell.Attribute;
      out += GlyphBytes(cell.Character, encoding);
    }
    // A coloured background must not spill into the new line when the terminal scrolls.
    if (attribute >= 0) out += "\x1b[0m";
    out += "\r\n";
  }
}

// row_ 0 means the position is unknown and column_ 0 that the column is; either forces an explicit
// move. CHA and CUP omit parameters equal to 1: row 5 column 1 gives ESC[5H, and row 1 column 7
// gives ESC[1;7H.
void TerminalRenderer::MoveTo(int column, int row, std::string& out) {
  if (row == row_) {
    if (column == column_) return;
    out += "\x1b[";  // CHA
    if (column != 1) AppendNumber(column, out);
    out.push_back('G');
  } else if (row_ != 0 && row == row_ + 1 && column == 1) {
    out += "\r\n";
  } else {
    out += "\x1b[";  // CUP
    if (row != 1 || column != 1) AppendNumber(row, out);
    if (column != 1) {
      out.push_back(';');
      AppendNumber(column, out);
    }
    out.push_back('H');
  }
  column_ = column;
  row_ = row;
}

void TerminalRenderer::Render(const ScreenBuffer& cells, int column, int row, bool cursorVisible,
                              std::string& out) {
  // A full pass forgets all tracked terminal state, so every cell, the cursor visibility and the
  // cursor shape are sent again.
  const bool full = !valid_;
  if (full) {
    // Cleared in the default colours, so a terminal larger than the screen is blank around it.
    out += "\x1b[0m\x1b[2J";
    attribute_ = -1;
    column_ = row_ = 0;
    cursorVisible_ = -1;
    shapeSent_ = false;
    valid_ = true;
  }
  for (int r = 1; r <= ScreenRows; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) {
      const int index = (r - 1) * ScreenColumns + (c - 1);
      const Cell& cell = cells[index];
      // Consecutive changed cells on a row need no move: after a cell at column 10, column_ is 11,
      // so MoveTo to 11 writes nothing.
      if (!full && cell == shown_[index]) continue;
      MoveTo(c, r, out);
      AppendAttributeChange(attribute_, cell.Attribute, out);
      attribute_ = cell.Attribute;
      out += GlyphBytes(cell.Character, features_.Glyphs);
      shown_[index] = cell;
      // At the last column the cursor stays put with autowrap off; taken as unknown, to be safe.
      column_ = c < ScreenColumns ? c + 1 : 0;
    }
  }
  MoveTo(column, row, out);
  // cursorVisible_ holds -1 after a full pass, so the first call after it always sends the
  // visibility.
  if (cursorVisible_ != static_cast<int>(cursorVisible)) {
    if (cursorVisible) {
      out += "\x1b[?25h";
      if (features_.CursorShape && !shapeSent_) out += "\x1b[3 q";  // blinking underline
      shapeSent_ = true;
    } else {
      out += "\x1b[?25l";
    }
    cursorVisible_ = cursorVisible;
  }
}

}  // namespace vz
