// What the Windows tests share: a temporary directory that is the current one while it lives,
// files as bytes, and a file system over the Windows one that fails or stops at a chosen call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sys/windows/windows_file_system.h"

namespace vz::test {

class WindowsTempDirectory {
 public:
  WindowsTempDirectory();
  ~WindowsTempDirectory();
  WindowsTempDirectory(const WindowsTempDirectory&) = delete;
  WindowsTempDirectory& operator=(const WindowsTempDirectory&) = delete;
  const std::string& Path() const { return path_; }  // ends in "\"

 private:
  std::string path_;
  std::string previous_;
};

std::string ReadBytes(const std::string& path);   // empty when missing
void WriteBytes(const std::string& path, std::string_view bytes);
std::vector<std::string> EntriesHere();           // the current directory's names, sorted

// Counts its calls from 1; the chosen one fails with an errno, or ends the process there as a
// power cut would (TerminateProcess: nothing more reaches the disk through the program).
class StoppingFileSystem : public FileSystem {
 public:
  StoppingFileSystem();
  ~StoppingFileSystem() override;
  void FailCall(int call, int err) { failCall_ = call, failErrno_ = err; }
  void StopAtCall(int call) { stopCall_ = call; }
  int Calls() const { return calls_; }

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
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int RealPath(const std::string& path, std::string& resolved) override;
  int TryLock(int handle) override;
  uid_t RunningUser() override;

 private:
  bool Fails();
  WindowsFileSystem real_;
  int calls_ = 0;
  int failCall_ = 0, failErrno_ = 0;
  int stopCall_ = 0;
};

}  // namespace vz::test
