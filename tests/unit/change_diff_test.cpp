// A change's unified diff is what the change does: for odd files (every kind of line end, none at
// the end, a Ctrl-Z, empty, a long line) and every kind of change, `patch` applying the diff to a
// copy gives the bytes that making the change gives; and the line numbers are right far into a
// list of a million entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/uninstall.h"
#include "sys/change_diff.h"
#include "sys/file_change.h"
#include "sys/runtime.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

// The two-line entry that the removal change looks for, with CRLF ends.
const std::string Entry = "/igm/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";

struct OldFile {
  const char* label;
  std::string bytes;
};

std::vector<OldFile> OldFiles() {
  std::string loneCrs;  // one line to patch, ten thousand to the program: written as it comes
  for (int i = 0; i < 10000; ++i) loneCrs += "line " + std::to_string(i) + "\r";
  std::string many;
  for (int i = 1; i <= 60; ++i) {
    many += "line " + std::to_string(i) + (i % 17 == 0 ? "\n" : "\r\n");
    if (i == 5 || i == 12 || i == 40) many += Entry;
  }
  return {
      {"empty", ""},
      {"crlf", "a\r\nb\r\nc\r\n"},
      {"lf", "a\nb\nc\n"},
      {"lone cr", "a\rb\rc\r"},
      {"no end at the end", "a\r\nb\r\nc"},
      {"cr at the end", "a\r\nb\r"},
      {"ctrl-z", "a\r\nb\r\n\x1a"},
      {"after a ctrl-z", "a\r\nb\x1a\r\nrest\r\nmore"},
      {"entry in the middle", "; list\r\nx.exe\r\nX\r\n" + Entry + "y.exe\r\nY\r\n"},
      {"entry at the end without its end", "x.exe\r\nX\r\n/igm/GORVO.EXE *\r\nname"},
      {"entry in lf lines", "x.exe\nX\n/igm/GORVO.EXE *\nname\ny\n"},
      {"long line", std::string(200000, 'w') + "\r\n" + Entry + std::string(70000, 'v')},
      {"many, hunks apart and merged", many},
      {"ten thousand lone CRs", loneCrs + "\n/igm/GORVO.EXE *\r\nname\r\nlast\r\n"},
  };
}

// Gives one change of each kind, in this order: Append, entry removal, Filter, Window, WriteWhole.
// The tests pick WriteWhole by index 4.
std::vector<FileChange> Changes(const std::string& name) {
  std::vector<FileChange> changes;
  FileChange append;
  append.Kind = ChangeKind::Append;
  append.Name = name;
  append.Lines = {"new 1", "new 2"};
  changes.push_back(append);
  FileChange removal = EntryRemovalChange();
  removal.Name = name;
  removal.TemporaryName = name + ".hol";
  changes.push_back(removal);
  FileChange fates;  // every fate, held lines too, by the lines' places
  fates.Kind = ChangeKind::Filter;
  fates.Name = name;
  fates.TemporaryName = name + ".hol";
  // The counter lives in the lambda, so a line's fate depends on how many lines the rule has been
  // asked about, and the six fates repeat every six lines.
  fates.Rule = [count = 0](std::string_view) mutable {
    constexpr LineFate Fates[] = {LineFate::Hold, LineFate::Keep, LineFate::Hold, LineFate::DropWithHeld,
                                  LineFate::Drop, LineFate::Hold};
    return LineVerdict{Fates[count++ % 6], false};
  };
  changes.push_back(fates);
  FileChange window;
  window.Kind = ChangeKind::Window;
  window.Name = name;
  window.TemporaryName = name + ".bak";
  window.First = 3;
  window.Count = 16;
  window.Lines = {"end 1", "end 2"};
  changes.push_back(window);
  FileChange whole;
  whole.Kind = ChangeKind::WriteWhole;
  whole.Name = name;
  whole.Lines = {"a", "b", "", "0"};
  changes.push_back(whole);
  return changes;
}

class ChangeDiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "patch is not installed";
  }
  // Makes `change` on a copy of `bytes` in made/, applies its diff with patch to one in patched/.
  void Compare(const std::string& label, const std::string& bytes, FileChange change) {
    fs::remove_all("made");
    fs::remove_all("patched");
    fs::create_directories("made");
    fs::create_directories("patched");
    WriteFileBytes("made/list.dat", bytes);
    WriteFileBytes("patched/list.dat", bytes);
    // This absolute path becomes the diff's header, which is what patch resolves from /.
    const std::string patched = (dir.Path() / "patched/list.dat").string();
    std::string diff;
    change.Name = "patched/list.dat";
    bool wrote = false;
    // A ProgramHalt raised while the diff is written is reported as a test failure with the exit
    // code instead of ending the run.
    try {
      wrote = WriteChangeDiff(change, patched, [&](std::string_view piece) { diff += piece; });
    } catch (const ProgramHalt&) {
      FAIL() << label << ": the diff ended the program with " << Runtime.ExitCode;
    }
    // Writing the diff must only read the file.
    EXPECT_EQ(ReadFileBytes("patched/list.dat"), bytes) << label << ": the diff changed the file";
    change.Name = "made/list.dat";
    // Only kinds that use a temporary file get one, and it is redirected into made/.
    if (!change.TemporaryName.empty()) change.TemporaryName = "made/list.tmp";
    ApplyChange(change);
    const std::string made = ReadFileBytes("made/list.dat");
    // The writer reports a diff exactly when the change alters the bytes, so a change that alters
    // nothing yields no diff.
    EXPECT_EQ(wrote, made != bytes) << label;
    if (wrote) {
      WriteFileBytes("change.diff", diff);
      // The header is absolute, so running patch from / with -p1 drops only the leading slash and
      // reaches the same file; -s keeps patch quiet.
      const std::string command = "cd / && patch -s -p1 < '" + (dir.Path() / "change.diff").string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << label << "\n" << diff;
    }
    // With no diff, the untouched copy must equal the changed one, which confirms the change
    // really did nothing.
    EXPECT_EQ(ReadFileBytes("patched/list.dat"), made) << label << "\n" << diff;
  }

  Headless headless;
  TempDirectory dir;
};

