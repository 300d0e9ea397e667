// File names are case-insensitive, as the program's users expect: LORD installs hold
// 3RDPARTY.DAT, 3rdparty.dat or 3RDparty.Dat alike, and the program passes names in mixed case.
#pragma once

#include <string>
#include <string_view>

namespace vz {

struct ResolvedName {
  std::string Path;               // the name to hand to the system
  bool DirectoryMissing = false;  // a directory part exists in no case
  int Error = 0;                  // errno of a look-up that failed; Path is then unusable
  // Set (with Error EEXIST) when the file's name exists in two spellings: which one LORD uses
  // cannot be known, so neither is touched. The text names both, for the user.
  std::string Conflict;
};

// Resolves a name component by component against the disk: an entry that differs only in case
// is the one meant; of several, the exact-case one, else the first in byte order. A component
// found in no case is kept as given, so a new file gets the name as given. Two entries for the
// last component that differ only in case are a conflict (see ResolvedName::Conflict). Absolute and relative
// names alike; "" and "." stand for the current directory.
ResolvedName ResolveName(std::string_view name);

// A directory named in two spellings that differ only in case, below `top` (a beginning of
// `directory` ending in a separator, taken as it is): which one a DOS program on a mapped drive
// would reach cannot be known. The conflict in ResolvedName::Conflict's words, for the first
// such directory; "" when there is none (a component found in no case ends the look).
std::string TwoSpellingsBelow(std::string_view top, std::string_view directory);

// Case-insensitive equality of names (only a-z and A-Z fold).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// "dir/sub/" of "dir/sub/name", "" for a bare name; the last part after the last separator.
std::string DirectoryPart(std::string_view path);
std::string LastPart(std::string_view path);

}  // namespace vz
