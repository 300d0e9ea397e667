// The file system calls of a POSIX system, one call each (interrupted calls are repeated).
#pragma once

#include "sys/file_system.h"

namespace vz {

class PosixFileSystem : public FileSystem {
 public:
  // Adds O_CLOEXEC; when an open that writes, creates or truncates is refused with EACCES or EPERM
  // and the path or its directory sits on a read-only mount, errno becomes EROFS.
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
  // The identity is the (st_dev, st_ino) pair; on failure the output is left as it was.
  int HandleIdentity(int handle, FileIdentity& identity) override;
  int Identity(const std::string& path, FileIdentity& identity) override;
  int LinkIdentity(const std::string& path, FileIdentity& identity) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  // Clears names first and leaves out "." and ".."; returns -1 when opening or reading the
  // directory fails.
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int RealPath(const std::string& path, std::string& resolved) override;
  // An exclusive flock that does not wait: -1 when another handle holds the lock.
  int TryLock(int handle) override;
  uid_t RunningUser() override;
};

}  // namespace vz
