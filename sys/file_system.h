// The system calls behind text files, names, replacement and probes.
//
// Every call the program makes on files goes through one FileSystem, so that a test can make any
// single call fail or stop the process there. Each member is one system call (ListDirectory is
// one directory scan) and answers as the call does: -1 with errno set on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "sys/platform.h"

namespace vz {

// What tells one file from another: two handles or names lead to the same file exactly when their
// identities are equal. POSIX: the device and the inode number; Windows: the volume's serial
// number and the file index.
struct FileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FileIdentity&) const = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int handle, void* data, size_t size) = 0;
  virtual ssize_t ReadAt(int handle, void* data, size_t size, off_t offset) = 0;  // pread
  virtual ssize_t Write(int handle, const void* data, size_t size) = 0;
  virtual int Close(int handle) = 0;
  virtual int Sync(int handle) = 0;                                  // fsync
  virtual int Truncate(int handle, off_t length) = 0;                // ftruncate
  virtual int HandleStatus(int handle, struct stat& status) = 0;     // fstat
  virtual int ChangeMode(int handle, mode_t mode) = 0;               // fchmod
  virtual int ChangeOwner(int handle, uid_t owner, gid_t group) = 0;  // fchown

  virtual int Status(const std::string& path, struct stat& status) = 0;      // stat
  virtual int LinkStatus(const std::string& path, struct stat& status) = 0;  // lstat
  // The identity of an open file, of what a name leads to, and of a name itself (a link's own).
  // Every check that a handle or name still leads to the file seen before compares these.
  virtual int HandleIdentity(int handle, FileIdentity& identity) = 0;            // fstat
  virtual int Identity(const std::string& path, FileIdentity& identity) = 0;      // stat
  virtual int LinkIdentity(const std::string& path, FileIdentity& identity) = 0;  // lstat
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // The entry names of a directory, "." and ".." left out, in no particular order.
  virtual int ListDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  virtual int RealPath(const std::string& path, std::string& resolved) = 0;

  // An exclusive advisory lock on an open file or directory, taken without waiting (-1 with
  // EWOULDBLOCK while another open file holds it); it goes with the handle's last close.
  // POSIX: flock(LOCK_EX | LOCK_NB). Windows: LockFileEx over the whole file; a directory's is a
  // named mutex of the machine, named by the directory's identity.
  virtual int TryLock(int handle) = 0;
  // The user the program's file work runs as: symbolic links are followed only when this user
  // or root owns them, and a file with more than one name is written only when this user owns
  // it. POSIX: FileAccessUser() (sys/file_rights.h).
  virtual uid_t RunningUser() = 0;
};

// The process holding the advisory lock on the file or directory of `identity`, and its
// program's name, as far as the system tells (Linux: /proc/locks); false when it cannot.
bool LockHolderOf(const FileIdentity& identity, int& pid, std::string& program);

// The file system the program uses: the POSIX one unless a test has set another.
FileSystem& TheFileSystem();
void SetFileSystem(FileSystem* fileSystem);  // nullptr: back to the POSIX one

}  // namespace vz
