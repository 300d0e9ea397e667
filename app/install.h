// The menu's "I" action: hook the IGM into LORD's list of other places (3RDPARTY.DAT).
//
// 3RDPARTY.DAT holds two-line entries: the command line LORD runs, then the name LORD shows (with
// backtick colour codes). A line starting with ";" where an entry's first line is expected is a
// comment.
#pragma once

#include <string_view>

#include "sys/file_change.h"

namespace vz {

// True when the entry was added; the program then shuts down.
bool InstallIgm();
// Asks for LORD's directory until LORD.EXE is found there; false when the user backs out with
// Esc on the empty field.
bool AskLordDirectory();
// Shows every entry's name, numbered; stops at the IGM's own. True when it is there: the IGM is
// installed already.
bool FindOtherPlacesEntry();
// Appends the IGM's two lines for `entryDirectory` (the program's directory as LORD's list shows
// it) to 3RDPARTY.DAT.
void AddOtherPlacesEntry(std::string_view entryDirectory);

// The module's two lines for LORD's list, for the program's directory as LORD's list shows it
// (ProgramDirectoryForms().Text), appended to 3RDPARTY.DAT.
FileChange NewEntryChange(std::string_view programDirectoryText);
// Every file an install changes (the news and the bar only when `announcing` may follow),
// checked before the first change: ends the program with error 5 and a note naming the file
// when one cannot be changed.
void CheckInstallCanChange(bool announcing);
// After an install without a drive map whose LORD.EXE is a DOS program: a note for the user
// that the paths written are this system's, and how to give the map.
void NoteDosProgramWithoutADriveMap();

}  // namespace vz
