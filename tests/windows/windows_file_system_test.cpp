/*
 * Tests the Windows file layer against the rules the program relies on: Windows errors reaching
 * DOS error numbers, 8.3 name checks, path splitting on either separator, case-blind names, short
 * DOS forms of directories, and lists that survive a failed or killed change. Each fixture test
 * runs in a fresh temporary directory that is current while it lives, with the run-time state
 * reset before and after. The crash tests first count the file-system calls of one clean run. They
 * then repeat the change once per call, either failing that call with EIO in this process or
 * killing a child rerun of this same program at it, and check the list is whole afterwards.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <windows.h>

#include "sys/drive_map.h"
#include "sys/file_names.h"
#include "sys/platform.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "sys/windows/windows_file_system.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/text_file_steps.h"
#include "tests/windows/windows_support.h"

namespace vz {
namespace {
using namespace vz::test;

TEST(WindowsErrors, MapToTheDosErrorNumbers) {
  // Each Windows error goes through errno and then to a DOS number, so distinct causes share one
  // result: sharing, lock and already-exists failures end as 5 like access denied, both disk-full
  // errors give 101, and CRC and general failure give 162, the number the failed-rewrite test
  // expects for EIO.
  const std::pair<DWORD, int> cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},  {ERROR_PATH_NOT_FOUND, 3},     {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},   {ERROR_SHARING_VIOLATION, 5},  {ERROR_LOCK_VIOLATION, 5},
      {ERROR_FILE_EXISTS, 5},     {ERROR_ALREADY_EXISTS, 5},     {ERROR_INVALID_HANDLE, 6},
      {ERROR_NOT_SAME_DEVICE, 17}, {ERROR_DISK_FULL, 101},       {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_WRITE_PROTECT, 150}, {ERROR_CRC, 162},              {ERROR_GEN_FAILURE, 162},
  };
  for (const auto& [windowsError, dosError] : cases)
    EXPECT_EQ(DosErrorFromErrno(ErrnoFromWindowsError(windowsError)), dosError) << "Windows error " << windowsError;
}

TEST(DosNames, EightDotThreeOfDosCharacters) {
  // The limits show in the pairs: eight characters before the dot and three after pass
  // ("12345678.123"), nine without a dot or four after it fail; lowercase, '-', '_' and '~' pass,
  // while a second, trailing or leading dot, a space, '+', brackets and the empty name fail.
  const std::pair<const char*, bool> cases[] = {
      {"LORD", true},       {"lord", true},        {"GORVO.EXE", true},   {"12345678.123", true},
      {"A-B_C~1", true},    {"X.Y", true},         {"123456789", false},  {"NAME.TEXT", false},
      {"Gorvo Wixtel", false}, {"A.B.C", false},   {"NAME.", false},      {".HIDDEN", false},
      {"A+B", false},       {"A[1]", false},       {"", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsDosName(name), valid) << name;
}

TEST(WindowsNames, BothSeparatorsSplitAPath) {
  // Each case splits at the last separator of either kind: the directory keeps that separator, a
  // path ending in one has an empty last part, and a bare name has an empty directory.
  const struct {
    const char* path;
    const char* directory;
    const char* last;
  } cases[] = {
      {"C:\\DOORS\\LORD\\3RDPARTY.DAT", "C:\\DOORS\\LORD\\", "3RDPARTY.DAT"},
      {"C:/DOORS/LORD/LORD.EXE", "C:/DOORS/LORD/", "LORD.EXE"},
      {"C:\\DOORS/LORD\\", "C:\\DOORS/LORD\\", ""},
      {"GORVO.CFG", "", "GORVO.CFG"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(LastPart(c.path), c.last) << c.path;
  }
}

// The directory member is built before SetUp and destroyed after TearDown, so every relative name
// in these tests refers to a fresh temporary directory that is removed with its contents at the
// end.
class WindowsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuntime(); }
  void TearDown() override { ResetRuntime(); }
  WindowsTempDirectory directory;
};

// Runs one automatic file operation and gives the run-time error it ended with, 0 for none.
template <typename Operation>
int ErrorOf(Operation operation) {
  ResetRuntime();
  try {
    operation();
  } catch (const ProgramHalt&) {
    // The halt carries no number itself; it is read from Runtime.ExitCode, which the reset above
    // cleared, so an earlier error cannot show here.
    return Runtime.ExitCode;
  }
  return 0;
}

TEST_F(WindowsFilesTest, TextFilesWriteAppendAndReadWithCaseBlindNames) {
  TextFile file;
  BindFile(file, "3rdparty.dat");
  CreateForWriting(file);
  WriteText(file, "first");
  WriteLineEnd(file);
  WriteText(file, "no line end");
  CloseFile(file);
  // The file made under a lowercase name is reopened under an uppercase one; the single listed
  // entry below, kept in its first case, shows both reach one file.
  BindFile(file, "3RDPARTY.DAT");
  OpenForAppending(file);
  WriteText(file, "appended");
  WriteLineEnd(file);
  CloseFile(file);
  // The line written without a line end still ends in CR LF once more text is appended after it.
  EXPECT_EQ(ReadBytes("3rdparty.dat"), "first\r\nno line end\r\nappended\r\n");
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{"3rdparty.dat"});
  EXPECT_TRUE(FileExists("3RDparty.Dat"));
  CreateDirectoryW(L"Sub", nullptr);
  EXPECT_EQ(ResolveName("sub\\New.txt").Path, "sub\\New.txt");  // separators kept as given
  BindFile(file, "SUB/New.txt");
  CreateForWriting(file);
  CloseFile(file);
  // A forward slash and another case in the bound name still reached the directory Sub.
  EXPECT_TRUE(FileExists(directory.Path() + "Sub\\NEW.TXT"));
  EXPECT_FALSE(FileExists("missing.dat"));
}

TEST_F(WindowsFilesTest, FailuresEndWithTheirDosErrorNumber) {
  CreateDirectoryW(L"Dir", nullptr);
  WriteBytes("readonly.txt", "x");
  SetFileAttributesW(L"readonly.txt", FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char* name;
    void (*open)(TextFile&, const Where&);
    int error;
  } cases[] = {
      {"missing.txt", OpenForReading, 2},
      {"nodir\\x.txt", OpenForReading, 3},
      {"nodir\\x.txt", CreateForWriting, 3},
      {"Dir", OpenForReading, 5},
      {"DIR", CreateForWriting, 5},
      {"readonly.txt", CreateForWriting, 5},
      {"READONLY.TXT", OpenForAppending, 5},
  };
  // Wine run by root writes a read-only file all the same, as root does on Linux.
  HANDLE probe = CreateFileW(L"readonly.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // A probe open for writing tells whether the read-only attribute holds here; only when it does
  // are the two read-only cases run.
  const bool readOnlyEnforced = probe == INVALID_HANDLE_VALUE;
  if (!readOnlyEnforced) CloseHandle(probe);
  for (const Case& c : cases) {
    if (!readOnlyEnforced && std::string_view(c.name) == "readonly.txt") continue;
    if (!readOnlyEnforced && std::string_view(c.name) == "READONLY.TXT") continue;
    TextFile file;
    BindFile(file, c.name);
    // A missing directory gives 3 for reading and creating alike, and a directory opened as a file
    // gives 5 either way.
    EXPECT_EQ(ErrorOf([&] { c.open(file, Where::current()); }), c.error) << c.name;
  }
  // A directory does not count as an existing file, and the refused create left the read-only file
  // in place.
  EXPECT_FALSE(FileExists("Dir"));
  EXPECT_TRUE(FileExists("readonly.txt"));
  SetFileAttributesW(L"readonly.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFilesTest, ProgramDirectoryIsTheExecutablesEndingInABackslash) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::string full = NarrowName(path);
  const ShortText programDirectory = ProgramDirectory("");
  ASSERT_FALSE(programDirectory.empty());
  EXPECT_EQ(programDirectory.back(), '\\');
  // The program directory is the executable's path up to and including its last backslash:
  // "C:\T\tests.exe" gives "C:\T\".
  EXPECT_EQ(programDirectory, full.substr(0, full.find_last_of('\\') + 1));
}

TEST_F(WindowsFilesTest, DosFormShortensOnlyTheLongComponents) {
  CreateDirectoryW(L"Gorvo Wixtel Module", nullptr);
  CreateDirectoryW(L"Gorvo Wixtel Module\\LORD", nullptr);
  CreateDirectoryW(L"DOORS", nullptr);
  const std::string here = directory.Path();

  // Set beforehand so a call that left it untouched would still fail the checks below.
  std::string dosForm = "unchanged";
  ASSERT_TRUE(DosFormOfDirectory(here + "Gorvo Wixtel Module\\LORD\\", dosForm));
  EXPECT_NE(dosForm.find("\\LORD\\"), std::string::npos) << dosForm;
  EXPECT_EQ(dosForm.find("Gorvo Wixtel Module"), std::string::npos) << dosForm;
  EXPECT_EQ(dosForm.back(), '\\');
  // Every component is a DOS name, and the short form leads to the same directory.
  for (size_t start = 3, end; start < dosForm.size(); start = end + 1) {
    // The loop starts past "C:\"; since the form ends in a backslash, the last pass sets start to
    // the size and stops: "C:\AB\LORD\" gives "AB" (3 to 5), then "LORD" (6 to 10), then ends at
    // 11.
    end = dosForm.find('\\', start);
    EXPECT_TRUE(IsDosName(dosForm.substr(start, end - start))) << dosForm;
  }
  // The short form must name an existing directory, so the shortening led to the same place, not
  // just to a well-formed string.
  EXPECT_NE(GetFileAttributesW(WideName(dosForm).c_str()), INVALID_FILE_ATTRIBUTES) << dosForm;

  // Already a DOS form: kept as typed, case included.
  ASSERT_TRUE(DosFormOfDirectory("C:\\Doors\\LORD\\", dosForm));
  EXPECT_EQ(dosForm, "C:\\Doors\\LORD\\");
}

// ---- a rewrite of a list, failed or stopped at every call ----

const std::string OldList =
    "; LORD other places\r\nC:\\DOORS\\XYZ\\XYZ.EXE *\r\n`2Xyz\r\n"
    "C:\\DOORS\\GORVO\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n" + std::string(300, 'L') + "\r\n`0Long\r\n";
// NewList is OldList without the line naming GORVO.EXE and the description line after it; the
// 300-character line must come through whole.
const std::string NewList =
    "; LORD other places\r\nC:\\DOORS\\XYZ\\XYZ.EXE *\r\n`2Xyz\r\n" + std::string(300, 'L') + "\r\n`0Long\r\n";

// The uninstall's copy: every line but the program's entry, through the temporary file.
void RewriteList() {
  TextFile list;
  BindFile(list, "3RDPARTY.DAT");
  OpenForReading(list);
  TextFile copy;
  // The copy goes to the temporary name 3RDPARTY.HOL and reaches 3RDPARTY.DAT only through
  // CommitReplacement at the end.
  CreateReplacement(copy, "3RDPARTY.DAT", "3RDPARTY.HOL");
  ShortText line;
  bool skipNext = false;
  while (!AtEndOfFile(list)) {
    ReadLineStart(list, line);
    // UpperText makes the match case-blind; std::exchange on the next line reads and clears the
    // flag at once, so exactly one following line is dropped too: the GORVO.EXE line and its
    // description go, the long line after them is copied.
    if (UpperText(line).find("GORVO.EXE") != std::string::npos) {
      skipNext = true;
      SkipRestOfLine(list);
    } else if (std::exchange(skipNext, false)) {
      SkipRestOfLine(list);
    } else {
      WriteText(copy, line);
      CopyRestOfLine(list, copy);
    }
  }
  // The list is closed before the commit, so no handle of this run stays open on the file being
  // replaced.
  CloseFile(list);
  CommitReplacement(copy);
}

int CleanRewriteCalls() {
  // With no fault set the FaultyFileSystem only counts; the calls one full rewrite makes bound the
  // loops of the tests below.
  FaultyFileSystem counting;
  RewriteList();
  return counting.Calls();
}

void FreshList() {
  // Every entry here is deleted, a leftover 3RDPARTY.HOL included, before the old list is written
  // again.
  for (const std::string& name : EntriesHere()) DeleteFileW(WideName(name).c_str());
  WriteBytes("3rdparty.dat", OldList);
}

TEST_F(WindowsFilesTest, ARewriteFailingAtAnyCallLeavesTheOldListOrTheNewAndNoTemporaryFile) {
  FreshList();
  const int calls = CleanRewriteCalls();
  ASSERT_GT(calls, 8);
  int failedRuns = 0;
  for (int failing = 1; failing <= calls; ++failing) {
    FreshList();
    const std::string step = "call " + std::to_string(failing) + " failed";
    int error = 0;
    {
      // The scope ends the faulty file system before the list is read, so the checks below go
      // through the real one.
      FaultyFileSystem faulty;
      faulty.FailCall(failing, EIO);
      error = ErrorOf(RewriteList);
    }
    const std::string content = ReadBytes("3rdparty.dat");
    EXPECT_TRUE(content == OldList || content == NewList) << step;
    if (error != 0) {
      ++failedRuns;
      EXPECT_EQ(error, 162) << step;
    } else {
      // A run that reports no error must have finished the change.
      EXPECT_EQ(content, NewList) << step;
    }
    // Neither outcome may leave the temporary copy behind.
    EXPECT_EQ(EntriesHere(), std::vector<std::string>{"3rdparty.dat"}) << step;
  }
  // More than half the failures must be reported, not absorbed: with 20 calls, at least 11 runs
  // must end in 162.
  EXPECT_GT(failedRuns, calls / 2);
}

// Install's addition to the list: the entry's two lines appended in one write.
const std::string Entry = "C:\\DOORS\\GORVO\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
void AppendEntry() {
  TextFile list;
  BindFile(list, "3RDPARTY.DAT");
  OpenForAppending(list);
  WriteText(list, "C:\\DOORS\\GORVO\\GORVO.EXE *");
  WriteLineEnd(list);
  WriteText(list, "`@G`4orvo `@W`4ixtel");
  WriteLineEnd(list);
  CloseFile(list);
}

// The child's half: a process of this program that changes the list and is ended at the call
// its parent chose.
TEST(WindowsStoppedChange, Child) {
  const char* stop = std::getenv("VZ_STOP_AT_CALL");
  const char* change = std::getenv("VZ_CHANGE");
  // The parent sets both variables only for its child, so an ordinary run of the suite skips this
  // test.
  if (stop == nullptr || change == nullptr) GTEST_SKIP() << "run by the tests of stopped changes below";
  FaultyFileSystem stopping;
  // The child has no fixture: it works in the current directory inherited from its parent, the
  // parent's temporary directory, so its list is the parent's.
  stopping.KillAtCall(std::atoi(stop));
  // Any value other than "append" runs the rewrite.
  std::string_view(change) == "append" ? AppendEntry() : RewriteList();
}

// Ends in 9 when stopped, 0 when the change finished.
DWORD RunStoppedChild(const wchar_t* change, int call) {
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_filter=WindowsStoppedChange.Child";
  // Set just before the start so the child, given no environment of its own, inherits them, and
  // cleared right after so later tests do not carry them.
  SetEnvironmentVariableW(L"VZ_CHANGE", change);
  SetEnvironmentVariableW(L"VZ_STOP_AT_CALL", std::to_wstring(call).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // Invalid standard handles give the child no output streams, so its test output does not mix
  // into the parent's.
  startup.hStdOutput = startup.hStdError = startup.hStdInput = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION child{};
  const BOOL started =
      CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableW(L"VZ_STOP_AT_CALL", nullptr);
  SetEnvironmentVariableW(L"VZ_CHANGE", nullptr);
  // 0xFFFFFFFF matches neither 9 nor 0, so a child that never started fails the caller's check.
  if (!started) return 0xFFFFFFFF;
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return code;
}

TEST_F(WindowsFilesTest, ARewriteStoppedAtAnyCallLeavesTheOldListOrTheNewAndTheNextRunFinishesIt) {
  FreshList();
  const int calls = CleanRewriteCalls();
  int oldSeen = 0, newSeen = 0;
  // Stopping at calls + 1 aims at a call the change never makes, so that last child finishes and
  // exits 0.
  for (int stop = 1; stop <= calls + 1; ++stop) {
    FreshList();
    const std::string step = "stopped at call " + std::to_string(stop);
    ASSERT_EQ(RunStoppedChild(L"rewrite", stop), stop <= calls ? 9u : 0u) << step;
    const std::string content = ReadBytes("3rdparty.dat");
    ASSERT_TRUE(content == OldList || content == NewList) << step;
    (content == OldList ? oldSeen : newSeen)++;

    ResetRuntime();
    // Run again in this process over whatever the kill left, the rewrite must still end with the
    // new list as the only entry.
    RewriteList();  // a leftover temporary file does not disturb the next run
    EXPECT_EQ(ReadBytes("3rdparty.dat"), NewList) << step;
    EXPECT_EQ(EntriesHere(), std::vector<std::string>{"3rdparty.dat"}) << step;
  }
  // Both outcomes must occur, so some kills fall before the list is replaced and some after.
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
}

TEST_F(WindowsFilesTest, AnAppendStoppedAtAnyCallLeavesTheOldListOrTheWholeEntryAdded) {
  FreshList();
  int calls = 0;
  {
    FaultyFileSystem counting;
    AppendEntry();
    // The counting run appends for real; each pass below starts from a fresh list.
    calls = counting.Calls();
  }
  ASSERT_EQ(ReadBytes("3rdparty.dat"), OldList + Entry);
  int oldSeen = 0, newSeen = 0;
  for (int stop = 1; stop <= calls + 1; ++stop) {
    FreshList();
    const std::string step = "stopped at call " + std::to_string(stop);
    ASSERT_EQ(RunStoppedChild(L"append", stop), stop <= calls ? 9u : 0u) << step;
    const std::string content = ReadBytes("3rdparty.dat");
    // The entry is never half there: the list holds neither new line or both.
    ASSERT_TRUE(content == OldList || content == OldList + Entry) << step << "\n" << content;
    (content == OldList ? oldSeen : newSeen)++;
    EXPECT_EQ(EntriesHere(), std::vector<std::string>{"3rdparty.dat"}) << step;
  }
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
}

}  // namespace
}  // namespace vz
