// Install then Uninstall gives LORD's list back as it was, but for its line ends: every line
// comes back ended by CR LF (the program's line end), the last one included.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/igm_config.h"
#include "app/install.h"
#include "app/uninstall.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// All 128 byte values from 128 to 255, so the list must survive bytes outside ASCII unchanged.
std::string HighBytes() {
  std::string bytes;
  for (int b = 128; b <= 255; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// A named case: the list written into 3RDPARTY.DAT and the bytes expected after Install and
// Uninstall, which differ only in line ends.
struct Fixture {
  const char* name;
  std::string original;
  std::string normalised;
};
void PrintTo(const Fixture& c, std::ostream* out) { *out << c.name; }

class RoundTrip : public InstallerTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(RoundTrip, InstallThenUninstallGivesTheListBack) {
  fs::create_directory("lord");
  fs::create_directory("igm");
  // GORVO.CFG is written into igm/. Its first line is the path of lord/, which holds LORD.EXE and
  // the list.
  ProgramDir = dir.Dir() + "igm/";
  WriteFileBytes("igm/GORVO.CFG", dir.Dir() + "lord/\r\n5\r\n\r\n0\r\n");
  WriteFileBytes("lord/LORD.EXE", "MZ");
  WriteFileBytes("lord/3RDPARTY.DAT", GetParam().original);

  // Key presses are queued before InstallIgm runs, in the order given.
  headless.display.Press(KeyEnter);
  headless.display.Press('n');
  headless.display.Press(' ');
  ASSERT_TRUE(InstallIgm());
  // A list left as it was would let the round trip pass trivially, so Install must have changed
  // it.
  ASSERT_NE(ReadFileBytes("lord/3RDPARTY.DAT"), GetParam().original);

  headless.display.Press(' ');
  headless.display.Press('n');
  bool removed = false;
  // UninstallIgm runs inside RunToEnd, whose result must be -1; removed records UninstallIgm's own
  // answer.
  ASSERT_EQ(RunToEnd([&] { removed = UninstallIgm(); }), -1);
  ASSERT_TRUE(removed);
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), GetParam().normalised);
}

// A 400-character line, checked to come back whole.
const std::string LongLine(400, 'w');

// The last argument names each test after its Fixture's name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RoundTrip,
    ::testing::Values(
        Fixture{"CrLf", "a.exe *\r\n`2A\r\n;note\r\nb.exe\r\nB\r\n", "a.exe *\r\n`2A\r\n;note\r\nb.exe\r\nB\r\n"},
        Fixture{"Lf", "a.exe *\n`2A\nb.exe\nB\n", "a.exe *\r\n`2A\r\nb.exe\r\nB\r\n"},
        Fixture{"MixedAndNoFinalLineEnd", "a.exe\r\nA\nb.exe\rB", "a.exe\r\nA\r\nb.exe\r\nB\r\n"},
        Fixture{"HighBytesAndALongLine", "/d/" + HighBytes() + "\r\n" + LongLine + "\r\n", "/d/" + HighBytes() + "\r\n" + LongLine + "\r\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace vz
