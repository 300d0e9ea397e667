// Files told apart on Windows by their volume's serial number and their index, as on POSIX by
// device and inode: every check that a name or handle still leads to the file seen before rests
// on it, so a list that another program changes during a rewrite is refused, never overwritten.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

#include "sys/file_system.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/text_file_steps.h"
#include "tests/windows/windows_support.h"

namespace vz {
namespace {
using namespace vz::test;

class WindowsIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuntime(); }
  void TearDown() override { ResetRuntime(); }
  WindowsTempDirectory directory;
};

bool NotesSay(const std::string& text) { return UserNotesText().find(text) != std::string::npos; }

TEST_F(WindowsIdentityTest, TellsTwoFilesApartAndOneFileAlikeByEveryHandleAndName) {
  WriteBytes("a.txt", "a");
  WriteBytes("b.txt", "b");
  ASSERT_TRUE(CreateHardLinkW(L"c.txt", L"a.txt", nullptr));
  ASSERT_TRUE(CreateDirectoryW(L"Dir", nullptr));
  FileSystem& fs = TheFileSystem();
  const int a = fs.Open("a.txt", O_RDONLY, 0);
  const int againA = fs.Open("A.TXT", O_RDWR, 0);
  const int b = fs.Open("b.txt", O_RDONLY, 0);
  const int dir = fs.Open("Dir", O_RDONLY | O_DIRECTORY, 0);
  ASSERT_TRUE(a >= 0 && againA >= 0 && b >= 0 && dir >= 0);
  FileIdentity ofA, ofAgainA, ofB, ofDir;
  ASSERT_EQ(fs.HandleIdentity(a, ofA), 0);
  ASSERT_EQ(fs.HandleIdentity(againA, ofAgainA), 0);
  ASSERT_EQ(fs.HandleIdentity(b, ofB), 0);
  ASSERT_EQ(fs.HandleIdentity(dir, ofDir), 0);
  EXPECT_NE(ofA, FileIdentity{});
  EXPECT_EQ(ofA, ofAgainA);  // one file by two handles
  EXPECT_NE(ofA, ofB);       // two files
  EXPECT_NE(ofA, ofDir);
  EXPECT_NE(ofB, ofDir);

  const struct {
    const char* name;
    FileIdentity file;
  } names[] = {{"a.txt", ofA}, {"C.TXT", ofA}, {"b.txt", ofB}, {"Dir", ofDir}, {"Dir\\..\\B.txt", ofB}};
  for (const auto& c : names) {
    FileIdentity followed, own;
    EXPECT_EQ(fs.Identity(c.name, followed), 0) << c.name;
    EXPECT_EQ(followed, c.file) << c.name;
    EXPECT_EQ(fs.LinkIdentity(c.name, own), 0) << c.name;
    EXPECT_EQ(own, c.file) << c.name;
  }
  FileIdentity none;
  EXPECT_EQ(fs.Identity("missing.txt", none), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(fs.HandleIdentity(9999, none), -1);

  for (int handle : {a, againA, b, dir}) fs.Close(handle);
  // Another file renamed over a name: the name leads to that file now; the old one keeps its
  // other name.
  ASSERT_TRUE(MoveFileExW(L"b.txt", L"a.txt", MOVEFILE_REPLACE_EXISTING));
  FileIdentity now;
  ASSERT_EQ(fs.Identity("a.txt", now), 0);
  EXPECT_EQ(now, ofB);
  ASSERT_EQ(fs.Identity("c.txt", now), 0);
  EXPECT_EQ(now, ofA);
}

// ---- a list changed by another program during a rewrite ----

const std::string List =
    "; LORD other places\r\na.exe\r\nA\r\nC:\\DOORS\\GORVO\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\nb.exe\r\nB\r\n";
const std::string Evil = "evil.exe\r\nEvil\r\n";

// The run-time error a piece of work ended with, 0 for none.
int ErrorOf(void (*work)()) {
  try {
    work();
  } catch (const ProgramHalt&) {
    return Runtime.ExitCode;
  }
  return 0;
}

void FreshList() {
  for (const std::string& name : EntriesHere()) DeleteFileW(WideName(name).c_str());
  WriteBytes("3rdparty.dat", List);
}

int CleanRewriteCalls() {
  FreshList();
  FaultyFileSystem counting;
  RewriteWithout("3RDPARTY.DAT", "3RDPARTY.HOL", "GORVO");
  return counting.Calls();
}

// The other process's half: puts another list in the list's place, as an editor saving it does.
TEST(WindowsOtherProgram, SwapsTheList) {
  if (std::getenv("VZ_SWAP_LIST") == nullptr) GTEST_SKIP() << "run by the test below";
  WriteBytes("evil.tmp", Evil);
  if (!MoveFileExW(L"evil.tmp", L"3rdparty.dat", MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(L"evil.tmp");
    ExitProcess(1);
  }
  ExitProcess(0);
}

// Another process swaps the list in the moment before each call of a rewrite. While the rewrite
// holds the list open, Windows refuses the swap; once it has let go, just before its rename, the
// rewrite finds the name leading to another file and is refused with error 5 and a note, and the
// other list stays. Only a swap in the moment between that look and the rename itself, which no
// look can close, is renamed over (as on POSIX).
TEST_F(WindowsIdentityTest, AListSwappedByAnotherProcessDuringARewriteIsRefused) {
  const int calls = CleanRewriteCalls();
  int refused = 0, swaps = 0, overwritten = 0;
  for (int step = 1; step <= calls; ++step) {
    FreshList();
    ResetRuntime();
    int code = 0;
    bool swapped = false;
    {
      FaultyFileSystem faulty;
      faulty.BeforeCall(step, [&] {
        ChildRun other("WindowsOtherProgram.SwapsTheList", {{"VZ_SWAP_LIST", "1"}});
        swapped = other.Wait(60000) == 0u;
      });
      code = ErrorOf([] { RewriteWithout("3RDPARTY.DAT", "3RDPARTY.HOL", "GORVO"); });
    }
    const std::string at = "swapped before call " + std::to_string(step);
    const std::string content = ReadBytes("3rdparty.dat");
    swaps += swapped ? 1 : 0;
    overwritten += swapped && content != Evil ? 1 : 0;
    if (code == 5) {
      ++refused;
      EXPECT_TRUE(swapped) << at;
      EXPECT_EQ(content, Evil) << at;
      EXPECT_TRUE(NotesSay("3rdparty.dat was changed by another program while it was being rewritten")) << at;
    } else {
      EXPECT_EQ(code, 0) << at;
    }
    EXPECT_EQ(EntriesHere(), std::vector<std::string>{"3rdparty.dat"}) << at;
  }
  EXPECT_GT(swaps, 0);
  EXPECT_GT(refused, 0);
  EXPECT_LE(overwritten, 1);
}

}  // namespace
}  // namespace vz
