// What the text-file operations and the replacement share. Not for use outside sys/.
#pragma once

#include <cstddef>
#include <string>

#include <sys/stat.h>

#include "sys/file_names.h"
#include "sys/text_file.h"

namespace vz::text_file_io {

// Large buffers: a list of a million entries copies in a few hundred system calls per megabyte
// fewer than with small ones, with memory that does not grow with the file.
constexpr size_t BufferSize = 64 * 1024;

// Sets the pending code for a failed system call; a missing file in a missing directory is 3.
// Access refused while the program works with a directory owner's rights adds a note saying so.
void Fail(int err, bool directoryMissing = false);
// Sets the pending code for something the program will not touch (`err`, mostly EACCES: 5) and
// the note for the user that names it and says why.
void Refuse(int err, const std::string& note);
// "<path> is not a regular file: refused"
std::string NotRegularFile(const std::string& path);

// A regular file with more than one name (a hard link) that another user than the one the
// program works as owns: written through, it would change that user's file under another name,
// so it is refused as another user's symbolic link is.
bool IsForeignHardLink(const struct stat& status);
std::string ForeignHardLink(const std::string& path);
// Sets the pending code for a failed name look-up; false when there was none.
bool FailedLookUp(const ResolvedName& name);

// Where a name leads, following the symbolic links that the running user or root owns.
struct FollowedName {
  std::string Path;       // the file itself (it may not exist)
  bool Exists = false;
  struct stat Status{};   // lstat of Path when it exists
};
// 0, or the errno of the failure; a link owned by anyone else is EACCES with `refusal` set to a
// message for the user.
int FollowOwnLinks(const std::string& path, FollowedName& followed, std::string& refusal);

// Opens a regular file only, never waiting: a FIFO, a device, a socket or a directory is
// refused at once, and so is a symbolic link owned by another user (O_CREAT creates a new file
// but never through a link), and, to be written, another user's file with more than one name
// (O_TRUNC cuts the file only once it has passed). Returns the handle, or -1 with errno set and,
// for a refusal, a message for the user in `refusal`. `status` is the opened file's fstat.
int OpenRegular(const std::string& path, int flags, mode_t mode, struct stat& status, std::string& refusal);
// For a failed OpenRegular: the pending code, and the refusal's note for the user (Refuse), or
// the system call's failure (Fail) when there is no refusal.
void FailOpen(int err, const std::string& refusal, bool directoryMissing = false);

// Writes the whole buffer out; false (code pending) on failure. The buffer is empty afterwards.
bool WriteOut(TextFile& file, size_t* written = nullptr);
// Writes out and closes an open file (a replacement is committed); false (code pending) on failure.
bool CloseOpenFile(TextFile& file);
// Closes the handle ignoring errors and forgets the buffers: the file is closed.
void Release(TextFile& file);

// The replacement's steps after the content is written; false (code pending) on failure.
bool Commit(TextFile& file);
// Closes a replacement and removes its temporary file, ignoring errors.
void Abandon(TextFile& file);

}  // namespace vz::text_file_io
