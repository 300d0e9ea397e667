#include "sys/windows/windows_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <utility>
#include <vector>
#include <io.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include "sys/drive_map.h"
#include "sys/file_names.h"

namespace vz {

namespace {

int FailWith(DWORD error) {
  errno = ErrnoFromWindowsError(error);
  return -1;
}

HANDLE Native(int handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

// The attributes of a regular file or directory as POSIX mode bits: a read-only file has no
// write bits.
mode_t ModeOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return S_IFDIR | 0755;
  return static_cast<mode_t>(S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0644));
}

time_t UnixTime(const FILETIME& time) {
  const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<time_t>((ticks - 116444736000000000ULL) / 10000000ULL);
}

void FillStatus(struct stat& status, DWORD attributes, ULONGLONG size, const FILETIME& written) {
  status = {};
  status.st_mode = ModeOf(attributes);
  status.st_nlink = 1;
  status.st_size = static_cast<off_t>(size);
  status.st_mtime = UnixTime(written);
}

int PathStatus(const std::string& path, struct stat& status) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WideName(path).c_str(), GetFileExInfoStandard, &data)) return FailWith(GetLastError());
  FillStatus(status, data.dwFileAttributes, (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
             data.ftLastWriteTime);
  return 0;
}

// Owners as the rest of the program compares them (st_uid, a short here): the user the program
// runs as, the system's own accounts (SYSTEM, Administrators, TrustedInstaller: as root on
// POSIX), or anyone else, unknown owners included.
using Owner = decltype(std::declval<struct stat>().st_uid);
constexpr Owner SystemOwner = 0;
constexpr Owner RunningOwner = 1;
constexpr Owner OtherOwner = 2;

// The SIDs that stand for the running user: the token's user, and the owner it gives new files
// (Administrators, when elevated).
const std::vector<std::vector<BYTE>>& RunningUserSids() {
  static const std::vector<std::vector<BYTE>> sids = [] {
    std::vector<std::vector<BYTE>> found;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return found;
    for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
      DWORD size = 0;
      GetTokenInformation(token, kind, nullptr, 0, &size);
      std::vector<BYTE> buffer(size);
      if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) continue;
      PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                   : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
      const BYTE* bytes = static_cast<const BYTE*>(sid);
      found.emplace_back(bytes, bytes + GetLengthSid(sid));
    }
    CloseHandle(token);
    return found;
  }();
  return sids;
}

