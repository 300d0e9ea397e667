// A file system that passes every call to the real one but can make the Nth call fail with a
// chosen errno, make every call of one kind fail, or stop the process at the Nth call as a power
// cut would (SIGKILL; on Windows TerminateProcess, exit code 9). It is the program's file system
// while it lives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/forwarding_file_system.h"

namespace vz::test {

class FaultyFileSystem : public ForwardingFileSystem {
 public:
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

  ssize_t Write(int handle, const void* data, size_t size) override;

 protected:
  // Counts the call; true when it is to fail (errno is then set).
  bool Fails(const char* kind, const std::string& detail) override;

 private:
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
