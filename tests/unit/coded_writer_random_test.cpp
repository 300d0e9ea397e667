// Random texts through the colour-code writers: whatever the bytes, nothing is read past a
// text's end (each text sits in a heap block of its exact size, for the sanitizers) and the
// cursor stays on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <span>
#include <string_view>

#include "console/coded_writer.h"
#include "console/console.h"
#include "console/pipe_codes.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

// A text in a heap block of exactly its size.
class ExactText {
 public:
  explicit ExactText(size_t size) : bytes_(new char[size]), size_(size) {}
  char* Data() { return bytes_.get(); }
  std::string_view View() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// Mostly the bytes the writers act on, so that deep states (sequences, codes at the end,
// full buffers) come up often; the rest any byte at all.
class TextMaker {
 public:
  explicit TextMaker(uint32_t seed) : random_(seed) {}

  ExactText Make() {
    size_t size = Pick(0, 8) == 0 ? Pick(256, 600) : Pick(0, 120);
    ExactText text(size);
    for (size_t i = 0; i < size; ++i) {
      static constexpr std::string_view Loaded =
          "`````\x1b\x1b\x1b[[[;;0123456789ABCDHJKfkmsuCcrb!@#$%|Bb\x0e\r\n\t\f\b\a";
      text.Data()[i] = Pick(0, 2) == 0 ? static_cast<char>(Pick(0, 255))
                                       : Loaded[Pick(0, Loaded.size() - 1)];
    }
    // Now and then a long sequence body, to fill the sequence buffer.
    if (size > 300 && Pick(0, 1) == 0) {
      text.Data()[0] = '\x1b';
      text.Data()[1] = '[';
      for (size_t i = 2; i < 280; ++i) text.Data()[i] = static_cast<char>('0' + i % 10);
    }
    return text;
  }

  size_t Pick(size_t low, size_t high) {
    return std::uniform_int_distribution<size_t>(low, high)(random_);
  }

 private:
  std::mt19937 random_;
};

bool CursorOnScreen() {
  return CursorColumn() >= 1 && CursorColumn() <= ScreenColumns && CursorRow() >= 1 &&
         CursorRow() <= ScreenRows;
}

TEST(CodedWriterRandom, AnyBytesKeepTheCursorOnTheScreen) {
  Headless headless;
  TextMaker maker(0x5EED);
  for (int round = 0; round < 3000; ++round) {
    ExactText text = maker.Make();
    switch (round % 3) {
      case 0: WriteCoded(text.View()); break;
      case 1: WriteCodedLine(text.View()); break;
      case 2: WritePiped(text.View()); break;
    }
    ASSERT_TRUE(CursorOnScreen()) << "round " << round;
  }
}

// Runs of ordinary characters take a fast path; they must land exactly as the console's own
// WriteText puts them, control characters and wraps included.
TEST(CodedWriterRandom, OrdinaryCharactersLandAsWriteTextPutsThem) {
  Headless headless;
  TextMaker maker(0xC0DE);
  for (int round = 0; round < 500; ++round) {
    ExactText text = maker.Make();
    for (char& c : std::span(text.Data(), text.View().size()))
      if (c == '`' || c == '\x1b' || c == '\t' || c == '\f') c = 'x';
    const int column = static_cast<int>(maker.Pick(1, ScreenColumns));
    const int row = static_cast<int>(maker.Pick(1, ScreenRows));
    const auto attribute = static_cast<uint8_t>(maker.Pick(0, 255));

    MoveCursor(column, row);
    Console.TextAttribute = attribute;
    const ScreenBuffer before = Console.ScreenCells;
    WriteText(text.View());
    const ScreenBuffer expected = Console.ScreenCells;
    const int expectedColumn = CursorColumn(), expectedRow = CursorRow();

    Console.ScreenCells = before;
    MoveCursor(column, row);
    Console.TextAttribute = attribute;
    WriteCoded(text.View());
    ASSERT_TRUE(Console.ScreenCells == expected) << "round " << round;
    ASSERT_EQ(CursorColumn(), expectedColumn) << "round " << round;
    ASSERT_EQ(CursorRow(), expectedRow) << "round " << round;
    ASSERT_EQ(Console.TextAttribute, attribute);
  }
}

}  // namespace
}  // namespace vz
