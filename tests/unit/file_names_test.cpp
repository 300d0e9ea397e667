/*
 * Tests case-insensitive file names. ResolveName turns a name as a DOS program spells it into the
 * entry that exists on disk, one path component at a time. Components that are missing are kept as
 * given, and DirectoryMissing marks a directory that does not exist. Two entries whose names
 * differ only in case are refused with EEXIST and a Conflict message. Entries are created by
 * relative names, which land in the TempDirectory, as AbsoluteNames shows. The last test checks
 * that the text-file operations all go through this resolution.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "sys/file_names.h"
#include "sys/probes.h"
#include "sys/text_file.h"
#include "tests/support/headless.h"
#include "tests/support/text_file_steps.h"

namespace vz {
namespace {
using namespace vz::test;

// One resolution case: the entries to create, the name given, and the expected path and
// DirectoryMissing flag.
struct NameCase {
  std::vector<std::string> onDisk;  // files; a trailing "/" makes a directory
  const char* given;
  const char* resolved;
  bool directoryMissing;
};
// Prints the given name as a quoted string so that empty or odd names stay readable.
void PrintTo(const NameCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.given)); }

class ResolveNameTest : public ::testing::TestWithParam<NameCase> {
 protected:
  TempDirectory directory;
};

TEST_P(ResolveNameTest, FindsTheEntryMeant) {
  const NameCase& c = GetParam();
  for (const std::string& entry : c.onDisk) {
    if (entry.back() == '/') {
      std::filesystem::create_directories(entry);
    } else {
      WriteFileBytes(entry, "x");
    }
  }
  // A name that does not match is used as given, so a new file is created with the spelling the
  // program chose.
  ResolvedName name = ResolveName(c.given);
  // None of these cases is a conflict, so Error must be 0.
  EXPECT_EQ(name.Error, 0);
  EXPECT_EQ(name.Path, c.resolved) << c.given;
  EXPECT_EQ(name.DirectoryMissing, c.directoryMissing) << c.given;
}

// Only whole names match: "DIR" finds the directory "Dir" and not "dir.txt", and "GORVO.CFG.tmp"
// does not match "gorvo.cfg". ".", ".." and doubled separators stay in place while each name
// between them is resolved. When NoDir is absent the rest is kept as given, and the missing
// directory is flagged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveNameTest,
    ::testing::Values(
        NameCase{{"3rdparty.dat"}, "3RDPARTY.DAT", "3rdparty.dat", false},
        NameCase{{"Lord/", "Lord/3RDparty.Dat"}, "lord/3rdparty.DAT", "Lord/3RDparty.Dat", false},
        NameCase{{"Dir/", "dir.txt"}, "DIR", "Dir", false},
        NameCase{{}, "New.Txt", "New.Txt", false},                    // created as given
        NameCase{{"Dir/"}, "DIR/new.txt", "Dir/new.txt", false},
        NameCase{{"Dir/"}, "DIR/", "Dir/", false},
        NameCase{{}, "NoDir/Sub/x.txt", "NoDir/Sub/x.txt", true},
        NameCase{{"Dir/"}, "./dir/../DIR//x", "./Dir/../Dir//x", false},
        NameCase{{}, "", "", false},
        NameCase{{"gorvo.cfg"}, "GORVO.CFG.tmp", "GORVO.CFG.tmp", false}));

// Two spellings of one file name: which one LORD uses cannot be known, so neither is meant, and
// the refusal names both. Only the file's own name is checked; directories are as typed.
struct ConflictCase {
  std::vector<std::string> onDisk;
  const char* given;
  const char* conflict;
};

class NameConflictTest : public ::testing::TestWithParam<ConflictCase> {
 protected:
  TempDirectory directory;
};

TEST_P(NameConflictTest, RefusesEveryVariant) {
  const ConflictCase& c = GetParam();
  for (const std::string& entry : c.onDisk) {
    if (entry.back() == '/') {
      std::filesystem::create_directories(entry);
    } else {
      WriteFileBytes(entry, "x");
    }
  }
  ResolvedName name = ResolveName(c.given);
  // A conflict is reported as EEXIST together with the message below.
  EXPECT_EQ(name.Error, EEXIST) << c.given;
  EXPECT_EQ(name.Conflict, c.conflict);
}

// The directory in the message appears as "Lord/" on disk even when it is given as "lord/". A
// directory named "3RDPARTY.DAT" clashes with a file "3rdparty.dat" just as a second file would.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameConflictTest,
    ::testing::Values(ConflictCase{{"a.txt", "A.TXT"}, "a.txt", "A.TXT and a.txt both exist in ./: remove one"},
                      ConflictCase{{"a.txt", "A.TXT"}, "a.Txt", "A.TXT and a.txt both exist in ./: remove one"},
                      ConflictCase{{"Lord/", "Lord/bar.txt", "Lord/BAR.TXT"}, "lord/Bar.txt",
                                   "BAR.TXT and bar.txt both exist in Lord/: remove one"},
                      ConflictCase{{"Lord/", "Lord/3rdparty.dat", "Lord/3RDPARTY.DAT/"}, "Lord/3RDPARTY.DAT",
                                   "3RDPARTY.DAT and 3rdparty.dat both exist in Lord/: remove one"}));

// Absolute names are resolved component by component too, and "/" comes back unchanged.
TEST(ResolveName, AbsoluteNames) {
  TempDirectory directory;
  std::filesystem::create_directory("LORD");
  WriteFileBytes("LORD/lord.exe", "x");
  std::string upper = directory.Dir() + "lord/LORD.EXE";
  EXPECT_EQ(ResolveName(upper).Path, directory.Dir() + "LORD/lord.exe");
  EXPECT_EQ(ResolveName("/").Path, "/");
}

TEST(CaseInsensitiveFiles, EveryOperationFindsTheFileInAnyCase) {
  Headless headless;
  TempDirectory directory;
  WriteFileBytes("gorvo.cfg", "old\r\n");
  WriteFileBytes("Lord.Exe", "");
  WriteFileBytes("3RDparty.Dat", "entry\r\n");
  WriteFileBytes("gorvo.doc", "doc");

  EXPECT_TRUE(FileExists("LORD.EXE"));
  EXPECT_TRUE(FileExists("lord.exe"));

  TextFile file;
  BindFile(file, "GORVO.CFG");
  OpenForReading(file);
  ShortText line;
  ReadLine(file, line);
  EXPECT_EQ(line, "old");
  CloseFile(file);

  // Creating again resolves to the existing "gorvo.cfg", so no second file with the upper-case
  // spelling appears.
  CreateForWriting(file);  // reuses gorvo.cfg: no second configuration file
  WriteText(file, "new");
  CloseFile(file);
  EXPECT_EQ(ReadFileBytes("gorvo.cfg"), "new");

  BindFile(file, "3rdparty.dat");
  OpenForAppending(file);
  WriteText(file, "more");
  WriteLineEnd(file);
  CloseFile(file);
  EXPECT_EQ(ReadFileBytes("3RDparty.Dat"), "entry\r\nmore\r\n");

  // The upper-case name finds "gorvo.doc", and an I/O result of 0 shows the erase found it.
  EraseIfExists("GORVO.DOC");
  EXPECT_EQ(TakeIoResult(), 0);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  // The directory order is not fixed, so the names are sorted before comparing. Exactly three
  // entries remain: no file was added in a new spelling, and the erased one is gone.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"3RDparty.Dat", "Lord.Exe", "gorvo.cfg"}));
}

}  // namespace
}  // namespace vz
