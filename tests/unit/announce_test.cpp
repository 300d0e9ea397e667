/*
 * Tests the announcement writers against files in the fixture's lord/ directory. The bar file
 * keeps a window of its old lines and gains six new ones, missing files are left alone, and the
 * daily news gets four lines after a line end is supplied. Each test writes input bytes, calls one
 * Announce function and compares the bytes read back. The fixture must set IgmConfig.LordDirectory
 * before any Announce call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/announce.h"
#include "app/igm_config.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// These six lines follow the kept window in every bar case, byte for byte with CRLF ends, so
// expectations append them to the old lines that should remain.
const std::string NewBarLines =
    "  `%Plimb\r\n  `0Dr. Quell!!\r\n  `%Dr. Quelld\r\n  `0Vosk!!\r\n  `%Vosk\r\n  `2Plimb!!!!!.........\r\n";

// Gives "line N\r\n" for each N from first to last inclusive; NumberedLines(3, 5) is three lines,
// and first > last gives an empty string.
std::string NumberedLines(int first, int last) {
  std::string lines;
  for (int i = first; i <= last; ++i) lines += "line " + std::to_string(i) + "\r\n";
  return lines;
}

// Gives count bare CRLFs; the bar cases use it to pad a short file's window out to sixteen lines.
std::string EmptyLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "\r\n";
  return lines;
}

class AnnounceTest : public InstallerTest {
 protected:
  // The tests write through the relative path lord/, and the config names the same directory by
  // the fixture's path with a trailing slash, so both sides see one set of files.
  AnnounceTest() {
    fs::create_directory("lord");
    IgmConfig.LordDirectory = dir.Dir() + "lord/";
  }
};

struct BarCase {
  const char* name;
  std::string before;
  std::string after;  // before the six new lines
};
void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

class AnnounceInBarCases : public AnnounceTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(AnnounceInBarCases, KeepsLinesThreeToEighteen) {
  WriteFileBytes("lord/bar.txt", GetParam().before);
  AnnounceInBar();
  EXPECT_EQ(ReadFileBytes("lord/bar.txt"), GetParam().after + NewBarLines);
  EXPECT_FALSE(fs::exists("lord/GORVO.BAK"));
}

// In LongLinesAndOddBytesWhole the dropped first two lines end in CRLF and a bare LF, so a lone LF
// counts as a line end; the 400-byte line and the high bytes pass through unchanged, padded with
// 14 empty lines.
INSTANTIATE_TEST_SUITE_P(
    Bars, AnnounceInBarCases,
    ::testing::Values(BarCase{"TwentyLines", NumberedLines(1, 20), NumberedLines(3, 18)},
                      BarCase{"FiveLines", NumberedLines(1, 5), NumberedLines(3, 5) + EmptyLines(13)},
                      BarCase{"Empty", "", EmptyLines(16)},
                      BarCase{"LongLinesAndOddBytesWhole", "1\r\n2\n" + std::string(400, 'x') + "\r\n\xB0\xDB\x01\r\n",
                              std::string(400, 'x') + "\r\n\xB0\xDB\x01\r\n" + EmptyLines(14)}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A lowercase backup from an earlier run must be gone under both spellings afterwards, the
// uppercase file name must stay as it was, and its permission bits must survive the rewrite.
TEST_F(AnnounceTest, OldBackupIsOverwrittenAndNameCaseKept) {
  WriteFileBytes("lord/BAR.TXT", NumberedLines(1, 20));
  WriteFileBytes("lord/gorvo.bak", "left from an earlier run\r\n");
  fs::permissions("lord/BAR.TXT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  AnnounceInBar();
  EXPECT_EQ(ReadFileBytes("lord/BAR.TXT"), NumberedLines(3, 18) + NewBarLines);
  EXPECT_FALSE(fs::exists("lord/gorvo.bak"));
  EXPECT_FALSE(fs::exists("lord/GORVO.BAK"));
  // On a case-insensitive file system bar.txt and BAR.TXT are one file, so this fails only when a
  // separate lowercase file was created.
  EXPECT_FALSE(fs::exists("lord/bar.txt") && !fs::equivalent("lord/bar.txt", "lord/BAR.TXT"));
  EXPECT_EQ(fs::status("lord/BAR.TXT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// With lord/ empty, AnnounceIgm creates nothing there, not even a backup or an empty file.
TEST_F(AnnounceTest, MissingFilesAreSkipped) {
  AnnounceIgm();
  EXPECT_TRUE(fs::is_empty("lord"));
}

// The old news has no line end, so the writer must add CRLF before its own lines; the result is
// the old line plus four new ones.
TEST_F(AnnounceTest, DailyNewsAppendsFourLinesOnANewLine) {
  WriteFileBytes("lord/LOGNOW.TXT", "`2Someone was killed today.");  // no line end
  AnnounceInDailyNews();
  const std::string news = ReadFileBytes("lord/LOGNOW.TXT");
  // rfind from position 0 matches only at the start, so this checks that the text begins with the
  // old line, the added CRLF and the first new line's opening.
  ASSERT_EQ(news.rfind("`2Someone was killed today.\r\n  `8", 0), 0u) << news;
  std::vector<std::string> lines;
  // Only text followed by CRLF is collected, so expecting five lines also proves that the file
  // ends with CRLF.
  for (size_t start = 0, end; (end = news.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(news.substr(start, end - start));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[2].find(" `@G`4o`8rvo `@W`4i`8xtel has been installed in"), std::string::npos);
  // The length from the phrase's start to the line's end equals the phrase's length, so nothing
  // may follow "installed in" on that line.
  EXPECT_EQ(lines[2].size() - lines[2].find(" `@G`4o"), std::string(" `@G`4o`8rvo `@W`4i`8xtel has been installed in").size());
  EXPECT_EQ(lines[3], "  `8Other Places");
  EXPECT_EQ(lines[4], std::string(32, ' ') + "`2-`0=`2-`0=`2-`0=`2-");
}

}  // namespace
}  // namespace vz
