// The menu's "U" action: take the IGM's entry out of 3RDPARTY.DAT and, on request, erase the
// IGM's own files ("Auto Deletion"), which ends the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sys/file_change.h"

namespace vz {

// True when the IGM's entry was found and taken out.
bool UninstallIgm();
// One prompt for the directory of 3RDPARTY.DAT; true when it is there, false when it is not or
// the user backs out with Esc on the empty field.
bool AskListDirectory();
// Copies 3RDPARTY.DAT without the IGM's entries (EntryRemovalRule) and puts the copy in its place.
// True when it found one.
bool RemoveOtherPlacesEntry();
void AutoDelete();

// The module's entries taken out of a list, as the recogniser tells them (both lines of each);
// the line that shows an entry to be the module's is Found.
LineRule EntryRemovalRule();
// That rule over 3RDPARTY.DAT, through 3RDPARTY.HOL.
FileChange EntryRemovalChange();
// The module's own files that Auto Deletion erases, in order, each as the screen names it and
// as this system reaches it.
struct DeletedFile {
  std::string Shown;
  std::string Name;
};
std::vector<DeletedFile> AutoDeletionFiles();
// Shows the deletion of `fileName` and erases it (by `systemName`, the name on this system, when
// that differs from the one shown).
void DeleteWithNotice(std::string_view fileName, std::string_view systemName = {});

}  // namespace vz
