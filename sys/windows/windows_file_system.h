// The file system calls of Windows, behind the same POSIX-flavoured interface: handles are C
// run-time descriptors over Win32 handles, Windows errors come back as the errno values the
// rest of the program maps to DOS error numbers, and names are UTF-8, as on Linux.
#pragma once

#include <set>
#include <string_view>

#include "sys/file_system.h"

namespace vz {

class WindowsFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int handle, void* data, size_t size) override;
  ssize_t ReadAt(int handle, void* data, size_t size, off_t offset) override;
  ssize_t Write(int handle, const void* data, size_t size) override;
  int Close(int handle) override;
  int Sync(int handle) override;
  int Truncate(int handle, off_t length) override;
  int HandleStatus(int handle, struct stat& status) override;
  int ChangeMode(int handle, mode_t mode) override;
  int ChangeOwner(int handle, uid_t owner, gid_t group) override;
  int Status(const std::string& path, struct stat& status) override;
  int LinkStatus(const std::string& path, struct stat& status) override;
  int HandleIdentity(int handle, FileIdentity& identity) override;
  int Identity(const std::string& path, FileIdentity& identity) override;
  int LinkIdentity(const std::string& path, FileIdentity& identity) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int RealPath(const std::string& path, std::string& resolved) override;
  int TryLock(int handle) override;
  uid_t RunningUser() override;

 private:
  std::set<int> appending_;  // handles opened with O_APPEND
};

// The errno value the program uses for a Windows error code (GetLastError).
int ErrnoFromWindowsError(unsigned long error);

// Names as the program hands them to the system (UTF-8, see HostName) and as Windows takes them
// (UTF-16).
std::wstring WideName(std::string_view name);
std::string NarrowName(std::wstring_view name);

}  // namespace vz
