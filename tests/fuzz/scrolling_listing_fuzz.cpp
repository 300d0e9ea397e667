// Arbitrary lines through the scrolling listing and, from the same start, through WriteCodedLine
// with the number text put in front by hand: the cells, the cursor and the colour must come out
// the same, and no line may be read past its end (each is a heap block of its exact size). The
// first byte places the cursor, the second splits the rest into lines, the third picks the
// first number; every fourth line is unnumbered.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_text.h"
#include "console/ansi_sequence.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/scrolling_listing.h"
#include "tests/support/headless.h"

namespace {

constexpr std::string_view BeforeNumber = "  `2(`0";
constexpr std::string_view AfterNumber = "`2) ";

struct End {
  vz::ScreenBuffer Cells;
  int Column, Row;
  uint8_t Attribute;
  int AnsiForeground, SavedColumn, SavedRow;
  bool operator==(const End&) const = default;
};

End Run(uint8_t place, int firstNumber, const std::vector<std::unique_ptr<std::string>>& lines, bool listed) {
  vz::test::Headless headless;
  vz::MoveCursor(1 + place % vz::ScreenColumns, 1 + place / 8 % vz::ScreenRows);
  int number = firstNumber;
  if (listed) {
    vz::ScrollingListing listing(BeforeNumber, AfterNumber);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::unique_ptr<char[]> text(new char[lines[i]->size()]);
      std::memcpy(text.get(), lines[i]->data(), lines[i]->size());
      const std::string_view view(text.get(), lines[i]->size());
      if (i % 4 == 3) {
        listing.WriteLine(view);
      } else {
        listing.WriteLine(number++, view);
      }
    }
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string text = i % 4 == 3 ? std::string()
                                    : std::string(BeforeNumber) + std::to_string(number++) + std::string(AfterNumber);
      text += *lines[i];
      vz::WriteCodedLine(vz::ShortText(text));
    }
  }
  vz::PresentScreen();
  return {vz::Console.ScreenCells,        vz::Console.Column,      vz::Console.Row,
          vz::Console.TextAttribute,      vz::Ansi.LastAnsiForeground, vz::Ansi.SavedCursor.Column,
          vz::Ansi.SavedCursor.Row};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t place = data[0];
  const char separator = static_cast<char>(data[1]);
  const int firstNumber = static_cast<int8_t>(data[2]) * 300;
  std::vector<std::unique_ptr<std::string>> lines;
  std::string line;
  for (size_t at = 3; at < size; ++at) {
    if (static_cast<char>(data[at]) == separator) {
      lines.push_back(std::make_unique<std::string>(line));
      line.clear();
    } else {
      line += static_cast<char>(data[at]);
    }
  }
  lines.push_back(std::make_unique<std::string>(line));
  if (Run(place, firstNumber, lines, true) != Run(place, firstNumber, lines, false)) std::abort();
  return 0;
}
