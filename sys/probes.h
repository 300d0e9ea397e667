// Small helpers the installer's actions share.
#pragma once

#include <cstdint>
#include <string_view>

#include "sys/short_text.h"

namespace vz {

ShortText IntToText(int32_t value);
ShortText UpperText(std::string_view text);  // only a-z change
// True when the file can be opened for reading without locking anyone out; false for a
// directory, a missing file or a missing path. Never fails, and leaves a pending code alone.
bool FileExists(std::string_view fileName);
// Erases the file when FileExists says it is there. A failed erase stays pending and ends the
// program at the next automatic operation.
void EraseIfExists(std::string_view fileName);
// The directory the program was started from, as typed, ending in "/": the directory part of
// `invokedAs` (argv[0]), symlinks not resolved, so a link to the program counts as being where
// the link is. Started without a "/" (found through PATH) or with no name: the current directory.
ShortText ProgramDirectory(std::string_view invokedAs);
// The current directory ending in "/": the shell's name for it ($PWD) when that names the same
// directory, so a directory reached through a link keeps that name; else the real path.
ShortText CurrentDirectory();

}  // namespace vz
