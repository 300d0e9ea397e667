#include "sys/posix/posix_file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "sys/file_names.h"
#include "sys/file_rights.h"
#include "sys/platform.h"

namespace vz {

namespace {

template <typename Call>
auto Repeated(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// A read-only mount may answer "permission denied" before it says that it is read-only (a
// read-only bind mount checks the file's permissions first): a refused change on such a mount
// is the read-only file system's (EROFS), as the same change would be for a user allowed to
// make it. -1 with errno set, as the call answered.
int ReadOnlyMountAnswer(const std::string& path) {
  const int err = errno;
  if (err == EACCES || err == EPERM) {
    struct statvfs mount{};
    const std::string directory = DirectoryPart(path);
    if ((::statvfs(path.c_str(), &mount) == 0 ||
         ::statvfs(directory.empty() ? "." : directory.c_str(), &mount) == 0) &&
        (mount.f_flag & ST_RDONLY) != 0) {
      errno = EROFS;
      return -1;
    }
  }
  errno = err;
  return -1;
}

// A status call's answer as the file's identity.
int IdentityFrom(int result, const struct stat& status, FileIdentity& identity) {
  if (result == 0) identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  return result;
}

}  // namespace

int PosixFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  const int handle = Repeated([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  const bool changing = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
  return handle < 0 && changing ? ReadOnlyMountAnswer(path) : handle;
}

ssize_t PosixFileSystem::Read(int handle, void* data, size_t size) {
  return Repeated([&] { return ::read(handle, data, size); });
}

ssize_t PosixFileSystem::ReadAt(int handle, void* data, size_t size, off_t offset) {
  return Repeated([&] { return ::pread(handle, data, size, offset); });
}

ssize_t PosixFileSystem::Write(int handle, const void* data, size_t size) {
  return Repeated([&] { return ::write(handle, data, size); });
}

// Not repeated: after EINTR the handle is already gone on Linux.
int PosixFileSystem::Close(int handle) { return ::close(handle); }

int PosixFileSystem::Sync(int handle) {
  return Repeated([&] { return ::fsync(handle); });
}

int PosixFileSystem::Truncate(int handle, off_t length) {
  return Repeated([&] { return ::ftruncate(handle, length); });
}

int PosixFileSystem::HandleStatus(int handle, struct stat& status) { return ::fstat(handle, &status); }

int PosixFileSystem::ChangeMode(int handle, mode_t mode) { return ::fchmod(handle, mode); }

int PosixFileSystem::ChangeOwner(int handle, uid_t owner, gid_t group) {
  return ::fchown(handle, owner, group);
}

int PosixFileSystem::Status(const std::string& path, struct stat& status) {
  return ::stat(path.c_str(), &status);
}

int PosixFileSystem::LinkStatus(const std::string& path, struct stat& status) {
  return ::lstat(path.c_str(), &status);
}

int PosixFileSystem::HandleIdentity(int handle, FileIdentity& identity) {
  struct stat status{};
  return IdentityFrom(::fstat(handle, &status), status, identity);
}

int PosixFileSystem::Identity(const std::string& path, FileIdentity& identity) {
  struct stat status{};
  return IdentityFrom(::stat(path.c_str(), &status), status, identity);
}

int PosixFileSystem::LinkIdentity(const std::string& path, FileIdentity& identity) {
  struct stat status{};
  return IdentityFrom(::lstat(path.c_str(), &status), status, identity);
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  return ReadOnlyMountAnswer(to);
}

int PosixFileSystem::Unlink(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : ReadOnlyMountAnswer(path);
}

int PosixFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.c_str()), ::closedir);
  if (!directory) return -1;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) return errno == 0 ? 0 : -1;
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
}

int PosixFileSystem::ReadLink(const std::string& path, std::string& target) {
  std::string buffer(PATH_MAX, '\0');
  ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  if (length < 0) return -1;
  buffer.resize(static_cast<size_t>(length));
  target = std::move(buffer);
  return 0;
}

int PosixFileSystem::RealPath(const std::string& path, std::string& resolved) {
  std::unique_ptr<char, void (*)(void*)> result(::realpath(path.c_str(), nullptr), std::free);
  if (!result) return -1;
  resolved = result.get();
  return 0;
}

int PosixFileSystem::TryLock(int handle) {
  return Repeated([&] { return ::flock(handle, LOCK_EX | LOCK_NB); });
}

uid_t PosixFileSystem::RunningUser() { return FileAccessUser(); }

// The module's directory is where the program was started from, as typed: see ProgramDirectory.
bool RunningProgramPath(std::string&) { return false; }

void KeepOutputBytes() {}  // POSIX output has no text mode

// Without a drive map a DOS program here sees this system's own paths.
bool DosFormOfDirectory(std::string_view directory, std::string& dosForm) {
  dosForm = directory;
  return true;
}

namespace {

// The whole of a small file the system makes up (/proc), "" when it cannot be read.
std::string ReadSystemFile(const char* path) {
  std::string text;
  const int handle = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (handle < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = Repeated([&] { return ::read(handle, buffer, sizeof buffer); })) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  ::close(handle);
  return text;
}

}  // namespace

// Each line of /proc/locks is "1: FLOCK  ADVISORY  WRITE 4711 fe:00:1234 0 EOF": the lock's
// holder and its file as major:minor (hexadecimal) and inode; "->" marks a waiter.
bool LockHolderOf(const FileIdentity& identity, int& pid, std::string& program) {
  const auto device = static_cast<dev_t>(identity.Volume);
  const std::string locks = ReadSystemFile("/proc/locks");
  for (size_t start = 0, end; start < locks.size(); start = end + 1) {
    end = std::min(locks.find('\n', start), locks.size());
    std::istringstream line(locks.substr(start, end - start));
    std::string id, kind, mode, access, file;
    long holder = 0;
    if (!(line >> id >> kind) || kind == "->" || !(line >> mode >> access >> holder >> file) || holder <= 0) continue;
    unsigned fileMajor = 0, fileMinor = 0;
    unsigned long long fileInode = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%llu", &fileMajor, &fileMinor, &fileInode) != 3) continue;
    if (fileMajor != major(device) || fileMinor != minor(device) || fileInode != identity.Index)
      continue;
    pid = static_cast<int>(holder);
    // The name the process gave itself, shown as text: anything but printable ASCII as "?".
    program = ReadSystemFile(("/proc/" + std::to_string(pid) + "/comm").c_str());
    while (!program.empty() && program.back() == '\n') program.pop_back();
    for (char& c : program)
      if (c < ' ' || c > '~') c = '?';
    return true;
  }
  return false;
}

namespace {
// Never destroyed: files held in globals are closed by their destructors at exit.
FileSystem& Posix() {
  static PosixFileSystem* const posix = new PosixFileSystem;
  return *posix;
}
FileSystem* currentFileSystem = nullptr;
}  // namespace

FileSystem& TheFileSystem() { return currentFileSystem != nullptr ? *currentFileSystem : Posix(); }
void SetFileSystem(FileSystem* fileSystem) { currentFileSystem = fileSystem; }

}  // namespace vz
