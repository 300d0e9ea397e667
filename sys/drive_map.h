// DOS drive letters over this system's directories, as a DOS emulator joins them (dosemu2's
// lredir, DOSBox's mount). LORD and GORVO.EXE run there, so the directories they read must be in
// DOS form: "D:\XTRN\LORD\", upper case, every component a valid 8.3 name in ASCII.
//
// All functions here are pure: texts in, texts out. Texts are code page 437, as typed.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "sys/platform.h"

namespace vz {

// How this system writes its own directories: "/srv/bbs/", or "C:\bbs\" (either separator, any
// case, the drive letter first).
enum class HostPaths { Posix, Windows };
constexpr HostPaths SystemHostPaths = PathSeparator == '\\' ? HostPaths::Windows : HostPaths::Posix;

struct DriveMap {
  std::map<char, std::string> Roots;  // 'A'-'Z' -> an absolute directory ending in a separator
  HostPaths Style = SystemHostPaths;  // how the roots and this system's directories are written
  bool Empty() const { return Roots.empty(); }
};

// One "D:=/srv/bbs" (any case of the letter). A later entry for a letter replaces the earlier.
// False with a one-line reason when malformed: no letter, no "=", a root that is not absolute.
bool ParseDriveArgument(std::string_view value, DriveMap& map, std::string& error);
// The same map as one text: entries separated by ";" ("D:=/srv/bbs;C:=/home/bbs/drive_c"), so
// directories may hold spaces. Blanks around an entry are dropped; empty entries are skipped.
bool ParseDriveList(std::string_view value, DriveMap& map, std::string& error);

// A directory in its two forms.
struct DirectoryForms {
  std::string Text;     // as stored and shown: the DOS form under a map, else as typed, ending in "/"
  std::string Host;     // the directory on this system, ending in "/"; "" is the current directory
  std::string Refusal;  // why the directory cannot be used (one line); empty when it can
  // Under a map: the mapped directory that holds Host (a beginning of it, ending in a
  // separator), taken as the sysop gave it; what lies below it is named in DOS form.
  std::string Root;
};

// The forms of a typed or stored directory. Without a map the text is kept as typed, with a "/"
// added when it lacks one; a relative one is made absolute from `currentDirectory` ("." and ".."
// folded as text) when that is absolute. Under a map either form is taken: a DOS path on a mapped drive, or a
// path of this system inside a mapped directory (a relative one is taken from `currentDirectory`,
// an absolute path ending in a separator); the longest mapped directory wins. An empty text stays
// empty: the current directory. With Windows directories, a path with a drive letter is this
// system's when it lies in a mapped directory, else a DOS path.
DirectoryForms MapDirectory(const DriveMap& map, std::string_view typed, std::string_view currentDirectory);

// Whether `path` is an absolute directory of this system as the map writes them ("/srv", "C:\bbs").
bool IsAbsoluteHostPath(const DriveMap& map, std::string_view path);

// True when `name` is a DOS 8.3 file name: 1-8 characters, optionally "." and 1-3 more, none of
// them a space, a control character or one of "*+,/:;<=>?[\]| .
bool IsDosName(std::string_view name);

}  // namespace vz
