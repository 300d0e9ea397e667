/*
 * Counts every forwarded call, logs it as its kind plus any names, and at chosen counts kills the
 * process, runs a queued action or reports a failure with a set errno. Write also caps how many
 * bytes it passes on.
 */
#include "tests/support/faulty_file_system.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace vz::test {

namespace {

// Ends the process at once: nothing more reaches the disk through it.
[[noreturn]] void Kill() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 9);
#else
  ::kill(::getpid(), SIGKILL);
#endif
  std::_Exit(9);
}

}  // namespace

void FaultyFileSystem::Reset() {
  calls_ = failCall_ = failErrno_ = killCall_ = failKindErrno_ = actionCall_ = 0;
  action_ = nullptr;
  failKind_.clear();
  log_.clear();
}

bool FaultyFileSystem::Fails(const char* kind, const std::string& detail) {
  ++calls_;
  log_.push_back(detail.empty() ? std::string(kind) : std::string(kind) + " " + detail);
  // The kill is checked first, so a kill at call N ends the process before that call reaches the
  // disk.
  if (calls_ == killCall_) Kill();
  if (calls_ == actionCall_ && action_) {
    // The action's own calls go straight to the disk, uncounted.
    auto action = std::exchange(action_, nullptr);
    SetFileSystem(&System());
    action();
    SetFileSystem(this);
  }
  if (calls_ == failCall_) {
    errno = failErrno_;
    return true;
  }
  if (!failKind_.empty() && failKind_ == kind) {
    errno = failKindErrno_;
    return true;
  }
  return false;
}

ssize_t FaultyFileSystem::Write(int handle, const void* data, size_t size) {
  // With a limit of 4, a 10-byte write hands on 4 bytes and returns the count the system wrote. A
  // limit of 0 means no cap.
  return ForwardingFileSystem::Write(handle, data, writeLimit_ != 0 && size > writeLimit_ ? writeLimit_ : size);
}

}  // namespace vz::test
