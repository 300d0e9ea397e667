#include "tests/windows/windows_support.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <windows.h>

namespace vz::test {

WindowsTempDirectory::WindowsTempDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH, buffer);
  previous_ = NarrowName(buffer);
  GetTempPathW(MAX_PATH, buffer);
  const std::string base = NarrowName(buffer);
  for (unsigned attempt = GetTickCount() ^ GetCurrentProcessId();; ++attempt) {
    path_ = base + "vz-test-" + std::to_string(attempt % 1000000) + "\\";
    if (CreateDirectoryW(WideName(path_).c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a temporary directory");
  }
  SetCurrentDirectoryW(WideName(path_).c_str());
}

namespace {
void RemoveTree(const std::string& directory) {
  WindowsFileSystem fs;
  std::vector<std::string> names;
  fs.ListDirectory(directory, names);
  for (const std::string& name : names) {
    const std::string path = directory + name;
    const DWORD attributes = GetFileAttributesW(WideName(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      RemoveTree(path + "\\");
    } else {
      SetFileAttributesW(WideName(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(WideName(path).c_str());
    }
  }
  RemoveDirectoryW(WideName(directory).c_str());
}
}  // namespace

WindowsTempDirectory::~WindowsTempDirectory() {
  SetCurrentDirectoryW(WideName(previous_).c_str());
  RemoveTree(path_);
}

std::string ReadBytes(const std::string& path) {
  HANDLE file = CreateFileW(WideName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  HANDLE file = CreateFileW(WideName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
  DWORD wrote = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(file);
}

std::vector<std::string> EntriesHere() {
  std::vector<std::string> names;
  WindowsFileSystem().ListDirectory(".", names);
  std::sort(names.begin(), names.end());
  return names;
}

StoppingFileSystem::StoppingFileSystem() { SetFileSystem(this); }
StoppingFileSystem::~StoppingFileSystem() { SetFileSystem(nullptr); }

bool StoppingFileSystem::Fails() {
  ++calls_;
  if (calls_ == stopCall_) TerminateProcess(GetCurrentProcess(), 9);
  if (calls_ == failCall_) {
    errno = failErrno_;
    return true;
  }
  return false;
}

int StoppingFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  return Fails() ? -1 : real_.Open(path, flags, mode);
}
ssize_t StoppingFileSystem::Read(int handle, void* data, size_t size) {
  return Fails() ? -1 : real_.Read(handle, data, size);
}
ssize_t StoppingFileSystem::ReadAt(int handle, void* data, size_t size, off_t offset) {
  return Fails() ? -1 : real_.ReadAt(handle, data, size, offset);
}
ssize_t StoppingFileSystem::Write(int handle, const void* data, size_t size) {
  return Fails() ? -1 : real_.Write(handle, data, size);
}
int StoppingFileSystem::Close(int handle) {
  if (Fails()) {
    const int err = errno;
    real_.Close(handle);  // the handle is gone all the same
    errno = err;
    return -1;
  }
  return real_.Close(handle);
}
int StoppingFileSystem::Sync(int handle) { return Fails() ? -1 : real_.Sync(handle); }
int StoppingFileSystem::Truncate(int handle, off_t length) { return Fails() ? -1 : real_.Truncate(handle, length); }
int StoppingFileSystem::HandleStatus(int handle, struct stat& status) {
  return Fails() ? -1 : real_.HandleStatus(handle, status);
}
int StoppingFileSystem::ChangeMode(int handle, mode_t mode) { return Fails() ? -1 : real_.ChangeMode(handle, mode); }
int StoppingFileSystem::ChangeOwner(int handle, uid_t owner, gid_t group) {
  return Fails() ? -1 : real_.ChangeOwner(handle, owner, group);
}
int StoppingFileSystem::Status(const std::string& path, struct stat& status) {
  return Fails() ? -1 : real_.Status(path, status);
}
int StoppingFileSystem::LinkStatus(const std::string& path, struct stat& status) {
  return Fails() ? -1 : real_.LinkStatus(path, status);
}
int StoppingFileSystem::Rename(const std::string& from, const std::string& to) {
  return Fails() ? -1 : real_.Rename(from, to);
}
int StoppingFileSystem::Unlink(const std::string& path) { return Fails() ? -1 : real_.Unlink(path); }
int StoppingFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  return Fails() ? -1 : real_.ListDirectory(path, names);
}
int StoppingFileSystem::ReadLink(const std::string& path, std::string& target) {
  return Fails() ? -1 : real_.ReadLink(path, target);
}
int StoppingFileSystem::RealPath(const std::string& path, std::string& resolved) {
  return Fails() ? -1 : real_.RealPath(path, resolved);
}

int StoppingFileSystem::TryLock(int handle) { return Fails() ? -1 : real_.TryLock(handle); }

uid_t StoppingFileSystem::RunningUser() { return real_.RunningUser(); }

}  // namespace vz::test
