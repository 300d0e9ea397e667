/*
 * Each override asks Fails first, passing its kind and the path or paths it concerns, or an empty
 * detail for calls on a handle. When Fails says yes, the call returns -1 without reaching system_
 * and leaves the errno that Fails set; otherwise the call goes to system_ unchanged. The
 * constructor installs this object as the program's file system.
 */
#include "tests/support/forwarding_file_system.h"

#include <cerrno>

namespace vz::test {

ForwardingFileSystem::ForwardingFileSystem() { SetFileSystem(this); }
// This sets null rather than restoring an earlier file system, so once this object is destroyed no
// file system is installed.
ForwardingFileSystem::~ForwardingFileSystem() { SetFileSystem(nullptr); }

int ForwardingFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  // The path goes along as detail, so a log shows "Open path"; handle calls log their kind alone.
  return Fails("Open", path) ? -1 : system_.Open(path, flags, mode);
}
ssize_t ForwardingFileSystem::Read(int handle, void* data, size_t size) {
  return Fails("Read", {}) ? -1 : system_.Read(handle, data, size);
}
ssize_t ForwardingFileSystem::ReadAt(int handle, void* data, size_t size, off_t offset) {
  return Fails("ReadAt", {}) ? -1 : system_.ReadAt(handle, data, size, offset);
}
ssize_t ForwardingFileSystem::Write(int handle, const void* data, size_t size) {
  return Fails("Write", {}) ? -1 : system_.Write(handle, data, size);
}
int ForwardingFileSystem::Close(int handle) {
  // Even on a chosen failure the handle is really closed. errno is saved around that close because
  // the close may change it, so the caller still sees the errno Fails chose.
  if (Fails("Close", {})) {
    const int err = errno;
    system_.Close(handle);
    errno = err;
    return -1;
  }
  return system_.Close(handle);
}
int ForwardingFileSystem::Sync(int handle) { return Fails("Sync", {}) ? -1 : system_.Sync(handle); }
int ForwardingFileSystem::Truncate(int handle, off_t length) {
  return Fails("Truncate", {}) ? -1 : system_.Truncate(handle, length);
}
int ForwardingFileSystem::HandleStatus(int handle, struct stat& status) {
  return Fails("HandleStatus", {}) ? -1 : system_.HandleStatus(handle, status);
}
int ForwardingFileSystem::ChangeMode(int handle, mode_t mode) {
  return Fails("ChangeMode", {}) ? -1 : system_.ChangeMode(handle, mode);
}
int ForwardingFileSystem::ChangeOwner(int handle, uid_t owner, gid_t group) {
  return Fails("ChangeOwner", {}) ? -1 : system_.ChangeOwner(handle, owner, group);
}
int ForwardingFileSystem::Status(const std::string& path, struct stat& status) {
  return Fails("Status", path) ? -1 : system_.Status(path, status);
}
int ForwardingFileSystem::LinkStatus(const std::string& path, struct stat& status) {
  return Fails("LinkStatus", path) ? -1 : system_.LinkStatus(path, status);
}
int ForwardingFileSystem::HandleIdentity(int handle, FileIdentity& identity) {
  return Fails("HandleIdentity", {}) ? -1 : system_.HandleIdentity(handle, identity);
}
int ForwardingFileSystem::Identity(const std::string& path, FileIdentity& identity) {
  return Fails("Identity", path) ? -1 : system_.Identity(path, identity);
}
int ForwardingFileSystem::LinkIdentity(const std::string& path, FileIdentity& identity) {
  return Fails("LinkIdentity", path) ? -1 : system_.LinkIdentity(path, identity);
}
int ForwardingFileSystem::Rename(const std::string& from, const std::string& to) {
  // The detail is both names joined by a space, so a log shows "Rename from to".
  return Fails("Rename", from + " " + to) ? -1 : system_.Rename(from, to);
}
int ForwardingFileSystem::Unlink(const std::string& path) {
  return Fails("Unlink", path) ? -1 : system_.Unlink(path);
}
int ForwardingFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  return Fails("ListDirectory", path) ? -1 : system_.ListDirectory(path, names);
}
int ForwardingFileSystem::ReadLink(const std::string& path, std::string& target) {
  return Fails("ReadLink", path) ? -1 : system_.ReadLink(path, target);
}
int ForwardingFileSystem::RealPath(const std::string& path, std::string& resolved) {
  return Fails("RealPath", path) ? -1 : system_.RealPath(path, resolved);
}
int ForwardingFileSystem::TryLock(int handle) { return Fails("TryLock", {}) ? -1 : system_.TryLock(handle); }
uid_t ForwardingFileSystem::RunningUser() { return system_.RunningUser(); }

}  // namespace vz::test
