// Small helpers the installer's actions share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sys/runtime.h"

namespace vz {

std::string IntToText(int32_t value);
std::string UpperText(std::string_view text);  // only a-z change
// True when the file can be opened for reading without locking anyone out; false for a
// directory, a missing file or a missing path. Never fails, never waits, and leaves a pending
// code alone. A name the program refuses to touch (not a regular file, another user's link,
// two spellings) answers true: the operation that follows fails with error 5 and says why.
bool FileExists(std::string_view fileName);
// True when the file opens for reading and its first bytes are `bytes`. Never fails, never
// waits, and leaves a pending code alone.
bool FileStartsWith(std::string_view fileName, std::string_view bytes);
// Erases the file when FileExists says it is there. A failed erase stays pending and ends the
// program at the next automatic operation; a file without write permission (read-only, as DOS
// had it) is not erased: error 5.
void EraseIfExists(std::string_view fileName);
// The directory the program was started from, as typed, ending in "/": the directory part of
// `invokedAs` (argv[0]), symlinks not resolved, so a link to the program counts as being where
// the link is. Started without a "/" (found through PATH) or with no name: the current directory.
// Where the system names the running program's own file (Windows), that file's directory.
std::string ProgramDirectory(std::string_view invokedAs);
// The current directory ending in "/": the shell's name for it ($PWD) when that names the same
// directory, so a directory reached through a link keeps that name; else the real path.
std::string CurrentDirectory();
// Automatic: ends the program with an error and a note naming the file and the reason unless the
// file could be appended to, or with `temporaryName` replaced through that temporary file in
// its directory. Changes nothing, so that an action can check every file before its first
// change. A missing file cannot be changed either. The error is the one the change would have
// met (150 on a read-only file system, 2 for a missing file), 5 for a refusal.
void CheckChangeable(std::string_view fileName, std::string_view temporaryName,
                     const Where& where = Where::current());

}  // namespace vz