Owner OwnerClass(PSID owner) {
  if (owner == nullptr || !IsValidSid(owner)) return OtherOwner;
  for (const std::vector<BYTE>& sid : RunningUserSids())
    if (EqualSid(owner, const_cast<BYTE*>(sid.data()))) return RunningOwner;
  if (IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
    return SystemOwner;
  LPWSTR text = nullptr;
  bool installer = false;
  if (ConvertSidToStringSidW(owner, &text)) {
    installer = std::wstring_view(text) == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    LocalFree(text);
  }
  return installer ? SystemOwner : OtherOwner;
}

// The owner of the file a handle has open (the handle needs READ_CONTROL).
Owner OwnerOf(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return OtherOwner;
  const Owner found = OwnerClass(owner);
  LocalFree(descriptor);
  return found;
}

// The names and owner of an open file. The owner is looked up only where a rule asks for it:
// a file with more than one name (a hard link); a file with one name counts as the running
// user's.
void AddLinksAndOwner(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info, struct stat& status) {
  status.st_nlink = static_cast<decltype(status.st_nlink)>(std::max<DWORD>(info.nNumberOfLinks, 1));
  status.st_uid = status.st_nlink > 1 ? OwnerOf(file) : RunningOwner;
}

// A handle on the entry itself, a reparse point not followed; INVALID_HANDLE_VALUE on failure.
HANDLE OpenEntry(const std::string& path, bool followLinks) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return CreateFileW(WideName(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);
}

// A file's identity: its volume's serial number and its index on the volume.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of what a name leads to (`followLinks`), or of the name itself.
int EntryIdentity(const std::string& path, bool followLinks, FileIdentity& identity) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE entry = CreateFileW(WideName(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return FailWith(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(entry, &info) != 0;
  const DWORD error = GetLastError();
  CloseHandle(entry);
  if (!known) return FailWith(error);
  identity = IdentityOf(info);
  return 0;
}

// The directories open through the program, by descriptor, each with the lock it holds (nullptr
// while it holds none): a directory handle is opened only to be told apart and locked.
std::map<int, HANDLE>& OpenDirectories() {
  static std::map<int, HANDLE> open;
  return open;
}

int OpenDirectory(const std::string& path) {
  HANDLE directory = CreateFileW(WideName(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return FailWith(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(directory, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(directory);
    errno = ENOTDIR;
    return -1;
  }
  const int handle = _open_osfhandle(reinterpret_cast<intptr_t>(directory), _O_RDONLY | _O_BINARY);
  if (handle < 0) {
    CloseHandle(directory);
    errno = EMFILE;
    return -1;
  }
  OpenDirectories()[handle] = nullptr;
  return handle;
}

// A directory cannot hold a byte-range lock, and a lock file of its own would be a new file in
// LORD's directory: the lock of a directory is a named mutex of the whole machine, named by the
// directory's identity, so it leaves nothing on disk. Anyone may wait for it and release it, so
// that another user's run takes turns too; it is let go with its last handle, or when its holder
// ends (abandoned), and held by a thread, as the one thread of the program.
int LockDirectory(HANDLE directory, HANDLE& held) {
  if (held != nullptr) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(directory, &info)) return FailWith(GetLastError());
  const FileIdentity identity = IdentityOf(info);
  char name[80];
  std::snprintf(name, sizeof name, "Global\\vazazizi-directory-%08llx-%016llx",
                static_cast<unsigned long long>(identity.Volume), static_cast<unsigned long long>(identity.Index));
  static SECURITY_ATTRIBUTES everyone = [] {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;  // kept for the life of the process
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)", SDDL_REVISION_1, &descriptor,
                                                             nullptr))
      attributes.lpSecurityDescriptor = descriptor;
    return attributes;
  }();
  HANDLE mutex = CreateMutexExW(&everyone, WideName(name).c_str(), 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
  if (mutex == nullptr) {
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED) return FailWith(error);
    errno = EWOULDBLOCK;  // another's that this user may not take while it exists: its turn
    return -1;
  }
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    held = mutex;
    return 0;
  }
  CloseHandle(mutex);
  errno = EWOULDBLOCK;
  return -1;
}

// A reparse point that stands for another name: a symbolic link or a junction (a name
// surrogate), or one whose kind the system does not tell (tag 0, as Wine gives for its links).
// Other kinds (files kept in the cloud, deduplicated files) are files as any other.
bool IsLinkReparsePoint(const std::string& path) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideName(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  const DWORD tag = found.dwReserved0;
  return tag == 0 || IsReparseTagNameSurrogate(tag);
}

// The data of a symbolic link or junction, as FSCTL_GET_REPARSE_POINT gives it.
struct ReparseData {
  DWORD Tag;
  WORD DataLength;
  WORD Reserved;
  WORD SubstituteOffset, SubstituteLength, PrintOffset, PrintLength;
};
constexpr ULONG SymbolicLinkIsRelative = 1;

// "\??\C:\x" and "\??\UNC\server\share" as Win32 names.
std::wstring Win32Name(std::wstring name) {
  if (name.starts_with(L"\\??\\UNC\\")) return L"\\\\" + name.substr(8);
  if (name.starts_with(L"\\??\\") || name.starts_with(L"\\\\?\\")) return name.substr(4);
  return name;
}

// Every component of a path (after a drive) is a DOS name.
bool AllDosNames(std::string_view path) {
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != "." && component != ".." && !IsDosName(component)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

int ErrnoFromWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_PATH_NOT_FOUND: case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY: case ERROR_DELETE_PENDING: case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

std::wstring WideName(std::string_view name) {
  if (name.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  return wide;
}

std::string NarrowName(std::wstring_view name) {
  if (name.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

int WindowsFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  if ((flags & O_DIRECTORY) != 0) return OpenDirectory(path);
  DWORD access = GENERIC_READ;
  if ((flags & O_ACCMODE) == O_WRONLY) access = GENERIC_WRITE;
  if ((flags & O_ACCMODE) == O_RDWR) access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
    disposition = CREATE_NEW;
  } else if ((flags & O_CREAT) != 0) {
    disposition = (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  } else if ((flags & O_TRUNC) != 0) {
    disposition = TRUNCATE_EXISTING;
  }
  // Others may read, write, rename and erase meanwhile, as on POSIX.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DWORD attributes = (mode & 0200) == 0 && disposition != OPEN_EXISTING ? FILE_ATTRIBUTE_READONLY
                                                                              : FILE_ATTRIBUTE_NORMAL;
  HANDLE file = CreateFileW(WideName(path).c_str(), access, share, nullptr, disposition, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A directory under the name answers "access denied", as DOS does.
    return FailWith(error);
  }
  int openFlags = _O_BINARY;
  if ((flags & O_ACCMODE) == O_RDONLY) openFlags |= _O_RDONLY;
  const int handle = _open_osfhandle(reinterpret_cast<intptr_t>(file), openFlags);
  if (handle < 0) {
    CloseHandle(file);
    errno = EMFILE;
    return -1;
  }
  if ((flags & O_APPEND) != 0) appending_.insert(handle);
  return handle;
}

ssize_t WindowsFileSystem::Read(int handle, void* data, size_t size) {
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  if (!ReadFile(Native(handle), data, asked, &got, nullptr)) return FailWith(GetLastError());
  return static_cast<ssize_t>(got);
}

ssize_t WindowsFileSystem::ReadAt(int handle, void* data, size_t size, off_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  if (!ReadFile(Native(handle), data, asked, &got, &at)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    return FailWith(error);
  }
  return static_cast<ssize_t>(got);
}

ssize_t WindowsFileSystem::Write(int handle, const void* data, size_t size) {
  HANDLE file = Native(handle);
  // An appending handle writes at the end, wherever a read left the file position.
  if (appending_.contains(handle) && !SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END))
    return FailWith(GetLastError());
  DWORD wrote = 0;
  const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  if (!WriteFile(file, data, asked, &wrote, nullptr)) return FailWith(GetLastError());
  return static_cast<ssize_t>(wrote);
}

int WindowsFileSystem::Close(int handle) {
  appending_.erase(handle);
  if (auto directory = OpenDirectories().find(handle); directory != OpenDirectories().end()) {
    if (HANDLE lock = directory->second; lock != nullptr) {
      ReleaseMutex(lock);
      CloseHandle(lock);
    }
    OpenDirectories().erase(directory);
  }
  return _close(handle) == 0 ? 0 : -1;
}

// A directory has nothing to flush through its handle: MoveFileEx wrote the rename through.
int WindowsFileSystem::Sync(int handle) {
  if (OpenDirectories().contains(handle)) return 0;
  return FlushFileBuffers(Native(handle)) ? 0 : FailWith(GetLastError());
}

int WindowsFileSystem::Truncate(int handle, off_t length) {
  HANDLE file = Native(handle);
  LARGE_INTEGER position{};
  LARGE_INTEGER end{};
  end.QuadPart = length;
  // SetEndOfFile cuts at the file position, which is put back afterwards.
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT) ||
      !SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
    return FailWith(GetLastError());
  SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  return 0;
}

int WindowsFileSystem::HandleStatus(int handle, struct stat& status) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(Native(handle), &info)) return FailWith(GetLastError());
  FillStatus(status, info.dwFileAttributes, (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
             info.ftLastWriteTime);
  AddLinksAndOwner(Native(handle), info, status);
  return 0;
}

// Windows keeps only the read-only attribute of the permission bits; it is set by name when
// the file is closed and renamed, so the handle has nothing to change.
int WindowsFileSystem::ChangeMode(int, mode_t) { return 0; }

// Owners are the file system's own business on Windows: a new file gets its directory's.
int WindowsFileSystem::ChangeOwner(int, uid_t, gid_t) { return 0; }

int WindowsFileSystem::Status(const std::string& path, struct stat& status) { return PathStatus(path, status); }

// A symbolic link or junction is reported as a link, with its own owner; a file, with the
// number of its names (and its owner when it has more than one), as POSIX lstat gives them.
int WindowsFileSystem::LinkStatus(const std::string& path, struct stat& status) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WideName(path).c_str(), GetFileExInfoStandard, &data)) return FailWith(GetLastError());
  const DWORD attributes = data.dwFileAttributes;
  FillStatus(status, attributes, (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
             data.ftLastWriteTime);
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkReparsePoint(path);
  if (!link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  HANDLE entry = OpenEntry(path, /*followLinks=*/false);
  if (entry == INVALID_HANDLE_VALUE) {
    // Nothing more to learn: a link is then nobody's to trust, a file counts as having one name.
    if (link) {
      status.st_mode = S_IFLNK | 0777;
      status.st_uid = OtherOwner;
    }
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (link) {
    status.st_mode = S_IFLNK | 0777;
    status.st_uid = OwnerOf(entry);
  } else if (GetFileInformationByHandle(entry, &info)) {
    AddLinksAndOwner(entry, info, status);
  }
  CloseHandle(entry);
  return 0;
}

int WindowsFileSystem::HandleIdentity(int handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(Native(handle), &info)) return FailWith(GetLastError());
  identity = IdentityOf(info);
  return 0;
}

int WindowsFileSystem::Identity(const std::string& path, FileIdentity& identity) {
  return EntryIdentity(path, /*followLinks=*/true, identity);
}

int WindowsFileSystem::LinkIdentity(const std::string& path, FileIdentity& identity) {
  return EntryIdentity(path, /*followLinks=*/false, identity);
}

// The new name replaces the old in one step, and is on disk when the call returns.
int WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!MoveFileExW(WideName(from).c_str(), WideName(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return FailWith(GetLastError());
  return 0;
}

int WindowsFileSystem::Unlink(const std::string& path) {
  return DeleteFileW(WideName(path).c_str()) ? 0 : FailWith(GetLastError());
}

int WindowsFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::string pattern = path;
  if (!pattern.empty() && !IsPathSeparator(pattern.back())) pattern += PathSeparator;
  pattern += '*';
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideName(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : FailWith(error);
  }
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(NarrowName(name));
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : FailWith(error);
}

// Where a symbolic link or junction leads: its target as stored (a relative one as it is). A
// reparse point whose data the system does not give (Wine's links) leads where the system takes
// it: the final name of what it opens through it.
int WindowsFileSystem::ReadLink(const std::string& path, std::string& target) {
  HANDLE entry = OpenEntry(path, /*followLinks=*/false);
  if (entry == INVALID_HANDLE_VALUE) return FailWith(GetLastError());
  std::vector<BYTE> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const bool read = DeviceIoControl(entry, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), &got, nullptr) != 0;
  CloseHandle(entry);
  if (read && got >= sizeof(ReparseData)) {
    ReparseData data{};
    std::memcpy(&data, buffer.data(), sizeof data);
    size_t names = sizeof data;  // a junction's names follow its four numbers
    ULONG flags = 0;
    if (data.Tag == IO_REPARSE_TAG_SYMLINK) {
      std::memcpy(&flags, buffer.data() + names, sizeof flags);
      names += sizeof flags;
    } else if (data.Tag != IO_REPARSE_TAG_MOUNT_POINT) {
      errno = EINVAL;
      return -1;
    }
    const auto name = [&](WORD offset, WORD length) {
      if (names + offset + length > got) return std::wstring();
      std::wstring text(length / sizeof(wchar_t), L'\0');
      std::memcpy(text.data(), buffer.data() + names + offset, length);
      return text;
    };
    std::wstring wide = name(data.PrintOffset, data.PrintLength);
    if (wide.empty()) wide = Win32Name(name(data.SubstituteOffset, data.SubstituteLength));
    if (wide.empty()) {
      errno = EINVAL;
      return -1;
    }
    // "\x" starts at the top of the link's own drive.
    if ((flags & SymbolicLinkIsRelative) != 0 && IsPathSeparator(static_cast<char>(wide.front())) &&
        path.size() >= 2 && path[1] == ':')
      wide = WideName(path.substr(0, 2)) + wide;
    target = NarrowName(wide);
    return 0;
  }
  HANDLE followed = OpenEntry(path, /*followLinks=*/true);
  if (followed == INVALID_HANDLE_VALUE) return FailWith(GetLastError());
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(followed, final.data(), static_cast<DWORD>(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(followed, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  const DWORD error = GetLastError();
  CloseHandle(followed);
  if (length == 0 || length >= final.size()) return FailWith(error);
  final.resize(length);
  target = NarrowName(Win32Name(final));
  return 0;
}

int WindowsFileSystem::RealPath(const std::string& path, std::string& resolved) {
  const std::wstring wide = WideName(path);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return FailWith(GetLastError());
  std::wstring full(length, L'\0');
  const DWORD used = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (used == 0 || used >= length) return FailWith(GetLastError());
  full.resize(used);
  if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) return FailWith(GetLastError());
  resolved = NarrowName(full);
  return 0;
}

// A byte-range lock over the whole file; a directory's, see LockDirectory.
int WindowsFileSystem::TryLock(int handle) {
  const intptr_t os = _get_osfhandle(handle);
  if (os == -1) {
    errno = EBADF;
    return -1;
  }
  if (auto directory = OpenDirectories().find(handle); directory != OpenDirectories().end())
    return LockDirectory(reinterpret_cast<HANDLE>(os), directory->second);
  OVERLAPPED whole{};
  if (LockFileEx(reinterpret_cast<HANDLE>(os), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                 MAXDWORD, &whole))
    return 0;
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return FailWith(error);
}

// Windows does not tell who holds a lock.
bool LockHolderOf(const FileIdentity&, int&, std::string&) { return false; }

uid_t WindowsFileSystem::RunningUser() { return RunningOwner; }

void KeepOutputBytes() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool RunningProgramPath(std::string& path) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return false;
    if (length < name.size()) {
      name.resize(length);
      path = NarrowName(name);
      return true;
    }
    name.resize(name.size() * 2);
  }
}

bool DosFormOfDirectory(std::string_view directory, std::string& dosForm) {
  if (AllDosNames(directory)) {
    dosForm = directory;  // as typed
    return true;
  }
  const std::wstring wide = WideName(directory);
  const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (length == 0) return false;
  std::wstring shortName(length, L'\0');
  const DWORD used = GetShortPathNameW(wide.c_str(), shortName.data(), length);
  if (used == 0 || used >= length) return false;
  shortName.resize(used);
  std::string result = NarrowName(shortName);
  // A volume without short names gives the long ones back: no form a DOS program can use.
  if (!AllDosNames(result)) return false;
  dosForm = std::move(result);
  return true;
}

namespace {
// Never destroyed: files held in globals are closed by their destructors at exit.
FileSystem& Windows() {
  static WindowsFileSystem* const windows = new WindowsFileSystem;
  return *windows;
}
FileSystem* currentFileSystem = nullptr;
}  // namespace

FileSystem& TheFileSystem() { return currentFileSystem != nullptr ? *currentFileSystem : Windows(); }
void SetFileSystem(FileSystem* fileSystem) { currentFileSystem = fileSystem; }

}  // namespace vz
