// Windows has no root whose rights a module directory's owner could borrow: the program keeps
// the rights it was started with (a reparse point or hard link of another user's is refused by
// the file system layer instead).
#include "sys/file_rights.h"

namespace vz {

bool TakeDirectoryOwnersRights(const std::string&, std::string&) { return true; }
void RestoreStartingRights() {}
uid_t FileAccessUser() { return 0; }
std::string WorkingAsOwnerNote() { return {}; }

}  // namespace vz
