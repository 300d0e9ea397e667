#include "sys/file_names.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "sys/file_system.h"
#include "sys/platform.h"

namespace vz {

namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

size_t LastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

size_t NextSeparator(std::string_view path, size_t from) {
  for (size_t i = from; i < path.size(); ++i)
    if (IsPathSeparator(path[i])) return i;
  return std::string_view::npos;
}

// The on-disk spelling of `component` inside `directory` (a prefix ending in a separator or empty).
// Returns false when no entry matches in any case; sets `error` when the look-up itself failed.
// For the last component every spelling is looked for, and a second one is reported in `other`.
bool FindEntry(const std::string& directory, const std::string& component, bool last, std::string& found,
               std::string& other, int& error) {
  FileSystem& fs = TheFileSystem();
  struct stat status{};
  bool exact = false;
  if (fs.LinkStatus(directory + component, status) == 0) {
    found = component;  // the exact-case entry wins
    if (!last) return true;
    exact = true;
  } else if (errno == ENOTDIR) {
    return false;  // a file stands where a directory is meant: the open says so
  } else if (errno != ENOENT) {
    error = errno;
    return false;
  }
  std::vector<std::string> names;
  if (fs.ListDirectory(directory.empty() ? std::string(".") : directory, names) != 0) {
    if (exact) return true;
    if (errno != ENOENT && errno != ENOTDIR) error = errno;
    return false;
  }
  bool any = exact;
  for (const std::string& name : names) {
    if (!SameNameIgnoringCase(name, component) || (exact && name == found)) continue;
    if (exact && FileNamesIgnoreCase) {
      found = name;  // the same entry, found case-blind by the system: its spelling on disk
      continue;
    }
    if (!any) {
      found = name;
      any = true;
    } else if (last) {
      other = name;
    } else if (name < found) {
      found = name;
    }
  }
  return any;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string DirectoryPart(std::string_view path) {
  size_t slash = LastSeparator(path);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string LastPart(std::string_view path) {
  size_t slash = LastSeparator(path);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string TwoSpellingsBelow(std::string_view top, std::string_view directory) {
  FileSystem& fs = TheFileSystem();
  std::string path(top);
  size_t start = std::min(top.size(), directory.size());
  while (start < directory.size()) {
    size_t end = NextSeparator(directory, start);
    if (end == std::string_view::npos) end = directory.size();
    const std::string_view component = directory.substr(start, end - start);
    const char separator = end < directory.size() ? directory[end] : PathSeparator;
    start = end + 1;
    if (component.empty() || component == ".") continue;
    std::vector<std::string> names, spellings;
    if (fs.ListDirectory(path.empty() ? std::string(".") : path, names) != 0) return {};
    for (std::string& name : names)
      if (SameNameIgnoringCase(name, component)) spellings.push_back(std::move(name));
    if (spellings.empty()) return {};
    if (spellings.size() > 1) {
      std::sort(spellings.begin(), spellings.end());
      return spellings[0] + " and " + spellings[1] + " both exist in " + (path.empty() ? "./" : path) + ": remove one";
    }
    path += spellings.front();
    path += separator;
  }
  return {};
}

ResolvedName ResolveName(std::string_view name) {
  ResolvedName result;
  std::string& path = result.Path;
  size_t start = 0;
  bool resolving = true;  // false once a component exists in no case: the rest is kept as given
  while (start <= name.size()) {
    size_t slash = NextSeparator(name, start);
    bool last = slash == std::string_view::npos;
    std::string component(name.substr(start, last ? std::string_view::npos : slash - start));
    if (resolving && !component.empty() && component != "." && component != "..") {
      std::string found, other;
      if (FindEntry(path, component, last, found, other, result.Error)) {
        if (!other.empty()) {
          result.Error = EEXIST;
          result.Conflict = std::min(found, other) + " and " + std::max(found, other) + " both exist in " + (path.empty() ? "./" : path) +
                            ": remove one";
          return result;
        }
        component = found;
      } else if (result.Error != 0) {
        return result;
      } else {
        resolving = false;
        result.DirectoryMissing = !last;
      }
    }
    path += component;
    if (last) break;
    path += name[slash];  // the separator as given
    start = slash + 1;
  }
  return result;
}

}  // namespace vz
