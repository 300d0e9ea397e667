// The Windows file layer reports what the POSIX one reports, so that the same rules hold: a
// symbolic link or junction is a link with its own owner, and a file tells how many names it
// has and, when more than one, whose it is. Another user's link or many-named file is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include "sys/file_system.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "tests/support/text_file_steps.h"
#include "tests/windows/windows_support.h"

namespace vz {
namespace {
using namespace vz::test;

// The directory member is built before SetUp and removed after TearDown, so each test works in a
// fresh current directory.
class WindowsLinksTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuntime(); }
  void TearDown() override { ResetRuntime(); }
  WindowsTempDirectory directory;
};

// A substring search finds a refusal note among any other notes.
bool NotesSay(const std::string& text) { return UserNotesText().find(text) != std::string::npos; }

// Gives a file to another owner (the anonymous logon); false where the system does not let it.
bool GiveToAnotherUser(const std::wstring& path) {
  PSID anonymous = nullptr;
  // The SID made from the string is released with LocalFree once the owner has been set.
  if (!ConvertStringSidToSidW(L"S-1-5-7", &anonymous)) return false;
  const DWORD result = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION, anonymous, nullptr, nullptr, nullptr);
  LocalFree(anonymous);
  struct stat status{};
  // Setting the owner is not enough: the file layer must also report an owner other than the
  // running user, otherwise the caller skips, since a refusal check would prove nothing.
  return result == ERROR_SUCCESS && TheFileSystem().LinkStatus(NarrowName(path), status) == 0 &&
         status.st_uid != TheFileSystem().RunningUser();
}

