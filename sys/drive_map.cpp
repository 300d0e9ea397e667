#include "sys/drive_map.h"

#include <cstddef>
#include <vector>

namespace vz {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// The components of a path split at any of `separators`; "" and "." are dropped and ".." takes
// the previous one away (never above the root).
std::vector<std::string> Components(std::string_view path, std::string_view separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(separators, start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, size_t from, char separator) {
  std::string joined;
  for (size_t i = from; i < parts.size(); ++i) {
    joined += parts[i];
    joined += separator;
  }
  return joined;
}

// A name for a one-line message: long ones are cut.
std::string Named(std::string_view name, size_t longest) {
  return name.size() <= longest ? std::string(name) : std::string(name.substr(0, longest)) + "...";
}

bool HasDriveLetter(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' && Upper(text[0]) >= 'A' && Upper(text[0]) <= 'Z';
}

bool WindowsStyle(const DriveMap& map) { return map.Style == HostPaths::Windows; }
char HostSeparator(const DriveMap& map) { return WindowsStyle(map) ? '\\' : '/'; }

bool IsWindowsSeparator(char c) { return c == '\\' || c == '/'; }

// "\\server\share\...": a directory shared by another machine.
bool IsNetworkPath(std::string_view path) {
  return path.size() > 2 && IsWindowsSeparator(path[0]) && IsWindowsSeparator(path[1]) && !IsWindowsSeparator(path[2]);
}

}  // namespace

bool IsAbsoluteHostPath(const DriveMap& map, std::string_view path) {
  if (!WindowsStyle(map)) return path.starts_with('/');
  return IsNetworkPath(path) || (HasDriveLetter(path) && path.size() >= 3 && IsWindowsSeparator(path[2]));
}

namespace {

// A typed directory of this system made absolute: a relative one from `currentDirectory`, and on
// Windows one that starts at a drive's top ("\lord") on the current directory's drive.
std::string AbsoluteHostPath(const DriveMap& map, std::string_view typed, std::string_view currentDirectory) {
  if (IsAbsoluteHostPath(map, typed)) return std::string(typed);
  if (WindowsStyle(map) && !typed.empty() && IsWindowsSeparator(typed[0]) && HasDriveLetter(currentDirectory))
    return std::string(currentDirectory.substr(0, 2)) + std::string(typed);
  return std::string(currentDirectory) + HostSeparator(map) + std::string(typed);
}

// The components of a directory of this system; a Windows drive ("C:", upper case) or network
// share ("\\server") is the first and is never taken away by "..".
std::vector<std::string> HostComponents(const DriveMap& map, std::string_view path) {
  if (!WindowsStyle(map)) return Components(path, "/");
  std::vector<std::string> parts;
  size_t start = 0;
  if (HasDriveLetter(path)) {
    parts.push_back(std::string(1, Upper(path[0])) + ":");
    start = 2;
  } else if (IsNetworkPath(path)) {
    start = path.find_first_of("\\/", 2);
    if (start == std::string_view::npos) start = path.size();
    parts.push_back("\\\\" + std::string(path.substr(2, start - 2)));
  }
  for (std::string& part : Components(path.substr(start), "\\/")) parts.push_back(std::move(part));
  return parts;
}

std::string HostPath(const DriveMap& map, const std::vector<std::string>& parts) {
  return WindowsStyle(map) ? Join(parts, 0, '\\') : "/" + Join(parts, 0, '/');
}

bool SameComponent(const DriveMap& map, std::string_view a, std::string_view b) {
  if (!WindowsStyle(map)) return a == b;
  return a.size() == b.size() && UpperCopy(a) == UpperCopy(b);  // Windows names are case-blind
}

// The drive of the longest mapped directory that holds `parts`, and that directory's depth;
// letter 0 when none does.
void FindRoot(const DriveMap& map, const std::vector<std::string>& parts, char& letter, size_t& rootDepth) {
  letter = 0;
  rootDepth = 0;
  for (const auto& [drive, root] : map.Roots) {
    const std::vector<std::string> rootParts = HostComponents(map, root);
    if (rootParts.size() > parts.size() || (letter != 0 && rootParts.size() <= rootDepth)) continue;
    bool inside = true;
    for (size_t i = 0; i < rootParts.size() && inside; ++i) inside = SameComponent(map, rootParts[i], parts[i]);
    if (inside) {
      letter = drive;
      rootDepth = rootParts.size();
    }
  }
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 128) return false;
  return true;
}

// Why a component of a directory under the map has no DOS form; empty when it has one. Names
// beyond ASCII reach DOS programs differently under each emulator (DOSBox hands them the UTF-8
// bytes), so an entry holding one would not run.
std::string DosNameRefusal(std::string_view component) {
  if (!IsDosName(component)) return "\"" + Named(component, 32) + "\" is no DOS 8.3 name: rename it, or map a drive onto it.";
  if (!IsAscii(component)) return "\"" + Named(component, 32) + "\" is no DOS 8.3 name (letters beyond ASCII): rename it, or map a drive onto it.";
  return {};
}

bool IsDosForm(const DriveMap& map, std::string_view text) {
  if (!WindowsStyle(map)) return HasDriveLetter(text) || text.find('\\') != std::string_view::npos;
  // Both systems write "X:\...": a path inside a mapped directory of this system is this system's.
  if (!HasDriveLetter(text)) return false;
  if (!IsAbsoluteHostPath(map, text)) return true;
  char letter = 0;
  size_t depth = 0;
  FindRoot(map, HostComponents(map, text), letter, depth);
  return letter == 0;
}

DirectoryForms FromDosForm(const DriveMap& map, std::string_view typed) {
  DirectoryForms forms;
  if (typed.size() < 2 || typed[1] != ':') {
    forms.Refusal = "A DOS directory needs its drive letter, as in D:\\LORD\\.";
    return forms;
  }
  const char letter = Upper(typed[0]);
  auto root = map.Roots.find(letter);
  if (root == map.Roots.end()) {
    forms.Refusal = std::string("Drive ") + letter + ": is not mapped: start me with --drive " + letter +
                    ":=<its directory>.";
    return forms;
  }
  std::vector<std::string> parts = Components(typed.substr(2), "\\/");
  for (std::string& part : parts) {
    forms.Refusal = DosNameRefusal(part);
    if (!forms.Refusal.empty()) return forms;
    part = UpperCopy(part);
  }
  forms.Text = std::string(1, letter) + ":\\" + Join(parts, 0, '\\');
  forms.Host = root->second + Join(parts, 0, HostSeparator(map));
  forms.Root = root->second;
  return forms;
}

DirectoryForms FromHostForm(const DriveMap& map, std::string_view typed, std::string_view currentDirectory) {
  DirectoryForms forms;
  const std::string absolute = AbsoluteHostPath(map, typed, currentDirectory);
  const std::vector<std::string> parts = HostComponents(map, absolute);
  char letter = 0;
  size_t rootDepth = 0;
  FindRoot(map, parts, letter, rootDepth);
  forms.Host = HostPath(map, parts);
  if (letter == 0) {
    forms.Refusal = Named(forms.Host, 28) + " is on no mapped drive (--drive).";
    return forms;
  }
  std::vector<std::string> dosParts;
  for (size_t i = rootDepth; i < parts.size(); ++i) {
    forms.Refusal = DosNameRefusal(parts[i]);
    if (!forms.Refusal.empty()) return forms;
    dosParts.push_back(UpperCopy(parts[i]));
  }
  forms.Text = std::string(1, letter) + ":\\" + Join(dosParts, 0, '\\');
  forms.Root = HostPath(map, std::vector<std::string>(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(rootDepth)));
  return forms;
}

}  // namespace

