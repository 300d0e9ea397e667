#include "console/scrolling_listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>

#include "base/short_text.h"
#include "base/word_scan.h"
#include "console/coded_writer.h"
#include "console/colour_codes.h"
#include "console/console.h"
#include "sys/runtime.h"

namespace vz {

namespace {

// The colours a text's codes leave set, -1 where it has none.
struct LastColours {
  int Foreground = -1;
  int Background = -1;  // of "`r"
};

// A line held back, its number's text (when numbered) put before it only when it is drawn.
struct WaitingLine {
  LastColours Colours;  // what drawing it would leave set
  bool Numbered = false;
  int64_t Number = 0;
  ShortText Text;
};

struct Waiting {
  // Oldest first from `First`: a line leaves when 24 others wait behind it.
  std::array<WaitingLine, ScreenRows> Lines{};
  size_t First = 0;
  size_t Count = 0;
  // Scrolls of lines that left undrawn, not yet made: of the rows they bring in, all but the
  // last scroll off in turn, so at most a screenful is made, all blank in the last colours.
  size_t Scrolls = 0;
  // The numbered lines' text around the number, and how it reads.
  std::string BeforeNumber;
  std::string AfterNumber;
  bool NumberTextPlain = true;
  size_t NumberTextWidth = 0;  // the digits not counted
  LastColours NumberTextColours;
};
Waiting Held;

// The bytes the writer or the console acts on other than by showing a glyph: a line holding one
// is drawn the ordinary way.
constexpr std::array<bool, 256> ActedOn = [] {
  std::array<bool, 256> table{};
  for (int c : {7, 8, 9, 10, 12, 13, 27}) table[static_cast<size_t>(c)] = true;
  return table;
}();

// The bytes below 28 and the backticks among the `size` bytes at `text` from `start` on, at
// most a block's worth: bit i for the byte at start + i. Reads nothing outside the text: a short
// tail is read again as the text's last block, a text shorter than a block byte by byte.
uint64_t CodeAndControlFlags(const char* text, size_t size, size_t start) {
  using Block = word_scan::ExactBlock;
  const auto test = [](const Block& block) { return block.Below(28) | block.Equal(CodeMark); };
  if (size - start >= Block::Bytes) return test(Block::Load(text + start));
  if (size >= Block::Bytes) return test(Block::Load(text + size - Block::Bytes)) >> (start - (size - Block::Bytes));
  uint64_t flags = 0;
  for (size_t at = start; at < size; ++at) {
    const auto c = static_cast<uint8_t>(text[at]);
    flags |= static_cast<uint64_t>(c < 28 || c == CodeMark) << (at - start);
  }
  return flags;
}

// Reads the `size` bytes at `text` as the writer would: true when they only show glyphs and set
// colours. Adds the columns they fill to `width` and sets `colours` to their last codes.
bool ReadPlainText(const char* text, size_t size, size_t& width, LastColours& colours) {
  constexpr size_t BlockBytes = word_scan::ExactBlock::Bytes;
  width += size;  // less the codes' characters
  size_t codeEnd = 0;  // the bytes before it belong to a code already read
  for (size_t start = 0; start < size; start += BlockBytes) {
    for (uint64_t flags = CodeAndControlFlags(text, size, start); flags != 0; flags &= flags - 1) {
      const size_t at = start + static_cast<size_t>(std::countr_zero(flags));
      if (at < codeEnd) continue;
      const auto c = static_cast<uint8_t>(text[at]);
      if (c != CodeMark) {
        if (ActedOn[c]) return false;
        continue;
      }
      const ColourCode code = ReadColourCode(std::string_view(text, size), at);
      if (code.Clears()) return false;
      if (const int background = code.Background(); background >= 0) colours.Background = background;
      if (const int foreground = code.Foreground(); foreground >= 0) colours.Foreground = foreground;
      codeEnd = at + code.Length;
      width -= code.Length;
    }
  }
  return true;
}

// Whether the writer would still be inside a code at the end of `text` ("`" or "`r"): what
// follows it would then be read with it.
bool EndsInsideCode(std::string_view text) {
  bool inside = false;
  ForEachColourPiece(text, [](std::string_view) {}, [&](const ColourCode& code) { inside = code.CutShort(); });
  return inside;
}

// The characters of the number's decimal text, its sign included.
size_t DigitCount(int64_t number) {
  const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  size_t count = number < 0 ? 2 : 1;
  for (uint64_t limit = 10; magnitude >= limit; limit *= 10) ++count;  // 10^19 still fits
  return count;
}

// The line as the writer is given it: the number's text, the number and the line, in `composed`
// when numbered.
std::string_view Composed(const WaitingLine& line, ShortText& composed) {
  if (!line.Numbered) return line.Text;
  char digits[24];
  const std::string_view number(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, line.Number).ptr - digits));
  composed = ShortText(Held.BeforeNumber, number, Held.AfterNumber, line.Text);
  return composed;
}

