// The editable text form of a full-screen picture: a grid of glyphs and a grid of colour letters.
//
// Layout of a source file (lines starting with "#" and blank lines are ignored):
//
//   colour r 04 red on black        a letter of the colour grid and its attribute, as two hex
//                                   digits: background (8-F for blinking) then foreground
//   characters                      25 rows follow, each "NN|" + 80 glyphs + "|"
//   colours                         25 rows follow, each "NN|" + 80 colour letters + "|"
//
// Glyphs are the code page 437 characters in UTF-8 (a space is byte 32). The colour "." leaves a
// cell untouched; it may only end a row, because the crunched form cannot skip cells inside one.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>

namespace vz::tools {

constexpr int SourceColumns = 80;
constexpr int SourceRows = 25;
constexpr int SourceCells = SourceColumns * SourceRows;

struct SourceCell {
  uint8_t Character = ' ';
  uint8_t Attribute = 0;
  bool Written = false;  // false: the picture leaves this cell as it was
  bool operator==(const SourceCell&) const = default;
};

using ScreenSource = std::array<SourceCell, SourceCells>;

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a source; a malformed one throws SourceError naming the line.
ScreenSource ReadScreenSource(std::istream& in);

}  // namespace vz::tools
