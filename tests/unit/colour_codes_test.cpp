#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/colour_codes.h"

namespace vz {
namespace {

using namespace std::string_literals;

// A text's pieces written compactly: plain runs in brackets, codes as {letter,argument:fg/bg},
// "cut" for one the text ends inside and "clear" for "`c".
std::string Pieces(std::string_view text) {
  std::string pieces;
  ForEachColourPiece(
      text, [&](std::string_view run) { pieces += "[" + std::string(run) + "]"; },
      [&](const ColourCode& code) {
        if (code.CutShort()) pieces += "{cut}";
        else if (code.Clears()) pieces += "{clear}";
        else pieces += "{" + std::to_string(code.Foreground()) + "/" + std::to_string(code.Background()) + "}";
      });
  return pieces;
}

TEST(ColourCodes, SplitATextAsTheWriterReadsIt) {
  struct Case {
    std::string text;
    std::string pieces;
  } const cases[] = {
      {"", ""},
      {"plain", "[plain]"},
      {"`@Red`0 green", "{12/-1}[Red]{10/-1}[ green]"},
      {"`1`9`!`#`$`%`b", "{1/-1}{9/-1}{11/-1}{13/-1}{14/-1}{15/-1}{20/-1}"},
      {"`r4on red", "{-1/4}[on red]"},
      {"`r8`r9x", "{-1/8}{-1/-1}[x]"},   // "`r9" sets nothing, and takes its 9
      {"`rr`", "{-1/-1}{cut}"},          // the argument may be any character
      {"a`cb`Cc", "[a]{clear}[b]{clear}[c]"},
      {"``x", "{-1/-1}[x]"},             // a backtick as the code's letter
      {"`zword", "{-1/-1}[word]"},       // an unknown code is taken out all the same
      {"end`", "[end]{cut}"},
      {"end`r", "[end]{cut}"},
      {"`\0x"s, "{-1/-1}[x]"},           // any byte, NUL included, is a code's letter
      {"a\0`r"s + "\x07", "[a\0]{-1/-1}"s},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << c.text;
}

TEST(ColourCodes, ACodeTellsItsLength) {
  EXPECT_EQ(ReadColourCode("x`", 1).Length, 1u);
  EXPECT_EQ(ReadColourCode("`r", 0).Length, 2u);
  EXPECT_EQ(ReadColourCode("`r1", 0).Length, 3u);
  EXPECT_EQ(ReadColourCode("`1r", 0).Length, 2u);
  EXPECT_EQ(ForegroundOfCode('r'), -1);
  EXPECT_EQ(ForegroundOfCode('0'), 10);
}

}  // namespace
}  // namespace vz
