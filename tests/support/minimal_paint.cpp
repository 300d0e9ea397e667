/*
 * Counts the bytes a minimal painter would send, modelling the terminal's colour and cursor with a
 * Pen. PaintChanges walks the rows and prices each one twice: once writing every changed cell, and
 * once leaving a blank tail to EL. It keeps the cheaper version and carries that version's pen and
 * resulting cells on to the next row. PaintFromClear adds ED 2 in each of the 8 backgrounds and
 * keeps the cheapest result. MinimalPaintOver takes the lower of repainting changes and clearing
 * first.
 */
#include "tests/support/minimal_paint.h"

#include <algorithm>

#include "base/cp437_glyphs.h"

namespace vz::test {

namespace {

// SgrBytes charges nothing from this value, and NeededAttribute gives the cell's own attribute, so
// the first write needs no SGR.
constexpr int AnyAttribute = -2;  // whatever the first cell needs is in force already

bool IsBlank(const PaintCell& cell) { return cell.Glyph == U' ' || cell.Glyph == 0 || cell.Glyph == U'\u00A0'; }
// Bits 4-6 only, because bit 7 is blink. For example, 0x9E gives background 1.
int BackgroundOf(int attribute) { return (attribute >> 4) & 7; }

// Two blanks match on background alone, whatever their glyph, foreground or blink.
bool SameLook(const PaintCell& a, const PaintCell& b) {
  if (IsBlank(a) && IsBlank(b)) return BackgroundOf(a.Attribute) == BackgroundOf(b.Attribute);
  return a.Glyph == b.Glyph && a.Attribute == b.Attribute;
}

// The UTF-8 length of a code point. For example, U+2591 takes 3 bytes.
size_t Utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
size_t DecimalBytes(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

struct Pen {
  int Attribute = -1;  // -1 unknown
  int Column = 0;      // 0 unknown
  int Row = 0;
};

// ESC [ parameters m: colours are two digits, blink "5" or "25"; an unknown state is reset first.
size_t SgrBytes(int from, int to) {
  if (from == to || from == AnyAttribute) return 0;
  // With the state unknown, the count is ESC [ (2), a reset "0" (1), ";" plus a two-digit
  // foreground (3), ";" plus a two-digit background (3), ";5" if blinking (2) and "m" (1). That is
  // 10 or 12 bytes.
  if (from < 0) return 2 + 1 + 3 + 3 + ((to & 0x80) != 0 ? 2 : 0) + 1;
  size_t characters = 0, parameters = 0;
  // Only the parts that change are sent, with one ";" between parameters. From 0x07 to 0x1F, both
  // foreground and background change: 2+4+1+1 = 8, as in ESC[97;44m.
  if ((from & 0x0F) != (to & 0x0F)) characters += 2, ++parameters;
  if (BackgroundOf(from) != BackgroundOf(to)) characters += 2, ++parameters;
  // Turning blink on costs "5" (1 byte); turning it off costs "25" (2 bytes).
  if ((from & 0x80) != (to & 0x80)) characters += (to & 0x80) != 0 ? 1 : 2, ++parameters;
  return parameters == 0 ? 0 : 2 + characters + (parameters - 1) + 1;
}

size_t MoveBytes(const Pen& pen, int column, int row) {
  if (pen.Row == row) {
    if (pen.Column == column) return 0;
    // On the same row CHA is used: ESC [ G (3 bytes) for column 1, otherwise the column number
    // goes before G. An unknown pen column never equals a real column, so it always costs a move.
    return column == 1 ? 3 : 3 + DecimalBytes(column);  // CHA
  }
  if (pen.Row != 0 && row == pen.Row + 1 && column == 1) return 2;  // CR LF
  // CUP is ESC [ row ; column H, with the parameters dropped where they are 1. Row 12, column 40
  // costs 3+2+1+2 = 8.
  return 3 + (row == 1 && column == 1 ? 0 : DecimalBytes(row) + (column == 1 ? 0 : 1 + DecimalBytes(column)));
}

// The attribute `cell` is written in: a blank only needs its background.
int NeededAttribute(const PaintCell& cell, int current) {
  if (current == AnyAttribute) return cell.Attribute;
  // A blank keeps the current foreground and blink and takes only its own background. With current
  // 0x1E and a blank in 0x07, the result is 0x0E, so no SGR is needed.
  if (IsBlank(cell) && current >= 0) return (current & 0x8F) | (cell.Attribute & 0x70);
  return cell.Attribute;
}

size_t Write(const PaintCell& cell, int column, Pen& pen, PaintCell& shown) {
  const int attribute = NeededAttribute(cell, pen.Attribute);
  const size_t bytes = SgrBytes(pen.Attribute, attribute) + Utf8Bytes(IsBlank(cell) ? U' ' : cell.Glyph);
  pen.Attribute = attribute;
  // Once the last column is written, the pen column becomes 0 (unknown), so the next write is
  // priced with a CHA or CUP.
  pen.Column = column < ScreenColumns ? column + 1 : 0;
  shown = PaintCell{cell.Glyph, attribute};
  return bytes;
}

// One row from `have` to `want`; with `eraseTail`, its blank tail goes out as EL.
size_t PaintRow(PaintCell* have, const PaintCell* want, int row, Pen& pen, bool eraseTail) {
  size_t bytes = 0;
  int last = ScreenColumns;
  const int tailBackground = BackgroundOf(want[ScreenColumns - 1].Attribute);
  // `last` shrinks over the trailing blanks that share the last cell's background. For 30 such
  // blanks on an 80-column row, last becomes 50 and columns 51-80 are left to EL.
  if (eraseTail)
    while (last > 0 && IsBlank(want[last - 1]) && BackgroundOf(want[last - 1].Attribute) == tailBackground) --last;
  for (int column = 1; column <= last; ++column) {
    if (SameLook(have[column - 1], want[column - 1])) continue;
    // When the pen sits earlier on the same row, rewriting the cells in between can cost less than
    // a move. This is only possible while the colour is known and every cell in the gap needs no
    // SGR change.
    if (pen.Row == row && pen.Column > 0 && pen.Column < column) {
      size_t gap = 0;
      bool asIs = pen.Attribute >= 0;
      for (int g = pen.Column; g < column && asIs; ++g) {
        asIs = NeededAttribute(want[g - 1], pen.Attribute) == pen.Attribute;
        gap += Utf8Bytes(want[g - 1].Glyph);
      }
      // Rewriting the gap leaves pen.Column equal to `column`, so the MoveBytes below then adds 0.
      // For example, 2 ASCII cells cost 2 bytes, against 5 for a CHA to column 40.
      if (asIs && gap < MoveBytes(pen, column, row))
        for (int g = pen.Column; g < column; ++g) bytes += Write(want[g - 1], g, pen, have[g - 1]);
    }
    bytes += MoveBytes(pen, column, row);
    pen.Column = column;
    pen.Row = row;
    bytes += Write(want[column - 1], column, pen, have[column - 1]);
  }
  bool tailChanged = false;
  // In plain mode `last` is ScreenColumns, so this loop is empty and no EL is priced.
  for (int column = last + 1; column <= ScreenColumns; ++column)
    tailChanged = tailChanged || !SameLook(have[column - 1], want[column - 1]);
  if (eraseTail && tailChanged) {
    bytes += MoveBytes(pen, last + 1, row);
    pen.Column = last + 1;
    pen.Row = row;
    // EL erases in the current background, so the pen takes the tail's background and keeps its
    // foreground and blink. An unknown pen gets foreground 7. The 3 added bytes are for ESC [ K.
    const int attribute = pen.Attribute >= 0 ? (pen.Attribute & 0x8F) | (tailBackground << 4) : tailBackground << 4 | 7;
    bytes += SgrBytes(pen.Attribute, attribute) + 3;
    pen.Attribute = attribute;
    for (int column = last + 1; column <= ScreenColumns; ++column) have[column - 1] = PaintCell{U' ', attribute};
  }
  return bytes;
}

// `have` is a by-value scratch copy. Each row is tried plain and, where its last cell is blank,
// with EL; plain + 1 rules the EL version out otherwise. A tie goes to plain.
size_t PaintChanges(PaintScreen have, const PaintScreen& want, Pen pen, CursorPosition cursorAfter) {
  size_t bytes = 0;
  for (int row = 1; row <= ScreenRows; ++row) {
    PaintCell* haveRow = &have[(row - 1) * ScreenColumns];
    const PaintCell* wantRow = &want[(row - 1) * ScreenColumns];
    std::array<PaintCell, ScreenColumns> plainRow, erasedRow;
    std::copy_n(haveRow, ScreenColumns, plainRow.begin());
    std::copy_n(haveRow, ScreenColumns, erasedRow.begin());
    Pen plainPen = pen, erasedPen = pen;
    const size_t plain = PaintRow(plainRow.data(), wantRow, row, plainPen, false);
    const size_t erased = IsBlank(wantRow[ScreenColumns - 1]) ? PaintRow(erasedRow.data(), wantRow, row, erasedPen, true)
                                                               : plain + 1;
    if (plain <= erased) {
      bytes += plain;
      pen = plainPen;
      std::copy(plainRow.begin(), plainRow.end(), haveRow);
    } else {
      bytes += erased;
      pen = erasedPen;
      std::copy(erasedRow.begin(), erasedRow.end(), haveRow);
    }
  }
  // A cursorAfter column of 0 means no final position was asked for.
  if (cursorAfter.Column != 0) bytes += MoveBytes(pen, cursorAfter.Column, cursorAfter.Row);
  return bytes;
}

// `colourInForce`: -1 unknown (the clear sets all), or AnyAttribute.
size_t PaintFromClear(const PaintScreen& screen, CursorPosition cursorAfter, int colourInForce) {
  size_t best = SIZE_MAX;
  for (int background = 0; background < 8; ++background) {
    // The clear is made in the colour of the first cell to paint, where that can be.
    int attribute = background << 4 | 7;
    for (const PaintCell& cell : screen) {
      if (IsBlank(cell) && BackgroundOf(cell.Attribute) == background) continue;
      if (BackgroundOf(cell.Attribute) == background) attribute = cell.Attribute;
      break;
    }
    PaintScreen cleared;
    cleared.fill(PaintCell{U' ', attribute});
    const size_t bytes =
        SgrBytes(colourInForce, attribute) + 4 + PaintChanges(cleared, screen, Pen{attribute, 0, 0}, cursorAfter);
    best = std::min(best, bytes);
  }
  return best;
}

}  // namespace

PaintScreen PaintScreenOf(const ScreenBuffer& cells) {
  PaintScreen screen;
  for (int i = 0; i < CellCount; ++i) {
    const uint8_t character = cells[i].Character;
    // Characters 0 and 255 show as spaces; every other byte goes through the CP437 glyph table.
    screen[i] = PaintCell{character == 0 || character == 255 ? U' ' : Cp437ToUnicode(character), cells[i].Attribute};
  }
  return screen;
}

size_t MinimalPaintFromClear(const PaintScreen& screen, CursorPosition cursorAfter) {
  return PaintFromClear(screen, cursorAfter, -1);
}

size_t MinimalPaintOver(const PaintScreen& before, const PaintScreen& after, CursorPosition cursorBefore,
                        CursorPosition cursorAfter) {
  // The colour in force before is taken as AnyAttribute, so neither path pays for its first SGR.
  return std::min(PaintChanges(before, after, Pen{AnyAttribute, cursorBefore.Column, cursorBefore.Row}, cursorAfter),
                  PaintFromClear(after, cursorAfter, AnyAttribute));
}

}  // namespace vz::test
