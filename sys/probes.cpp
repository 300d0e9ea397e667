#include "sys/probes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/platform.h"
#include "sys/text_file.h"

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

ShortText ProgramDirectory() {
  FileSystem& fs = TheFileSystem();
  std::string path;
  if (RunningProgramPath(path)) return DirectoryPart(path);
  // Unknown: the current directory, where the program is normally started.
  if (fs.RealPath(".", path) == 0) return IsPathSeparator(path.back()) ? path : path + PathSeparator;
  return std::string(".") + PathSeparator;
}

}  // namespace vz
