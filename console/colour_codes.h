// The backtick colour codes of the program's texts and of LORD's list, read in one place: the
// coded writer, the scrolling listing and the recogniser of the module's entry all take a
// text's codes as ReadColourCode reads them.
//
// A code is a backtick and the character after it: "`0"-"`9", "`!", "`@", "`#", "`$", "`%" and
// "`b" set the foreground, "`c" and "`C" clear the screen, any other character sets nothing.
// "`r" takes one character more: "0"-"8" set the background, any other sets nothing. A code
// that the text ends inside ("`" or "`r" as its last characters) sets nothing and takes what
// it holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vz {

constexpr char CodeMark = '`';

namespace colour_codes_detail {
constexpr std::array<int8_t, 256> Foregrounds = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int digit = 1; digit <= 9; ++digit) table['0' + digit] = static_cast<int8_t>(digit);
  table['0'] = 10;
  table['!'] = 11;
  table['@'] = 12;
  table['#'] = 13;
  table['$'] = 14;
  table['%'] = 15;
  table['b'] = 20;  // red, blinking
  return table;
}();
}  // namespace colour_codes_detail

// The foreground a backtick and `letter` set: 1-15, 20 for blinking red; -1 when none.
constexpr int ForegroundOfCode(char letter) { return colour_codes_detail::Foregrounds[static_cast<uint8_t>(letter)]; }

// One code, as read from its backtick on.
struct ColourCode {
  size_t Length = 1;  // its characters, the backtick included: 1 to 3
  char Letter = 0;    // the character after the backtick (none when Length is 1)
  char Argument = 0;  // after "`r", the character that follows (none when Length is 2)

  // The text ended inside it: it sets nothing.
  constexpr bool CutShort() const { return Length == 1 || (Letter == 'r' && Length == 2); }
  constexpr bool Clears() const { return Length == 2 && (Letter == 'c' || Letter == 'C'); }
  constexpr int Foreground() const { return Length == 2 ? ForegroundOfCode(Letter) : -1; }
  // 0-8 for "`r0"-"`r8"; -1 otherwise.
  constexpr int Background() const { return Length == 3 && Argument >= '0' && Argument <= '8' ? Argument - '0' : -1; }
};

// The code whose backtick is text[at].
constexpr ColourCode ReadColourCode(std::string_view text, size_t at) {
  ColourCode code;
  if (at + 1 >= text.size()) return code;  // a backtick at the very end
  code.Letter = text[at + 1];
  code.Length = 2;
  if (code.Letter == 'r' && at + 2 < text.size()) {
    code.Argument = text[at + 2];
    code.Length = 3;
  }
  return code;
}

// Hands `text` over piece by piece, in order: each run of characters outside the codes to
// `plain` (never empty), each code to `code`.
template <typename Plain, typename Code>
void ForEachColourPiece(std::string_view text, Plain plain, Code code) {
  for (size_t at = 0; at < text.size();) {
    const size_t mark = text.find(CodeMark, at);
    if (mark != at) plain(text.substr(at, mark == std::string_view::npos ? mark : mark - at));
    if (mark == std::string_view::npos) return;
    const ColourCode read = ReadColourCode(text, mark);
    code(read);
    at = mark + read.Length;
  }
}

}  // namespace vz