bool ParseDriveArgument(std::string_view value, DriveMap& map, std::string& error) {
  const char* example = WindowsStyle(map) ? "D:=C:\\bbs" : "D:=/srv/bbs";
  const char letter = value.empty() ? 0 : Upper(value[0]);
  if (letter < 'A' || letter > 'Z' || value.size() < 2 || value[1] != ':') {
    error = "drive \"" + std::string(value) + "\" does not start with a drive letter and a colon, as in " + example;
    return false;
  }
  if (value.size() < 3 || value[2] != '=') {
    error = "drive \"" + std::string(value) + "\" lacks the \"=\" before its directory, as in " + example;
    return false;
  }
  const std::string_view root = value.substr(3);
  if (!IsAbsoluteHostPath(map, root)) {
    error = "drive \"" + std::string(value) + "\" needs an absolute directory, as in " + example;
    return false;
  }
  map.Roots[letter] = HostPath(map, HostComponents(map, root));
  return true;
}

bool ParseDriveList(std::string_view value, DriveMap& map, std::string& error) {
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string_view::npos) end = value.size();
    std::string_view entry = value.substr(start, end - start);
    // Blanks around an entry are no part of it: "D:=/srv/bbs ; C:=/x" reads as two entries.
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    if (!entry.empty() && !ParseDriveArgument(entry, map, error)) return false;
    start = end + 1;
  }
  return true;
}

bool IsDosName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  constexpr std::string_view Forbidden = " \"*+,./:;<=>?[\\]|";
  for (std::string_view part : {base, extension})
    for (char c : part)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127 ||
          Forbidden.find(c) != std::string_view::npos)
        return false;
  return true;
}

DirectoryForms MapDirectory(const DriveMap& map, std::string_view typed, std::string_view currentDirectory) {
  if (typed.empty()) return {};
  if (map.Empty()) {
    // A relative directory is stored as the absolute one it names now: GORVO.EXE reads it from
    // elsewhere. Links are not resolved; "." and ".." are folded as text.
    std::string text(typed);
    if (!IsAbsoluteHostPath(map, typed) && IsAbsoluteHostPath(map, currentDirectory))
      text = HostPath(map, HostComponents(map, AbsoluteHostPath(map, typed, currentDirectory)));
    if (!IsPathSeparator(text.back())) text += PathSeparator;
    return {text, text, "", ""};
  }
  return IsDosForm(map, typed) ? FromDosForm(map, typed) : FromHostForm(map, typed, currentDirectory);
}

}  // namespace vz
