#include "tests/support/faulty_file_system.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <unistd.h>

namespace vz::test {

FaultyFileSystem::FaultyFileSystem() { SetFileSystem(this); }
FaultyFileSystem::~FaultyFileSystem() { SetFileSystem(nullptr); }

void FaultyFileSystem::Reset() {
  calls_ = failCall_ = failErrno_ = killCall_ = failKindErrno_ = actionCall_ = 0;
  action_ = nullptr;
  failKind_.clear();
  log_.clear();
}

bool FaultyFileSystem::Fails(const char* kind, const std::string& detail) {
  ++calls_;
  log_.push_back(detail.empty() ? std::string(kind) : std::string(kind) + " " + detail);
  if (calls_ == killCall_) ::kill(::getpid(), SIGKILL);
  if (calls_ == actionCall_ && action_) {
    // The action's own calls go straight to the disk, uncounted.
    auto action = std::exchange(action_, nullptr);
    FileSystem* self = this;
    SetFileSystem(&real_);
    action();
    SetFileSystem(self);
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

int FaultyFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  return Fails("Open", path) ? -1 : real_.Open(path, flags, mode);
}
ssize_t FaultyFileSystem::Read(int handle, void* data, size_t size) {
  return Fails("Read") ? -1 : real_.Read(handle, data, size);
}
ssize_t FaultyFileSystem::ReadAt(int handle, void* data, size_t size, off_t offset) {
  return Fails("ReadAt") ? -1 : real_.ReadAt(handle, data, size, offset);
}
ssize_t FaultyFileSystem::Write(int handle, const void* data, size_t size) {
  if (Fails("Write")) return -1;
  return real_.Write(handle, data, writeLimit_ != 0 && size > writeLimit_ ? writeLimit_ : size);
}
int FaultyFileSystem::Close(int handle) {
  // A failed close still releases the handle, as on Linux.
  if (Fails("Close")) {
    int err = errno;
    real_.Close(handle);
    errno = err;
    return -1;
  }
  return real_.Close(handle);
}
int FaultyFileSystem::Sync(int handle) { return Fails("Sync") ? -1 : real_.Sync(handle); }
int FaultyFileSystem::Truncate(int handle, off_t length) {
  return Fails("Truncate") ? -1 : real_.Truncate(handle, length);
}
int FaultyFileSystem::HandleStatus(int handle, struct stat& status) {
  return Fails("HandleStatus") ? -1 : real_.HandleStatus(handle, status);
}
int FaultyFileSystem::ChangeMode(int handle, mode_t mode) {
  return Fails("ChangeMode") ? -1 : real_.ChangeMode(handle, mode);
}
int FaultyFileSystem::ChangeOwner(int handle, uid_t owner, gid_t group) {
  return Fails("ChangeOwner") ? -1 : real_.ChangeOwner(handle, owner, group);
}
int FaultyFileSystem::Status(const std::string& path, struct stat& status) {
  return Fails("Status", path) ? -1 : real_.Status(path, status);
}
int FaultyFileSystem::LinkStatus(const std::string& path, struct stat& status) {
  return Fails("LinkStatus", path) ? -1 : real_.LinkStatus(path, status);
}
int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  return Fails("Rename", from + " " + to) ? -1 : real_.Rename(from, to);
}
int FaultyFileSystem::Unlink(const std::string& path) {
  return Fails("Unlink", path) ? -1 : real_.Unlink(path);
}
int FaultyFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  return Fails("ListDirectory", path) ? -1 : real_.ListDirectory(path, names);
}
int FaultyFileSystem::ReadLink(const std::string& path, std::string& target) {
  return Fails("ReadLink", path) ? -1 : real_.ReadLink(path, target);
}
int FaultyFileSystem::RealPath(const std::string& path, std::string& resolved) {
  return Fails("RealPath", path) ? -1 : real_.RealPath(path, resolved);
}

}  // namespace vz::test

namespace vz::test {
int FaultyFileSystem::TryLock(int handle) { return Fails("TryLock") ? -1 : real_.TryLock(handle); }
uid_t FaultyFileSystem::RunningUser() { return real_.RunningUser(); }
}  // namespace vz::test
