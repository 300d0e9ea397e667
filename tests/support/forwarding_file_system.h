// A file system that hands every call to the system's own (POSIX or Windows) and is the
// program's file system while it lives: the base of the tests' file systems, which change only
// the calls they care about. Each call first asks `Fails` with its kind ("Open", "Write", ...)
// and the names it concerns; a call said to fail answers -1 with the errno `Fails` set.
#pragma once

#include <string>
#include <vector>

#include "sys/file_system.h"
#ifdef _WIN32
#include "sys/windows/windows_file_system.h"
#else
#include "sys/posix/posix_file_system.h"
#endif

namespace vz::test {

#ifdef _WIN32
using SystemFileSystem = WindowsFileSystem;
#else
using SystemFileSystem = PosixFileSystem;
#endif

class ForwardingFileSystem : public FileSystem {
 public:
  ForwardingFileSystem();
  ~ForwardingFileSystem() override;
  ForwardingFileSystem(const ForwardingFileSystem&) = delete;
  ForwardingFileSystem& operator=(const ForwardingFileSystem&) = delete;

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int handle, void* data, size_t size) override;
  ssize_t ReadAt(int handle, void* data, size_t size, off_t offset) override;
  ssize_t Write(int handle, const void* data, size_t size) override;
  // A failed close still releases the handle, as on Linux.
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
  // Asks nothing of the system: never counted, never failed.
  uid_t RunningUser() override;

 protected:
  // Called before each call is forwarded; true when it is to fail (errno is then set).
  virtual bool Fails(const char* kind, const std::string& detail) = 0;
  // The system's own file system, which the calls are forwarded to.
  FileSystem& System() { return system_; }

 private:
  SystemFileSystem system_;
};

}  // namespace vz::test
