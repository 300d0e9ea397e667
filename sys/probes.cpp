#include "sys/probes.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/text_file.h"
#include "sys/text_file_io.h"

namespace vz {

ShortText IntToText(int32_t value) { return std::to_string(value); }

ShortText UpperText(std::string_view text) {
  ShortText upper(text);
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

void EraseIfExists(std::string_view fileName) {
  if (!FileExists(fileName)) return;
  TextFile file;
  BindFile(file, fileName);
  TryEraseFile(file);
}

namespace {

// Empty when the file could be changed as CheckChangeable says; otherwise why not.
std::string WhyUnchangeable(std::string_view fileName, std::string_view temporaryName) {
  ResolvedName name = ResolveName(fileName);
  if (!name.Conflict.empty()) return name.Conflict;
  if (name.Error != 0) return name.Path + ": " + std::strerror(name.Error);
  FileSystem& fs = TheFileSystem();
  struct stat status{};
  std::string refusal;
  int handle = text_file_io::OpenRegular(name.Path, O_RDWR, 0, status, refusal);
  if (handle < 0) return !refusal.empty() ? refusal : name.Path + ": " + std::strerror(errno);
  fs.Close(handle);
  if (temporaryName.empty()) return {};
  // A replacement creates its temporary file beside the file it replaces.
  text_file_io::FollowedName followed;
  if (text_file_io::FollowOwnLinks(name.Path, followed, refusal) != 0) return name.Path + ": " + std::strerror(errno);
  ResolvedName temporary = ResolveName(DirectoryPart(followed.Path) + LastPart(temporaryName));
  if (!temporary.Conflict.empty()) return temporary.Conflict;
  struct stat existing{};
  if (temporary.Error != 0 || fs.LinkStatus(temporary.Path, existing) == 0) return {};
  handle = fs.Open(temporary.Path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
  if (handle < 0) return "no new file can be made beside " + name.Path + ": " + std::strerror(errno);
  fs.Close(handle);
  fs.Unlink(temporary.Path);
  return {};
}

}  // namespace

void CheckChangeable(std::string_view fileName, std::string_view temporaryName, const Where& where) {
  if (Runtime.PendingError == 0) {
    const int saved = errno;
    std::string why = WhyUnchangeable(fileName, temporaryName);
    errno = saved;
    if (!why.empty()) {
      AddUserNote(why + ": nothing was installed");
      SetIoError(5);
    }
  }
  CheckIo(where);
}

ShortText ProgramDirectory() {
  FileSystem& fs = TheFileSystem();
  std::string path;
  if (fs.RealPath("/proc/self/exe", path) == 0) return DirectoryPart(path);
  // Without /proc: the current directory, where the program is normally started.
  if (fs.RealPath(".", path) == 0) return path.back() == '/' ? path : path + "/";
  return "./";
}

}  // namespace vz
