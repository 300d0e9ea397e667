#include "sys/probes.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/text_file.h"

namespace vz {

namespace {

// An absolute path without "", "." and ".." components, ending in "/". ".." is taken lexically,
// as the shell does for the directory it shows.
std::string LexicallyClean(std::string_view path) {
  std::string clean = "/";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (clean.size() > 1) clean.erase(clean.find_last_of('/', clean.size() - 2) + 1);
    } else if (!part.empty() && part != ".") {
      clean.append(part);
      clean.push_back('/');
    }
    start = end + 1;
  }
  return clean;
}

}  // namespace

ShortText IntToText(int32_t value) { return std::to_string(value); }

ShortText UpperText(std::string_view text) {
  ShortText upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool FileExists(std::string_view fileName) {
  ResolvedName name = ResolveName(fileName);
  if (name.Error != 0) return false;
  FileSystem& fs = TheFileSystem();
  // Non-blocking, so that a pipe of that name answers at once instead of waiting for a writer.
  int handle = fs.Open(name.Path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (handle < 0) return false;
  struct stat status{};
  bool isFile = fs.HandleStatus(handle, status) == 0 && !S_ISDIR(status.st_mode);
  fs.Close(handle);
  return isFile;
}

void EraseIfExists(std::string_view fileName) {
  if (!FileExists(fileName)) return;
  TextFile file;
  BindFile(file, fileName);
  TryEraseFile(file);
}

ShortText CurrentDirectory() {
  FileSystem& fs = TheFileSystem();
  const char* shellName = std::getenv("PWD");
  struct stat named{}, current{};
  if (shellName != nullptr && shellName[0] == '/' && fs.Status(shellName, named) == 0 &&
      fs.Status(".", current) == 0 && named.st_dev == current.st_dev && named.st_ino == current.st_ino) {
    return LexicallyClean(shellName);
  }
  std::string path;
  if (fs.RealPath(".", path) == 0) return LexicallyClean(path);
  return "./";
}

ShortText ProgramDirectory(std::string_view invokedAs) {
  const size_t slash = invokedAs.find_last_of('/');
  if (slash == std::string_view::npos) return CurrentDirectory();
  const std::string_view directory = invokedAs.substr(0, slash + 1);
  if (directory.starts_with('/')) return LexicallyClean(directory);
  const ShortText current = CurrentDirectory();
  if (!current.starts_with('/')) return current + std::string(directory);  // no name for it: as given
  return LexicallyClean(current + std::string(directory));
}

}  // namespace vz
