#include "tools/screen_cruncher.h"

#include <string>

namespace vz::tools {

namespace {

constexpr uint8_t SetBackgroundBase = 16;
constexpr uint8_t NextRow = 24;
constexpr uint8_t SpaceRun = 25;
constexpr uint8_t CharacterRun = 26;
constexpr uint8_t ToggleBlink = 27;
constexpr uint8_t FirstPlainCharacter = 32;
constexpr int LongestRun = 256;

class Cruncher {
 public:
  explicit Cruncher(const ScreenSource& screen) : screen_(screen) {}

  std::vector<uint8_t> Run() {
    for (int first = 0; first < SourceCells;) {
      if (!screen_[first].Written) {
        ++first;
        continue;
      }
      int end = first;
      while (end < SourceCells && screen_[end].Written) ++end;
      WriteSpan(first, end);
      first = end;
    }
    return bytes_;
  }

 private:
  // Cells [first, end) in screen order; a span may run on over row ends.
  void WriteSpan(int first, int end) {
    if (first % SourceColumns != 0)
      throw SourceError("row " + std::to_string(first / SourceColumns + 1) +
                        ": an untouched cell comes before a written one");
    // Only the row start's steps can skip cells: step it down to the span's row. (Spans are
    // apart, so there is always something to skip, except before the first cell.)
    for (; rowStart_ < first; rowStart_ += SourceColumns) bytes_.push_back(NextRow);
    cell_ = first;
    while (cell_ < end) {
      const SourceCell& next = screen_[cell_];
      SetAttribute(next.Attribute);
      int run = 1;
      while (cell_ + run < end && run < LongestRun && screen_[cell_ + run] == next) ++run;
      WriteRun(next.Character, run);
      cell_ += run;
    }
  }

  void SetAttribute(uint8_t wanted) {
    if ((wanted & 0x0F) != (attribute_ & 0x0F)) bytes_.push_back(wanted & 0x0F);
    if ((wanted & 0x70) != (attribute_ & 0x70))
      bytes_.push_back(static_cast<uint8_t>(SetBackgroundBase + ((wanted >> 4) & 7)));
    if ((wanted & 0x80) != (attribute_ & 0x80)) bytes_.push_back(ToggleBlink);
    attribute_ = wanted;
  }

  // The cheapest form of `count` copies of a character. Bytes below 32 are codes, so those
  // characters only go through a character run.
  void WriteRun(uint8_t character, int count) {
    auto operand = static_cast<uint8_t>(count - 1);
    if (character == ' ' && count >= 3) {
      bytes_.insert(bytes_.end(), {SpaceRun, operand});
    } else if (character < FirstPlainCharacter || count >= 4) {
      bytes_.insert(bytes_.end(), {CharacterRun, operand, character});
    } else {
      bytes_.insert(bytes_.end(), static_cast<size_t>(count), character);
    }
  }

  const ScreenSource& screen_;
  std::vector<uint8_t> bytes_;
  uint8_t attribute_ = 0;  // the decoder starts black on black
  int rowStart_ = 0;
  int cell_ = 0;
};

}  // namespace

std::vector<uint8_t> CrunchScreen(const ScreenSource& screen) { return Cruncher(screen).Run(); }

}  // namespace vz::tools
