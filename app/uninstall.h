// The menu's "U" action: take the IGM's entry out of 3RDPARTY.DAT and, on request, erase the
// IGM's own files ("Auto Deletion"), which ends the program.
#pragma once

#include <string_view>

namespace vz {

void UninstallIgm();
// One prompt for the directory of 3RDPARTY.DAT; true when it is there.
bool AskListDirectory();
// Copies 3RDPARTY.DAT without the IGM's entry (a command line that runs GORVO.EXE and the line
// after it) and puts the copy in its place.
void RemoveOtherPlacesEntry();
void AutoDelete();
void DeleteWithNotice(std::string_view fileName);

extern bool EntryFound;

}  // namespace vz