TEST_F(WindowsLinksTest, AFileTellsItsNamesAndTheRunningUsersOwnFileWithTwoIsWritten) {
  WriteBytes("own.txt", "a.exe\r\nA\r\n");
  // CreateHardLinkW takes the new name first, so 3RDPARTY.DAT becomes a second name of own.txt.
  ASSERT_TRUE(CreateHardLinkW(L"3RDPARTY.DAT", L"own.txt", nullptr));
  FileSystem& fs = TheFileSystem();
  struct stat status{};
  ASSERT_EQ(fs.LinkStatus("3RDPARTY.DAT", status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_nlink, 2);
  EXPECT_EQ(status.st_uid, fs.RunningUser());
  ASSERT_EQ(fs.LinkStatus("3RDPARTY.DAT", status), 0);
  WriteBytes("single.txt", "x");
  ASSERT_EQ(fs.LinkStatus("single.txt", status), 0);
  EXPECT_EQ(status.st_nlink, 1);

  TextFile list;
  BindFile(list, "3RDPARTY.DAT");
  OpenForAppending(list);
  WriteText(list, "b.exe");
  WriteLineEnd(list);
  CloseFile(list);
  // The running user's own two-named file is written through, so the append shows under the first
  // name.
  EXPECT_EQ(ReadBytes("own.txt"), "a.exe\r\nA\r\nb.exe\r\n");
}

TEST_F(WindowsLinksTest, AnotherUsersFileWithTwoNamesIsRefusedForWritingOnly) {
  WriteBytes("victim.txt", "someone else's\r\n");
  ASSERT_TRUE(CreateHardLinkW(L"LOGNOW.TXT", L"victim.txt", nullptr));
  if (!GiveToAnotherUser(L"victim.txt")) GTEST_SKIP() << "no other owner can be given here";
  TextFile news;
  BindFile(news, "LOGNOW.TXT");
  // Appending, truncating and replacing the two-named file each end in 5, and the note says why.
  TryOpenForAppending(news);
  EXPECT_EQ(TakeIoResult(), 5);
  TryCreateForWriting(news);
  EXPECT_EQ(TakeIoResult(), 5);
  TextFile copy;
  CreateReplacement(copy, "LOGNOW.TXT", "GORVO.BAK");
  EXPECT_EQ(TakeIoResult(), 5);
  EXPECT_TRUE(NotesSay("LOGNOW.TXT has more than one name (a hard link) and belongs to another user: refused"))
      << UserNotesText();
  EXPECT_EQ(ReadBytes("victim.txt"), "someone else's\r\n");
  // The refused replacement left no GORVO.BAK; the sorted listing puts the uppercase name first.
  EXPECT_EQ(EntriesHere(), (std::vector<std::string>{"LOGNOW.TXT", "victim.txt"}));
  TryOpenForReading(news);  // reading it harms no one
  EXPECT_EQ(TakeIoResult(), 0);
  CloseFile(news);
}

TEST_F(WindowsLinksTest, ASymbolicLinkIsALinkWithItsOwnOwnerAndLeadsToItsTarget) {
  WriteBytes("target.txt", "a.exe\r\nA\r\n");
  // The test skips where a file symbolic link cannot be made, or where the entry made lacks the
  // reparse-point attribute.
  if (!CreateSymbolicLinkW(L"3RDPARTY.DAT", L"target.txt", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      GetFileAttributesW(L"3RDPARTY.DAT") == INVALID_FILE_ATTRIBUTES ||
      (GetFileAttributesW(L"3RDPARTY.DAT") & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "no symbolic link to a file can be made here (Wine follows its links unseen)";
  FileSystem& fs = TheFileSystem();
  struct stat status{};
  ASSERT_EQ(fs.LinkStatus("3RDPARTY.DAT", status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(status.st_uid, fs.RunningUser());
  std::string target;
  ASSERT_EQ(fs.ReadLink("3RDPARTY.DAT", target), 0);
  // ReadLink gives the target as stored, here relative.
  EXPECT_EQ(target, "target.txt");
  // The running user's link is followed; the link stays.
  TextFile list;
  // Bound in lowercase, the name still reaches the link, and the append lands in target.txt.
  BindFile(list, "3rdparty.dat");
  OpenForAppending(list);
  WriteText(list, "b.exe");
  WriteLineEnd(list);
  CloseFile(list);
  EXPECT_EQ(ReadBytes("target.txt"), "a.exe\r\nA\r\nb.exe\r\n");
  // Another user's is refused.
  if (!GiveToAnotherUser(L"3RDPARTY.DAT")) GTEST_SKIP() << "no other owner can be given here";
  TryOpenForReading(list);
  // Unlike another user's hard-linked file, another user's symbolic link is refused even for
  // reading.
  EXPECT_EQ(TakeIoResult(), 5);
  EXPECT_TRUE(NotesSay("3RDPARTY.DAT is a symbolic link owned by another user: refused")) << UserNotesText();
}

TEST_F(WindowsLinksTest, AJunctionIsALinkThatLeadsToItsDirectory) {
  CreateDirectoryW(L"target", nullptr);
  CreateDirectoryW(L"junction", nullptr);
  // directory.Path() ends in a backslash, so full is the absolute target without a trailing one.
  const std::wstring full = WideName(directory.Path()) + L"target";
  const std::wstring substitute = L"\\??\\" + full;
  // The mount point's data: tag, length, the two names' places, then both names.
  std::vector<BYTE> data(8 + 8 + (substitute.size() + 1 + full.size() + 1) * sizeof(wchar_t));
  const auto put16 = [&](size_t at, size_t value) { *reinterpret_cast<WORD*>(data.data() + at) = static_cast<WORD>(value); };
  *reinterpret_cast<DWORD*>(data.data()) = IO_REPARSE_TAG_MOUNT_POINT;
  // The data length leaves out the 8-byte header of tag, length and reserved word, which stays
  // zero from the vector: 72 - 8 = 64.
  put16(4, data.size() - 8);
  put16(8, 0);
  // Lengths are in bytes without the null, and the print name starts after the substitute and its
  // null: 30 and 22 bytes, print offset 32, in the example.
  put16(10, substitute.size() * sizeof(wchar_t));
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));
  put16(14, full.size() * sizeof(wchar_t));
  std::memcpy(data.data() + 16, substitute.data(), substitute.size() * sizeof(wchar_t));
  std::memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), full.data(), full.size() * sizeof(wchar_t));
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory, and FILE_FLAG_OPEN_REPARSE_POINT
  // opens the junction itself rather than where it leads.
  HANDLE junction = CreateFileW(L"junction", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  DWORD returned = 0;
  const bool made = junction != INVALID_HANDLE_VALUE &&
                    DeviceIoControl(junction, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                    nullptr, 0, &returned, nullptr);
  if (junction != INVALID_HANDLE_VALUE) CloseHandle(junction);
  if (!made) GTEST_SKIP() << "no junction can be made here (Wine 8 has no FSCTL_SET_REPARSE_POINT)";
  FileSystem& fs = TheFileSystem();
  struct stat status{};
  ASSERT_EQ(fs.LinkStatus("junction", status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  std::string target;
  ASSERT_EQ(fs.ReadLink("junction", target), 0);
  // The target read back is the plain full path, without the prefix the substitute name carries.
  EXPECT_EQ(target, NarrowName(full));
}

}  // namespace
}  // namespace vz
