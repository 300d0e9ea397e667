// Whose rights the program's file work runs with. Run by root from a module directory that
// another user owns (the BBS's user, who can also write GORVO.CFG and LORD's directory), the
// program takes that user's rights for file access, so that it reaches exactly what that user
// could and nothing of root's: what a careful sysop does by hand with su. Run by root from a
// directory root owns, or by anyone else, nothing changes.
#pragma once

#include <string>

#include "sys/platform.h"

namespace vz {

// Decided once at start, before any file is opened. When the program runs as root and
// `directory` belongs to another user, file access from then on is checked as that user, with
// that user's group and supplementary groups; nothing else of the process changes (the
// terminal, already open or opened later, is not affected). False with a one-line reason when
// those rights could not be taken: the program must not go on with root's. POSIX only: on
// Windows nothing changes.
bool TakeDirectoryOwnersRights(const std::string& directory, std::string& reason);
// Back to the rights the program started with (tests of the rule restore them this way).
void RestoreStartingRights();
// The user file access is checked as: the directory's owner after TakeDirectoryOwnersRights took
// its rights, else the program's own effective user.
uid_t FileAccessUser();
// While the program works with another user's rights: what to tell the user when access was
// denied (whose rights, why, how to give that user access); "" otherwise.
std::string WorkingAsOwnerNote();

}  // namespace vz
