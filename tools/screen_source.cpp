/*
 * Parses the text source into a ScreenSource in two passes. The first pass reads lines, filling a
 * legend that maps colour letters to attribute bytes and collecting two grids of 25 code-point
 * rows each; a "characters" or "colours" header makes the next 25 non-comment lines rows of that
 * grid. The second pass joins the two grids cell by cell, turning each glyph into its code page
 * 437 byte and each letter into its attribute. Letters are looked up only in the second pass, so
 * legend lines may come before or after the grids. Every failure throws SourceError with a line
 * number.
 */
#include "tools/screen_source.h"

#include "base/cp437_glyphs.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace vz::tools {

namespace {

[[noreturn]] void Fail(int line, const std::string& message) {
  throw SourceError("line " + std::to_string(line) + ": " + message);
}

// Splits UTF-8 into code points; nullopt for a malformed sequence.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    // Also rejects a lead byte whose continuation bytes would run past the end of the text.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
    // Keeps only the payload bits of the lead byte: for "é" (C3 A9), C3 & 1F is 3, and (3 << 6) |
    // 29 gives E9.
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    points.push_back(point);
    i += static_cast<size_t>(extra) + 1;
  }
  return points;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// "NN|" + 80 cells + "|": the cells as code points, after checking the row number.
std::vector<char32_t> GridRow(std::string_view line, int lineNumber, int row) {
  size_t bar = line.find('|');
  if (bar == std::string_view::npos)
    Fail(lineNumber, "expected \"NN|\" to start grid row " + std::to_string(row));
  // Only the row number is trimmed, because spaces after the first bar are real cells.
  std::string number(Trimmed(line.substr(0, bar)));
  if (number != std::to_string(row)) Fail(lineNumber, "expected grid row " + std::to_string(row));
  auto points = DecodeUtf8(line.substr(bar + 1));
  if (!points) Fail(lineNumber, "not valid UTF-8");
  while (!points->empty() && (points->back() == U'\r')) points->pop_back();
  // The row must hold 81 code points, 80 cells and then the closing bar, with no trailing spaces.
  if (points->size() != SourceColumns + 1 || points->back() != U'|')
    Fail(lineNumber, "a grid row holds 80 cells between two bars");
  points->pop_back();
  return *points;
}

}  // namespace

ScreenSource ReadScreenSource(std::istream& in) {
  std::map<char32_t, uint8_t> colours;
  std::vector<std::vector<char32_t>> glyphRows, colourRows;
  std::vector<std::vector<char32_t>>* grid = nullptr;
  std::vector<int> glyphLines;  // line numbers of the glyph rows, for messages
  std::vector<int> colourLines;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    // Until a grid has 25 rows, every line that is not blank and not a comment is taken as its
    // next row.
    if (grid != nullptr && grid->size() < SourceRows) {
      int row = static_cast<int>(grid->size()) + 1;
      // Passes the untrimmed line so that leading or trailing blank cells survive.
      grid->push_back(GridRow(line, lineNumber, row));
      (grid == &glyphRows ? glyphLines : colourLines).push_back(lineNumber);
      continue;
    }
    if (text == "characters" || text == "colours") {
      grid = text == "characters" ? &glyphRows : &colourRows;
      // A grid can be filled only once.
      if (!grid->empty()) Fail(lineNumber, "a second \"" + std::string(text) + "\" grid");
      continue;
    }
    // substr clamps, so a line shorter than seven characters just fails this comparison.
    if (text.substr(0, 7) == "colour ") {
      auto points = DecodeUtf8(text.substr(7));
      // One letter, a space, two hex digits, then an optional description.
      if (!points || points->size() < 4 || (*points)[1] != U' ' || (*points)[2] > 0x7F ||
          (*points)[3] > 0x7F || HexDigit(static_cast<char>((*points)[2])) < 0 ||
          HexDigit(static_cast<char>((*points)[3])) < 0 ||
          (points->size() > 4 && (*points)[4] != U' '))
        Fail(lineNumber, "expected \"colour LETTER HH description\"");
      char32_t letter = (*points)[0];
      if (letter == U'.' || letter == U'|')
        Fail(lineNumber, "\".\" and \"|\" cannot name a colour");
      if (colours.count(letter) != 0) Fail(lineNumber, "colour letter defined twice");
      // The two hex digits make one byte: "04" gives 0 * 16 + 4 = 4.
      colours[letter] = static_cast<uint8_t>(HexDigit(static_cast<char>((*points)[2])) * 16 +
                                             HexDigit(static_cast<char>((*points)[3])));
      continue;
    }
    Fail(lineNumber, "unexpected line");
  }
  if (glyphRows.size() != SourceRows) Fail(lineNumber, "the \"characters\" grid needs 25 rows");
  if (colourRows.size() != SourceRows) Fail(lineNumber, "the \"colours\" grid needs 25 rows");

  // Value-initialised cells start with Written false, so "." cells need no assignment.
  ScreenSource screen{};
  for (int row = 0; row < SourceRows; ++row) {
    // Once a "." is seen, every later cell in the row must also be "." because CrunchScreen cannot
    // skip cells inside a row.
    bool untouchedSeen = false;
    for (int column = 0; column < SourceColumns; ++column) {
      SourceCell& cell = screen[row * SourceColumns + column];
      char32_t letter = colourRows[row][column];
      std::string where = " at column " + std::to_string(column + 1);
      if (letter == U'.') {
        untouchedSeen = true;
        continue;
      }
      if (untouchedSeen) Fail(colourLines[row], "an untouched cell may only end a row" + where);
      auto colour = colours.find(letter);
      if (colour == colours.end())
        Fail(colourLines[row], "colour letter not in the legend" + where);
      // The glyph grid is read only for written cells, so the glyph under a "." is never checked.
      int byte = UnicodeToCp437(glyphRows[row][column]);
      if (byte < 0) Fail(glyphLines[row], "no code page 437 glyph" + where);
      cell = SourceCell{static_cast<uint8_t>(byte), colour->second, true};
    }
  }
  return screen;
}

}  // namespace vz::tools