inline void ApplyColours(const LastColours& colours) {
  if (colours.Foreground >= 0) Console.TextAttribute = WithForeground(Console.TextAttribute, colours.Foreground);
  if (colours.Background >= 0) Console.TextAttribute = WithBackground(Console.TextAttribute, colours.Background);
}

void MakeScrolls() {
  for (size_t scroll = 0; scroll < std::min<size_t>(Held.Scrolls, ScreenRows); ++scroll) PutLineEnd();
  Held.Scrolls = 0;
}

// Draws a line known to hold only glyphs and colour codes.
void DrawLine(const WaitingLine& line) {
  MakeScrolls();
  ShortText composed;
  ForEachColourPiece(Composed(line, composed), PutText,
                     [](const ColourCode& code) { ApplyColours({code.Foreground(), code.Background()}); });
  PutLineEnd();
}

// The oldest waiting line leaves: on the bottom row, with 24 lines behind it that each scroll
// the screen once more, it would scroll off unseen, so only its colours and its scroll remain.
void RetireOldest() {
  const WaitingLine& line = Held.Lines[Held.First];
  if (Console.Row == ScreenRows) {
    ApplyColours(line.Colours);
    Console.Column = 1;
    ++Held.Scrolls;
  } else {
    DrawLine(line);
  }
  Held.First = Held.First + 1 == Held.Lines.size() ? 0 : Held.First + 1;
  --Held.Count;
}

void DrawAllWaiting() {
  Console.Waiting = nullptr;
  while (Held.Count > 0) {
    DrawLine(Held.Lines[Held.First]);
    Held.First = Held.First + 1 == Held.Lines.size() ? 0 : Held.First + 1;
    --Held.Count;
  }
  MakeScrolls();
  Held.First = 0;
}

// Holds the line back when it can wait; false when it must be drawn now, after every line before
// it: with a Ctrl-C or an error still to be acted on, when it starts elsewhere than at the start
// of a row, or when the writer does more with it than glyphs and colours, or it would wrap.
bool HoldBack(bool numbered, int64_t number, size_t digits, std::string_view text) {
  const bool rowStart = Held.Count > 0 || Console.Column == 1;
  if (!rowStart || BreakRequested != 0 || Runtime.PendingError != 0) return false;
  if (numbered && !Held.NumberTextPlain) return false;
  if (Held.Count == Held.Lines.size()) RetireOldest();
  const size_t last = Held.First + Held.Count;
  WaitingLine& line = Held.Lines[last < Held.Lines.size() ? last : last - Held.Lines.size()];
  size_t width = numbered ? Held.NumberTextWidth + digits : 0;
  LastColours colours = numbered ? Held.NumberTextColours : LastColours{};
  if (!ReadPlainText(text.data(), text.size(), width, colours) || width >= ScreenColumns) return false;
  line.Text = text;
  line.Colours = colours;
  line.Numbered = numbered;
  line.Number = number;
  // As writing it would; the lines before it, if any, did, and nothing came between.
  if (Held.Count++ == 0) ForgetSequence();
  Console.Waiting = DrawAllWaiting;
  return true;
}

}  // namespace

ScrollingListing::ScrollingListing(std::string_view beforeNumber, std::string_view afterNumber) {
  DrawAllWaiting();
  Held.BeforeNumber = beforeNumber;
  Held.AfterNumber = afterNumber;
  Held.NumberTextWidth = 0;
  Held.NumberTextColours = {};
  Held.NumberTextPlain = ReadPlainText(beforeNumber.data(), beforeNumber.size(), Held.NumberTextWidth, Held.NumberTextColours);
  LastColours after;
  Held.NumberTextPlain = ReadPlainText(afterNumber.data(), afterNumber.size(), Held.NumberTextWidth, after) && Held.NumberTextPlain;
  // A code left open would take in the number or the line: those are written the ordinary way.
  if (EndsInsideCode(beforeNumber) || EndsInsideCode(afterNumber)) Held.NumberTextPlain = false;
  if (after.Foreground >= 0) Held.NumberTextColours.Foreground = after.Foreground;
  if (after.Background >= 0) Held.NumberTextColours.Background = after.Background;
}

ScrollingListing::~ScrollingListing() { DrawAllWaiting(); }

void ScrollingListing::WriteLine(std::string_view text) {
  text = text.substr(0, ShortText::Capacity);
  if (!HoldBack(false, 0, 0, text)) {
    DrawAllWaiting();
    WriteCodedLine(text);
  }
}

void ScrollingListing::WriteLine(int64_t number, std::string_view text) {
  const size_t digits = DigitCount(number);
  const size_t numberLength = Held.BeforeNumber.size() + digits + Held.AfterNumber.size();
  text = text.substr(0, ShortText::Capacity - std::min(numberLength, ShortText::Capacity));
  if (!HoldBack(true, number, digits, text)) {
    DrawAllWaiting();
    WaitingLine line;
    line.Numbered = true;
    line.Number = number;
    line.Text = text;
    ShortText composed;
    WriteCodedLine(Composed(line, composed));
  }
}

}  // namespace vz
