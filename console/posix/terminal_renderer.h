// The bytes that bring a terminal from what it shows to what the console holds.
//
// The renderer remembers what it has sent: the cells, the colour in force, where the terminal's
// cursor stands and whether it shows. Each frame sends only the difference: CHA to move along a
// row, CUP otherwise, SGR only where the colour changes. Cells are sent as their code page 437
// glyphs in UTF-8 (or as code page 437 bytes), so no byte of a text ever reaches the terminal as
// a control. Autowrap is
// expected off, so the bottom-right cell can be written without scrolling.
//
// A blank looks the same in any foreground: only its background counts. Where the terminal
// erases with the current background, a row's blank tail goes out as EL, and a frame may
// instead clear the screen to its most common background and paint only what is not blank on
// it, whichever is shorter.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/display.h"
#include "console/glyph_encoding.h"

namespace vz {

struct TerminalFeatures {
  bool AlternateScreen = true;  // the Linux console has none
  bool CursorShape = true;      // DECSCUSR; the Linux console's cursor is an underline already
  // Erases (ED, EL) fill with the current background, as terminfo's bce says.
  bool BackgroundColourErase = false;
  GlyphEncoding Glyphs = GlyphEncoding::Utf8;  // every glyph goes out through GlyphBytes in it
};

// What a terminal is known to support, by its TERM value.
TerminalFeatures FeaturesForTerm(const char* term);

// SGR parameters of PC attributes: fg 0-7 as 30-37 and 8-15 as 90-97, bg as 40-47, blink as 5.
// PC colours run intensity-red-green-blue, ANSI's the other way round.
int AnsiColour(int pcColour);
// Appends the SGR that changes `from` to `to`; from < 0: the state is unknown, so all is set.
void AppendAttributeChange(int from, uint8_t to, std::string& out);

// Rows `first` to `last` (from 1) as plain text: trailing blanks left out, "\r\n" after each.
void AppendPlainRows(const ScreenBuffer& cells, int first, int last, std::string& out,
                     GlyphEncoding encoding = GlyphEncoding::Utf8);
// The rows up to the last one that shows anything, in their colours, as text for the normal
// screen: trailing blanks on black left out, SGR reset before each "\r\n".
void AppendColouredRows(const ScreenBuffer& cells, std::string& out, GlyphEncoding encoding = GlyphEncoding::Utf8);
// The last row with anything visible on it; 0 when the screen is blank black.
int LastVisibleRow(const ScreenBuffer& cells);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalFeatures features = {}) : features_(features) {}

  // Appends the bytes for the cells and the cursor (column, row from 1); nothing when the
  // terminal already shows them.
  void Render(const ScreenBuffer& cells, int column, int row, bool cursorVisible, std::string& out);
  // The terminal's contents are unknown (first frame, resize, return from suspend): the next
  // frame clears it and draws everything.
  void Invalidate() { valid_ = false; }
  // The terminal's size: an erase reaches past the screen's 80 x 25 on a larger terminal, so
  // there every cell is painted.
  void SetTerminalSize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
  }

  // What the terminal is known to show, and its cursor and colour.
  struct Shown {
    ScreenBuffer Cells{};
    int Attribute = -1;  // the SGR in force as a PC attribute, -1 unknown
    int Column = 0;      // the terminal's cursor, 0 unknown
    int Row = 0;
  };

 private:
  bool MayErase(bool wholeScreen) const;
  void PaintChanges(const ScreenBuffer& cells, Shown& shown, bool everything, std::string& out) const;
  void PaintRow(const ScreenBuffer& cells, int row, Shown& shown, bool everything, bool eraseTail,
                std::string& out) const;
  void PaintCleared(const ScreenBuffer& cells, Shown& shown, std::string& out) const;

  TerminalFeatures features_;
  bool valid_ = false;
  Shown shown_;
  int columns_ = ScreenColumns;
  int rows_ = ScreenRows;
  int cursorVisible_ = -1;  // -1 unknown
  bool shapeSent_ = false;
};

}  // namespace vz
