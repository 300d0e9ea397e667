#include "console/posix/terminal_renderer.h"

#include <algorithm>
#include <string_view>


namespace vz {

namespace {

void AppendNumber(int value, std::string& out) {
  if (value >= 10) AppendNumber(value / 10, out);
  out.push_back(static_cast<char>('0' + value % 10));
}

bool IsBlankGlyph(uint8_t character) { return character == ' ' || character == 0 || character == 255; }

// A cell that shows nothing on the normal screen: a blank on black.
bool IsEmptyCell(const Cell& cell) { return IsBlankGlyph(cell.Character) && (cell.Attribute & 0x70) == 0; }

int BackgroundOf(uint8_t attribute) { return (attribute >> 4) & 7; }

bool IsBlankOn(const Cell& cell, int background) {
  return IsBlankGlyph(cell.Character) && BackgroundOf(cell.Attribute) == background;
}

// A blank shows only its background; every other cell shows its glyph in its attribute.
bool LooksSame(const Cell& a, const Cell& b) {
  if (IsBlankGlyph(a.Character) && IsBlankGlyph(b.Character))
    return BackgroundOf(a.Attribute) == BackgroundOf(b.Attribute);
  return a == b;
}

// `attribute` (-1 unknown: light grey) with another background.
uint8_t WithBackground(int attribute, int background) {
  const int base = attribute >= 0 ? attribute : 0x07;
  return static_cast<uint8_t>((base & 0x8F) | (background << 4));
}

// A blank keeps the foreground in force: only its background has to be right.
uint8_t AttributeFor(const Cell& cell, int current) {
  if (current >= 0 && IsBlankGlyph(cell.Character)) return WithBackground(current, BackgroundOf(cell.Attribute));
  return cell.Attribute;
}

bool WritableAsIs(const Cell& cell, int current) { return current >= 0 && AttributeFor(cell, current) == current; }

// Every glyph the renderer sends goes through here.
std::string_view Glyph(const TerminalFeatures& features, uint8_t character) {
  return GlyphBytes(character, features.Glyphs);
}

int Digits(int value) { return value >= 10 ? 2 : 1; }

constexpr size_t ClearBytes = 4;  // ED 2
// A difference this short is sent as it is: a clear could save only a few of its bytes, and
// not trying keeps small frames (the animated prompt's) cheap.
constexpr size_t ClearWorthTrying = 64;

// The bytes MoveCursorTo would write.
size_t MoveBytes(const TerminalRenderer::Shown& shown, int column, int row) {
  if (row == shown.Row) {
    if (column == shown.Column) return 0;
    return column == 1 ? 3 : 3 + Digits(column);
  }
  if (shown.Row != 0 && row == shown.Row + 1 && column == 1) return 2;
  if (row == 1 && column == 1) return 3;
  return 3 + Digits(row) + (column != 1 ? 1 + Digits(column) : 0);
}

void MoveCursorTo(TerminalRenderer::Shown& shown, int column, int row, std::string& out) {
  if (row == shown.Row) {
    if (column == shown.Column) return;
    out += "\x1b[";  // CHA
    if (column != 1) AppendNumber(column, out);
    out.push_back('G');
  } else if (shown.Row != 0 && row == shown.Row + 1 && column == 1) {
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
  shown.Column = column;
  shown.Row = row;
}

void Put(const TerminalFeatures& features, const Cell& cell, int column, TerminalRenderer::Shown& shown,
         Cell* rowCells, std::string& out) {
  const uint8_t attribute = AttributeFor(cell, shown.Attribute);
  AppendAttributeChange(shown.Attribute, attribute, out);
  shown.Attribute = attribute;
  out += Glyph(features, cell.Character);
  rowCells[column - 1] = Cell{cell.Character, attribute};
  // At the last column the cursor stays put with autowrap off; taken as unknown, to be safe.
  shown.Column = column < ScreenColumns ? column + 1 : 0;
}

// The background most blanks have.
int ClearBackground(const ScreenBuffer& cells) {
  std::array<int, 8> blanks{};
  for (const Cell& cell : cells)
    if (IsBlankGlyph(cell.Character)) ++blanks[BackgroundOf(cell.Attribute)];
  return static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
}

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
  std::string_view name = term != nullptr ? term : "";
  if (name == "linux" || name.starts_with("linux-")) {
    features.AlternateScreen = false;
    features.CursorShape = false;
  }
  // Those whose terminfo entry has bce; others (screen, tmux, vt220, unknown) may erase to the
  // default colours, so nothing is left to an erase there.
  constexpr std::string_view erasesWithBackground[] = {"xterm", "xterm-256color", "xterm-debian", "xterm-vt220",
                                                       "xterm-xfree86", "linux", "Eterm", "Eterm-color"};
  features.BackgroundColourErase =
      std::find(std::begin(erasesWithBackground), std::end(erasesWithBackground), name) !=
          std::end(erasesWithBackground) ||
      name.starts_with("rxvt") || name.starts_with("linux-") || name.ends_with("-bce");
  return features;
}

int AnsiColour(int pcColour) { return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2); }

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

bool TerminalRenderer::MayErase(bool wholeScreen) const {
  // On a larger terminal an erase would also colour the cells around the screen, which stay
  // in the terminal's own colours.
  return features_.BackgroundColourErase && columns_ == ScreenColumns && (!wholeScreen || rows_ == ScreenRows);
}

void TerminalRenderer::PaintRow(const ScreenBuffer& cells, int row, Shown& shown, bool everything,
                                bool eraseTail, std::string& out) const {
  const Cell* target = &cells[(row - 1) * ScreenColumns];
  Cell* have = &shown.Cells[(row - 1) * ScreenColumns];
  int last = ScreenColumns;  // cells after `last` are erased with EL
  const int tailBackground = BackgroundOf(target[ScreenColumns - 1].Attribute);
  if (eraseTail) {
    while (last > 0 && IsBlankGlyph(target[last - 1].Character) &&
           BackgroundOf(target[last - 1].Attribute) == tailBackground)
      --last;
  }
  for (int c = 1; c <= last; ++c) {
    if (!everything && LooksSame(target[c - 1], have[c - 1])) continue;
    // A short run of unchanged cells is cheaper written again than jumped over.
    if (shown.Row == row && shown.Column > 0 && shown.Column < c) {
      size_t gapBytes = 0;
      bool writable = true;
      for (int g = shown.Column; g < c && writable; ++g) {
        writable = WritableAsIs(target[g - 1], shown.Attribute);
        gapBytes += Glyph(features_, target[g - 1].Character).size();
      }
      if (writable && gapBytes < MoveBytes(shown, c, row))
        for (int g = shown.Column; g < c; ++g) Put(features_, target[g - 1], g, shown, have, out);
    }
    MoveCursorTo(shown, c, row, out);
    Put(features_, target[c - 1], c, shown, have, out);
  }
  if (eraseTail && last < ScreenColumns) {
    MoveCursorTo(shown, last + 1, row, out);
    const uint8_t attribute = WithBackground(shown.Attribute, tailBackground);
    AppendAttributeChange(shown.Attribute, attribute, out);
    shown.Attribute = attribute;
    out += "\x1b[K";
    for (int c = last + 1; c <= ScreenColumns; ++c) have[c - 1] = Cell{' ', attribute};
  }
}

void TerminalRenderer::PaintChanges(const ScreenBuffer& cells, Shown& shown, bool everything,
                                    std::string& out) const {
  for (int row = 1; row <= ScreenRows; ++row) {
    const size_t first = static_cast<size_t>(row - 1) * ScreenColumns;
    if (!everything && std::equal(cells.begin() + first, cells.begin() + first + ScreenColumns,
                                  shown.Cells.begin() + first))
      continue;
    const Cell& lastCell = cells[first + ScreenColumns - 1];
    if (everything || !IsBlankGlyph(lastCell.Character) ||
        !MayErase(false)) {
      PaintRow(cells, row, shown, everything, false, out);
      continue;
    }
    // The row both ways, cell by cell and with its blank tail erased; the shorter one stays.
    const Shown before{{}, shown.Attribute, shown.Column, shown.Row};
    std::array<Cell, ScreenColumns> rowBefore;
    std::copy_n(shown.Cells.begin() + first, ScreenColumns, rowBefore.begin());
    std::string plain;
    PaintRow(cells, row, shown, false, false, plain);
    const Shown afterPlain{{}, shown.Attribute, shown.Column, shown.Row};
    std::array<Cell, ScreenColumns> rowAfterPlain;
    std::copy_n(shown.Cells.begin() + first, ScreenColumns, rowAfterPlain.begin());

    std::copy(rowBefore.begin(), rowBefore.end(), shown.Cells.begin() + first);
    shown.Attribute = before.Attribute;
    shown.Column = before.Column;
    shown.Row = before.Row;
    std::string erased;
    PaintRow(cells, row, shown, false, true, erased);
    if (plain.size() <= erased.size()) {
      std::copy(rowAfterPlain.begin(), rowAfterPlain.end(), shown.Cells.begin() + first);
      shown.Attribute = afterPlain.Attribute;
      shown.Column = afterPlain.Column;
      shown.Row = afterPlain.Row;
      out += plain;
    } else {
      out += erased;
    }
  }
}

void TerminalRenderer::PaintCleared(const ScreenBuffer& cells, Shown& shown, std::string& out) const {
  const int background = ClearBackground(cells);
  // The first cell to paint may set the foreground along with the clear.
  uint8_t attribute = WithBackground(shown.Attribute, background);
  for (const Cell& cell : cells) {
    if (IsBlankOn(cell, background)) continue;
    if (BackgroundOf(cell.Attribute) == background) attribute = cell.Attribute;
    break;
  }
  AppendAttributeChange(shown.Attribute, attribute, out);
  shown.Attribute = attribute;
  out += "\x1b[2J";
  shown.Cells.fill(Cell{' ', attribute});
  PaintChanges(cells, shown, false, out);
}

void TerminalRenderer::Render(const ScreenBuffer& cells, int column, int row, bool cursorVisible,
                              std::string& out) {
  if (!valid_) {
    cursorVisible_ = -1;
    shapeSent_ = false;
    valid_ = true;
    shown_ = Shown{};
    if (MayErase(true)) {
      PaintCleared(cells, shown_, out);
    } else {
      // Cleared in the default colours, so a terminal larger than the screen is blank around
      // it; then every cell is painted, as the default background need not be black.
      out += "\x1b[0m\x1b[2J";
      PaintChanges(cells, shown_, true, out);
    }
  } else {
    std::string diff;
    Shown byDiff = shown_;
    PaintChanges(cells, byDiff, false, diff);
    // A clear costs at least its own bytes and one per cell left to paint after it.
    bool cleared = false;
    if (MayErase(true) && diff.size() > ClearWorthTrying) {
      const int background = ClearBackground(cells);
      const auto toPaint = std::count_if(cells.begin(), cells.end(),
                                         [&](const Cell& cell) { return !IsBlankOn(cell, background); });
      if (ClearBytes + static_cast<size_t>(toPaint) < diff.size()) {
        std::string byClearing;
        Shown byClear = shown_;
        PaintCleared(cells, byClear, byClearing);
        if (byClearing.size() < diff.size()) {
          out += byClearing;
          shown_ = byClear;
          cleared = true;
        }
      }
    }
    if (!cleared) {
      out += diff;
      shown_ = byDiff;
    }
  }
  MoveCursorTo(shown_, column, row, out);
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
