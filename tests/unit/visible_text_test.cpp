// Names and values that others wrote reach the sysop's terminal only as visible text.
#include <gtest/gtest.h>

#include <string>

#include "base/visible_text.h"
#include "sys/runtime.h"

namespace vz {
namespace {

TEST(VisibleText, ControlCharactersAreShownEscapedAndTheRestStays) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"/srv/bbs/lord/", "/srv/bbs/lord/"},
      {"C:\\DOORS\\LORD\\", "C:\\DOORS\\LORD\\"},  // backslashes stay: Windows paths
      {"\x1b]2;owned\x07", "\\e]2;owned\\x07"},
      {"\x1b]52;c;ZXZpbA==\x1b\\", "\\e]52;c;ZXZpbA==\\e\\"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0z", 5), "nul\\x00z"},
      {"\x1a\x7f\x01\x1f", "\\x1a\\x7f\\x01\\x1f"},
      {"caf\xc3\xa9 \xe2\x96\x91 \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x96\x91 \xf0\x9f\x99\x82"},  // UTF-8 stays
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},  // CSI as a UTF-8 C1 control
      {"\x9b" "31m", "\\x9b31m"},           // and as a lone byte
      {"\xe9t\xe9", "\\xe9t\\xe9"},         // Latin-1, no UTF-8
      {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},  // overlong, surrogate, too high
      {"\xe2\x96", "\\xe2\\x96"},           // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

TEST(VisibleText, NotesOnStandardErrorHoldNoControlByte) {
  ResetRuntime();
  AddUserNote("/srv/\x1b]2;pwned\x07/3RDPARTY.DAT is not a regular file: refused");
  AddUserNote("two\nlines");
  const std::string text = UserNotesText();
  EXPECT_EQ(text,
            "vazazizi: /srv/\\e]2;pwned\\x07/3RDPARTY.DAT is not a regular file: refused\n"
            "vazazizi: two\\nlines\n");
  for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << static_cast<int>(c);
  ResetRuntime();
}

}  // namespace
}  // namespace vz