TEST_F(ChangeDiffTest, PatchGivesWhatTheChangeWrites) {
  for (const OldFile& old : OldFiles()) {
    for (const FileChange& change : Changes("list.dat")) {
      const std::string label = std::string(old.label) + ", kind " + std::to_string(static_cast<int>(change.Kind));
      Compare(label, old.bytes, change);
    }
  }
  // A whole file written where there was none.
  FileChange whole = Changes("list.dat")[4];
  fs::remove_all("patched");
  fs::create_directories("patched");
  whole.Name = "patched/list.dat";
  std::string diff;
  ASSERT_TRUE(WriteChangeDiff(whole, "/x/list.dat", [&](std::string_view piece) { diff += piece; }));
  EXPECT_EQ(diff, "--- /x/list.dat\n+++ /x/list.dat\n@@ -0,0 +1,4 @@\n+a\r\n+b\r\n+\r\n+0\r\n");
}

// Random files of the bytes that matter (line ends, Ctrl-Z, the entry's command), every kind of change.
TEST_F(ChangeDiffTest, PatchGivesWhatTheChangeWritesOnRandomFiles) {
  // A fixed seed makes every round reproducible.
  std::mt19937 random(20261213);
  // The empty piece lets the real length fall below the number of pieces drawn.
  const std::vector<std::string> pieces = {"a", "b", "\r", "\n", "\r\n", "\x1a", "/igm/GORVO.EXE *", "x y", ""};
  for (int round = 0; round < 150; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bytes += pieces[random() % pieces.size()];
    const std::vector<FileChange> changes = Changes("list.dat");
    const FileChange& change = changes[random() % changes.size()];
    Compare("round " + std::to_string(round), bytes, change);
    // Stops at the first failing round so that one fault does not repeat for every later round.
    if (HasFailure()) break;
  }
}

TEST_F(ChangeDiffTest, HunksNameTheirLinesInAMillionEntryList) {
  std::string list;
  // About 40 bytes per door keeps the string from regrowing a million times.
  list.reserve(40 * 1000000);
  for (int i = 1; i <= 1000000; ++i) {
    list += "/bbs/door" + std::to_string(i) + ".exe *\r\n`2Door " + std::to_string(i) + "\r\n";
    if (i == 250000) list += Entry;
  }
  WriteFileBytes("big.dat", list);
  list.clear();
  FileChange removal = EntryRemovalChange();
  removal.Name = "big.dat";
  std::string diff;
  ASSERT_TRUE(WriteChangeDiff(removal, "big.dat", [&](std::string_view piece) { diff += piece; }));
  EXPECT_EQ(diff,
            "--- big.dat\n+++ big.dat\n@@ -499998,8 +499998,6 @@\n"
            " `2Door 249999\r\n /bbs/door250000.exe *\r\n `2Door 250000\r\n"
            "-/igm/GORVO.EXE *\r\n-`@G`4orvo `@W`4ixtel\r\n"
            " /bbs/door250001.exe *\r\n `2Door 250001\r\n /bbs/door250002.exe *\r\n");
  FileChange append;
  append.Kind = ChangeKind::Append;
  append.Name = "big.dat";
  append.Lines = {"last"};
  diff.clear();
  ASSERT_TRUE(WriteChangeDiff(append, "big.dat", [&](std::string_view piece) { diff += piece; }));
  EXPECT_EQ(diff,
            "--- big.dat\n+++ big.dat\n@@ -2000000,3 +2000000,4 @@\n"
            " `2Door 999999\r\n /bbs/door1000000.exe *\r\n `2Door 1000000\r\n+last\r\n");
}

// A plain path stays bare. One with a space is quoted, and inside quotes a quote, a backslash and
// a tab are escaped C-style, while ESC becomes the octal \033.
TEST(DiffFileName, QuotedWhereAPatchWouldMisreadIt) {
  EXPECT_EQ(DiffFileName("/srv/lord/3RDPARTY.DAT"), "/srv/lord/3RDPARTY.DAT");
  EXPECT_EQ(DiffFileName("/srv/door games/bar.txt"), "\"/srv/door games/bar.txt\"");
  EXPECT_EQ(DiffFileName("/a\"b\\c\td\x1b"), "\"/a\\\"b\\\\c\\td\\033\"");
}

}  // namespace
}  // namespace vz
