#include "sys/windows_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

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
  if ((flags & O_DIRECTORY) != 0) {
    errno = EACCES;  // a directory cannot be flushed through a handle here
    return -1;
  }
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
  return _close(handle) == 0 ? 0 : -1;
}

int WindowsFileSystem::Sync(int handle) {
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
  return 0;
}

// Windows keeps only the read-only attribute of the permission bits; it is set by name when
// the file is closed and renamed, so the handle has nothing to change.
int WindowsFileSystem::ChangeMode(int, mode_t) { return 0; }

// Owners are the file system's own business on Windows: a new file gets its directory's.
int WindowsFileSystem::ChangeOwner(int, uid_t, gid_t) { return 0; }

int WindowsFileSystem::Status(const std::string& path, struct stat& status) { return PathStatus(path, status); }

int WindowsFileSystem::LinkStatus(const std::string& path, struct stat& status) { return PathStatus(path, status); }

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

// The program never sees a symbolic link on Windows: links are followed by every call.
int WindowsFileSystem::ReadLink(const std::string&, std::string&) {
  errno = EINVAL;
  return -1;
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

// A byte-range lock over the whole file. A directory cannot be opened here, so the lock that
// rewrites take on their directory is skipped on Windows (the open says EACCES).
int WindowsFileSystem::TryLock(int handle) {
  const intptr_t os = _get_osfhandle(handle);
  if (os == -1) {
    errno = EBADF;
    return -1;
  }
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

// Windows does not tell who holds a lock (and the directory lock is skipped there anyway).
bool LockHolderOf(dev_t, ino_t, int&, std::string&) { return false; }

// Windows reports no symbolic links to the program, so whose they are never matters.
uid_t WindowsFileSystem::RunningUser() { return 0; }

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
