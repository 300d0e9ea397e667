#include "sys/probes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "sys/file_names.h"
#include "sys/file_rights.h"
#include "sys/file_system.h"
#include "sys/platform.h"
#include "sys/text_file.h"
#include "sys/text_file_io.h"

namespace vz {

namespace {

// An absolute path without "", "." and ".." components, ending in the separator. ".." is taken
// lexically, as the shell does for the directory it shows; a Windows drive ("C:") stays first.
std::string LexicallyClean(std::string_view path) {
  std::string clean(1, PathSeparator);
  size_t start = 0;
  if (PathSeparator == '\\' && path.size() >= 2 && path[1] == ':') {
    clean = std::string(path.substr(0, 2)) + PathSeparator;
    start = 2;
  }
  const size_t root = clean.size();
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (clean.size() > root) clean.erase(clean.find_last_of(PathSeparator, clean.size() - 2) + 1);
    } else if (!part.empty() && part != ".") {
      clean.append(part);
      clean.push_back(PathSeparator);
    }
    start = end + 1;
  }
  return clean;
}

}  // namespace

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool FileExists(std::string_view fileName) {
  ResolvedName name = ResolveName(fileName);
  // Two spellings of the name: there is a file, and the operation that follows refuses it.
  if (name.Error != 0) return !name.Conflict.empty();
  struct stat status{};
  std::string refusal;
  const int saved = errno;
  int handle = text_file_io::OpenRegular(name.Path, O_RDONLY, 0, status, refusal);
  errno = saved;
  if (handle >= 0) {
    TheFileSystem().Close(handle);
    return true;
  }
  // Something the program will not touch (a FIFO, a device, another user's link) is there all
  // the same: the operation that follows refuses it with error 5 and says why, rather than the
  // action saying that the file is missing.
  return !refusal.empty();
}

bool FileStartsWith(std::string_view fileName, std::string_view bytes) {
  ResolvedName name = ResolveName(fileName);
  if (name.Error != 0) return false;
  struct stat status{};
  std::string refusal;
  const int saved = errno;
  const int handle = text_file_io::OpenRegular(name.Path, O_RDONLY, 0, status, refusal);
  bool starts = false;
  if (handle >= 0) {
    std::string first(bytes.size(), '\0');
    starts = TheFileSystem().Read(handle, first.data(), first.size()) == static_cast<ssize_t>(first.size()) &&
             first == bytes;
    TheFileSystem().Close(handle);
  }
  errno = saved;
  return starts;
}

void EraseIfExists(std::string_view fileName) {
  if (!FileExists(fileName)) return;
  TextFile file;
  BindFile(file, fileName);
  TryEraseFile(file);
}

namespace {

// Empty when the file could be changed as CheckChangeable says; otherwise why not, with the
// errno of the failing call in `err` (0 for a refusal of the program's own).
std::string WhyUnchangeable(std::string_view fileName, std::string_view temporaryName, int& err) {
  err = 0;
  ResolvedName name = ResolveName(fileName);
  if (!name.Conflict.empty()) return name.Conflict;
  const auto failed = [&](const std::string& what, int error) {
    err = error;
    return what + ": " + std::strerror(error);
  };
  if (name.Error != 0) return failed(name.Path, name.Error);
  FileSystem& fs = TheFileSystem();
  struct stat status{};
  std::string refusal;
  int handle = text_file_io::OpenRegular(name.Path, O_RDWR, 0, status, refusal);
  if (handle < 0) return !refusal.empty() ? refusal : failed(name.Path, errno);
  fs.Close(handle);
  if (temporaryName.empty()) return {};
  // A replacement creates its temporary file beside the file it replaces.
  text_file_io::FollowedName followed;
  if (int error = text_file_io::FollowOwnLinks(name.Path, followed, refusal); error != 0)
    return !refusal.empty() ? refusal : failed(name.Path, error);
  ResolvedName temporary = ResolveName(DirectoryPart(followed.Path) + LastPart(temporaryName));
  if (!temporary.Conflict.empty()) return temporary.Conflict;
  struct stat existing{};
  if (temporary.Error != 0) return {};
  if (fs.LinkStatus(temporary.Path, existing) == 0) {
    // What the replacement would refuse to clear away: no change is made before it is.
    if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) return text_file_io::NotRegularFile(temporary.Path);
    return {};
  }
  handle = fs.Open(temporary.Path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
  if (handle < 0) return failed("no new file can be made beside " + name.Path, errno);
  fs.Close(handle);
  fs.Unlink(temporary.Path);
  return {};
}

}  // namespace

void CheckChangeable(std::string_view fileName, std::string_view temporaryName, const Where& where) {
  if (Runtime.PendingError == 0) {
    const int saved = errno;
    int err = 0;
    std::string why = WhyUnchangeable(fileName, temporaryName, err);
    errno = saved;
    if (!why.empty()) {
      // The code the change itself would have failed with: 150 on a read-only file system.
      text_file_io::Refuse(err != 0 ? err : EACCES, why + ": nothing was installed");
      if (err == EACCES || err == EPERM) {
        if (std::string working = WorkingAsOwnerNote(); !working.empty()) AddUserNote(working);
      }
    }
  }
  CheckIo(where);
}

std::string CurrentDirectory() {
  FileSystem& fs = TheFileSystem();
  const char* shellName = std::getenv("PWD");
  FileIdentity named, current;
  // The shell's name only where it is this system's kind of path (never under Windows).
  if (shellName != nullptr && shellName[0] == PathSeparator && fs.Identity(shellName, named) == 0 &&
      fs.Identity(".", current) == 0 && named == current) {
    return LexicallyClean(shellName);
  }
  std::string path;
  if (fs.RealPath(".", path) == 0) return LexicallyClean(path);
  return "./";
}

std::string ProgramDirectory(std::string_view invokedAs) {
  if (std::string path; RunningProgramPath(path)) return DirectoryPart(path);
  const size_t slash = invokedAs.find_last_of('/');
  if (slash == std::string_view::npos) return CurrentDirectory();
  const std::string_view directory = invokedAs.substr(0, slash + 1);
  if (directory.starts_with('/')) return LexicallyClean(directory);
  const std::string current = CurrentDirectory();
  if (!current.starts_with('/')) return current + std::string(directory);  // no name for it: as given
  return LexicallyClean(current + std::string(directory));
}

}  // namespace vz
