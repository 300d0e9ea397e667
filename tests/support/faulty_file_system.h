// A file system that passes every call to the real one but can make the Nth call fail with a
// chosen errno, make every call of one kind fail, or stop the process (SIGKILL) at the Nth call.
// It is the program's file system while it lives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sys/file_system.h"
#include "sys/posix/posix_file_system.h"

namespace vz::test {

class FaultyFileSystem : public FileSystem {
 public:
  FaultyFileSystem();
  ~FaultyFileSystem() override;
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  // Calls are counted from 1.
  void FailCall(int call, int err) { failCall_ = call, failErrno_ = err; }
  void KillAtCall(int call) { killCall_ = call; }
  // Each write puts at most this many bytes on disk, as a nearly full disk does.
  void ShortWrites(size_t most) { writeLimit_ = most; }
  // Every call of this kind ("Open", "Write", "Rename", ...) fails with err.
  void FailEvery(std::string kind, int err) { failKind_ = std::move(kind), failKindErrno_ = err; }
  // Runs `action` just before the Nth call is made, as another program acting at that moment.
  void BeforeCall(int call, std::function<void()> action) { actionCall_ = call, action_ = std::move(action); }
  void Reset();

  int Calls() const { return calls_; }
  const std::vector<std::string>& Log() const { return log_; }  // "Open path", "Write", ...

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
  // Counts the call; true when it is to fail (errno is then set).
  bool Fails(const char* kind, const std::string& detail = {});

  PosixFileSystem real_;
  int calls_ = 0;
  int failCall_ = 0, failErrno_ = 0;
  int killCall_ = 0;
  int actionCall_ = 0;
  std::function<void()> action_;
  std::string failKind_;
  int failKindErrno_ = 0;
  size_t writeLimit_ = 0;
  std::vector<std::string> log_;
};

}  // namespace vz::test
