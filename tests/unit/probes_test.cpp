/*
 * Checks the small helpers behind file handling: decimal and upper-case text, FileExists and
 * EraseIfExists against real files in a temporary directory, and how the program's and the current
 * directory are found when the shell reached them through a symbolic link. Each fixture gives its
 * tests a headless console and a fresh TempDirectory. The link fixture also swaps the working
 * directory and $PWD and puts both back. The erase tests rely on an I/O error code staying pending
 * until taken, and on the next automatic operation halting on it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;

TEST(IntToText, DecimalWithASignOnlyWhenNegative) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(2147483647), "2147483647");
  // -2147483647 - 1 spells the lowest int without an out-of-range literal; its text must still
  // carry every digit.
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

TEST(UpperText, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperText("`@G`4orvo `@W`4ixtel"), "`@G`4ORVO `@W`4IXTEL");
  EXPECT_EQ(UpperText("az AZ 09 `{|}~@[\x7F"), "AZ AZ 09 `{|}~@[\x7F");
  EXPECT_EQ(UpperText("\x81\x84\xA4\xE1\xFF"), "\x81\x84\xA4\xE1\xFF");  // ü ä ñ ß stay
}

class ProbeTest : public ::testing::Test {
 protected:
  Headless headless;
  TempDirectory directory;
};

TEST_F(ProbeTest, FileExistsAnswersWhetherAFileCanBeRead) {
  WriteFileBytes("LORD.EXE", "");
  WriteFileBytes("readonly.txt", "x");
  chmod("readonly.txt", 0444);
  std::filesystem::create_directory("Dir");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  struct Case {
    const char* name;
    bool exists;
  };
  // lord.exe finds LORD.EXE, so names match without regard to case. A directory, a trailing slash,
  // a path through a file and the empty name all answer false.
  for (Case c : {Case{"LORD.EXE", true}, Case{"lord.exe", true}, Case{"readonly.txt", true},
                 Case{"pipe", true},  // answers at once, without waiting for a writer
                 Case{"Dir", false}, Case{"dir/", false}, Case{"missing.txt", false},
                 Case{"nodir/LORD.EXE", false}, Case{"LORD.EXE/x", false}, Case{"", false}}) {
    SetIoError(run_error::FileAccessDenied);  // a pending code is neither taken nor changed
    EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
    EXPECT_EQ(TakeIoResult(), 5) << c.name;
  }
}

TEST_F(ProbeTest, FileExistsIsFalseForAFileThatCannotBeRead) {
  WriteFileBytes("secret", "x");
  chmod("secret", 0200);
  // Mode 0200 leaves the file unreadable for an ordinary user, but root ignores permission bits,
  // so there the open is made to fail with EACCES instead.
  if (geteuid() == 0) {
    FaultyFileSystem faulty;
    faulty.FailEvery("Open", EACCES);
    EXPECT_FALSE(FileExists("secret"));
  } else {
    EXPECT_FALSE(FileExists("secret"));
  }
}

TEST_F(ProbeTest, EraseIfExistsErasesOnlyWhatIsThere) {
  WriteFileBytes("gorvo.doc", "x");
  // Case does not matter here either: GORVO.DOC erases gorvo.doc, and a missing name leaves no
  // error code behind.
  EraseIfExists("GORVO.DOC");
  EraseIfExists("file_id.diz");
  std::filesystem::create_directory("gorvo.dat");
  EraseIfExists("gorvo.dat");  // a directory is no file: left alone
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_FALSE(std::filesystem::exists("gorvo.doc"));
  EXPECT_TRUE(std::filesystem::exists("gorvo.dat"));
}

TEST_F(ProbeTest, AFailedEraseEndsTheProgramAtTheNextAutomaticOperation) {
  WriteFileBytes("gorvo.exe", "x");
  WriteFileBytes("gorvo.cfg", "cfg\r\n");
  FaultyFileSystem faulty;
  faulty.FailEvery("Unlink", EACCES);  // as a file in a read-only directory
  EraseIfExists("gorvo.exe");
  EXPECT_TRUE(std::filesystem::exists("gorvo.exe"));
  EraseIfExists("gorvo.cfg");  // does nothing while the code is pending
  TextFile file;
  BindFile(file, "gorvo.cfg");
  // Where is taken on the line of the failing call, so the halt's recorded offset matches
  // AddressOf(here). The code 5 left pending by the failed unlink becomes the exit code.
  Where here = Where::current(); EXPECT_THROW(OpenForReading(file), ProgramHalt);
  EXPECT_EQ(Runtime.ExitCode, 5);
  EXPECT_EQ(Runtime.ErrorAddr.Offset, AddressOf(here).Offset);
  EXPECT_TRUE(std::filesystem::exists("gorvo.cfg"));
}

// The current directory reached through a link, as a sysop's shell would hold it in $PWD.
class ProgramDirectoryTest : public ::testing::Test {
 protected:
  // Builds real/igm, links linked to real, and enters linked/igm with $PWD naming that path
  // through the link, so the logical and the canonical current directory differ.
  ProgramDirectoryTest() {
    std::filesystem::create_directories("real/igm");
    std::filesystem::create_directory_symlink(dir.Dir() + "real", "linked");
    previousPwd_ = std::getenv("PWD") != nullptr ? std::getenv("PWD") : "";
    std::filesystem::current_path("linked/igm");
    setenv("PWD", (dir.Dir() + "linked/igm").c_str(), 1);
  }
  // Restores $PWD and leaves linked/igm for dir.Path() before dir's own destructor runs, since
  // member destructors follow this body.
  ~ProgramDirectoryTest() override {
    setenv("PWD", previousPwd_.c_str(), 1);
    std::filesystem::current_path(dir.Path());
  }
  TempDirectory dir;
  std::string previousPwd_;
};

TEST_F(ProgramDirectoryTest, IsWhereTheProgramWasStartedFromAsTyped) {
  const std::string here = dir.Dir() + "linked/igm/";
  struct {
    const char* invokedAs;
    std::string directory;
  } const cases[] = {
      {"/srv/bbs/igm/vazazizi", "/srv/bbs/igm/"},    // a link there counts as being there
      {"/srv//bbs/./igm/vazazizi", "/srv/bbs/igm/"},
      {"./vazazizi", here},
      {"../igm/vazazizi", here},                      // ".." as the shell takes it, through the link
      {"bin/vazazizi", here + "bin/"},
      {"vazazizi", here},                             // found through PATH: the current directory
      {"", here},
  };
  // Absolute names keep their links but lose doubled slashes and "." parts. Relative names are
  // joined to $PWD, so "../igm" returns to linked/igm rather than real/igm. A bare name or an
  // empty one gives the current directory, and every result ends in a slash.
  for (const auto& c : cases) EXPECT_EQ(ProgramDirectory(c.invokedAs), c.directory) << c.invokedAs;
}

TEST_F(ProgramDirectoryTest, APwdNamingAnotherDirectoryIsNotBelieved) {
  // canonical resolves the link to the real/igm path. That is the answer whenever $PWD cannot be
  // taken: when it names another existing directory, is relative, or does not exist.
  const std::string real = std::filesystem::canonical(".").string() + "/";
  for (const std::string& pwd : {dir.Dir() + "real/", std::string("relative/igm"), dir.Dir() + "missing"}) {
    setenv("PWD", pwd.c_str(), 1);
    EXPECT_EQ(CurrentDirectory(), real) << pwd;
  }
}

}  // namespace
}  // namespace vz
