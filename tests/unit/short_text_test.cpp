/*
 * Checks that ShortText keeps its 255-character cap, and that LimitedText<3> keeps its smaller
 * one, on every way text gets in: construction, several parts joined, assignment, +=, push_back
 * and insert. Edits are checked against what a std::string would give. Joining a ShortText with
 * other text, viewing it or converting it yields the whole of both texts, with no cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/short_text.h"

namespace vz {
namespace {

// At 300 characters, Long is past the 255 cap, so every case built from it must come out cut.
const std::string Long(300, 'x');
// 250 characters plus the 10 appended digits would be 260, so the append must stop at 255.
const std::string Letters(250, 'a');
// 250 characters, under the cap, so joining it with a 13-character suffix shows whether the joined
// result is cut.
const std::string Ds(250, 'd');

TEST(ShortText, KeepsItsLimitOnEveryWayIn) {
  struct Case {
    const char* name;
    ShortText text;
    size_t size;
  } const cases[] = {
      {"constructed", ShortText(Long), 255},
      {"from parts, cut as a whole", ShortText("ab", Long, "cd"), 255},
      {"assigned", [] { ShortText t = "abc"; t = Long; return t; }(), 255},
      {"appended", [] { ShortText t(Letters); t += "0123456789"; return t; }(), 255},
      {"pushed onto a full text", [] { ShortText t = Long; t.push_back('!'); return t; }(), 255},
      {"inserted into a full text", [] { ShortText t = Long; t.insert(0, '!'); return t; }(), 255},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.size(), c.size) << c.name;
  // The three parts are joined first and cut as a whole: "ab" plus 253 of the x's makes 255, and
  // "cd" never gets in.
  EXPECT_EQ(ShortText("ab", Long, "cd").substr(0, 3), "abx");
  // Inserted into a full text, the new character stays and the last one drops out.
  const std::string almostFull = std::string(254, 'a') + "z";
  ShortText full(almostFull);
  full.insert(1, '!');
  // 254 'a's plus 'z' is 255; inserting '!' at 1 pushes everything right, so the 'z' falls off the
  // end.
  EXPECT_EQ(full.substr(0, 3), "a!a");
  EXPECT_EQ(full.back(), 'a');
  // A smaller capacity keeps its own.
  const LimitedText<3> three = "abcdef";
  EXPECT_EQ(three, "abc");
}

TEST(ShortText, EditsAsAStringWould) {
  ShortText text = "abcdef";
  text.erase(1, 2);
  EXPECT_EQ(text, "adef");
  text.erase(3, 100);
  EXPECT_EQ(text, "ade");
  text.erase(7);  // past the end: nothing
  text.insert(3, 'f');
  text.insert(0, '>');
  EXPECT_EQ(text, ">adef");
  text.append(text);  // its own text
  EXPECT_EQ(text, ">adef>adef");
  text.clear();
  EXPECT_TRUE(text.empty());
}

TEST(ShortText, JoinedToOtherTextGivesTheWholeOfBoth) {
  const ShortText directory(Ds);
  const std::string path = directory + "/3RDPARTY.DAT";
  // 250 + 13 = 263, so the joined result is a std::string past the cap, not a ShortText.
  EXPECT_EQ(path.size(), 263u);
  EXPECT_EQ("[" + directory + "]", "[" + std::string(250, 'd') + "]");
  const std::string_view view = directory;
  EXPECT_EQ(view.size(), 250u);
  EXPECT_EQ(std::string(directory), std::string(250, 'd'));
}

}  // namespace
}  // namespace vz
