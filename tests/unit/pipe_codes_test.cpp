/*
 * Drives WritePiped through a table of strings and starting attributes on a headless console. Each
 * case then checks the cells written from (1, 1), the cursor column just past them and the
 * TextAttribute left behind. StripPipeCodes is checked on its own.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/pipe_codes.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

struct PipeCase {
  const char* text;
  uint8_t attributeBefore;
  const char* shown;        // what lands in the cells from (1, 1)
  uint8_t attributeAfter;
};
void PrintTo(const PipeCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.text)); }

class WritePipedTest : public ::testing::TestWithParam<PipeCase> {
 protected:
  Headless headless;
};

TEST_P(WritePipedTest, WritesAndColours) {
  const PipeCase& c = GetParam();
  Console.TextAttribute = c.attributeBefore;
  WritePiped(c.text);
  std::string shown = c.shown;
  EXPECT_EQ(RowText(1, 1, static_cast<int>(shown.size())), shown);
  // Codes take no cells: for "|B4|15" nothing is shown and the cursor stays at column 1.
  EXPECT_EQ(CursorColumn(), static_cast<int>(shown.size()) + 1);
  EXPECT_EQ(Console.TextAttribute, c.attributeAfter);
}

// Traced: "|B4|15" from 0x07 sets background 4 (0x47), then foreground 15 gives 0x4F. "|20x" from
// 0x07 takes foreground 20 - 16 = 4 with the blink bit, 0x84, and writes only the x. In "a|07b|0"
// from 0x1F, |07 keeps background 1 (0x17) and the closing "|0" is too short to be a code.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritePipedTest,
    ::testing::Values(PipeCase{"|B4|15", 0x07, "", 0x4F},
                      PipeCase{"|B5|15", 0x07, "", 0x5F},
                      PipeCase{"|B0", 0x5F, "", 0x0F},
                      PipeCase{"|b3", 0x07, "", 0x37},
                      PipeCase{"|32", 0x07, "|32", 0x07},      // no foreground above 31
                      PipeCase{"|B8", 0x07, "|B8", 0x07},      // no background above 7
                      PipeCase{"|", 0x07, "|", 0x07},
                      PipeCase{"ab|1", 0x07, "ab|1", 0x07},    // a bar too close to the end
                      PipeCase{"|1", 0x07, "|1", 0x07},        // two characters: written as they are
                      PipeCase{"|20x", 0x07, "x", 0x84},       // 16-31 blink
                      PipeCase{"a|07b|0", 0x1F, "ab|0", 0x17}));

TEST(StripPipeCodes, KeepsEverythingButCodes) {
  EXPECT_EQ(StripPipeCodes("|08\xF9|07"), "\xF9");
  EXPECT_EQ(StripPipeCodes("plain text"), "plain text");
  EXPECT_EQ(StripPipeCodes("|3"), "|3");
  // |b1 is removed while |99 and |B9 stay, the same limits WritePiped shows: 31 for foregrounds, 7
  // for backgrounds.
  EXPECT_EQ(StripPipeCodes("x|99y|B9|b1z"), "x|99y|B9z");
}

}  // namespace
}  // namespace vz
