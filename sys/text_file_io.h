// What the text-file operations and the replacement share. Not for use outside sys/.
#pragma once

#include <cstddef>

#include "sys/file_names.h"
#include "sys/text_file.h"

namespace vz::text_file_io {

// Large buffers: a list of a million entries copies in a few hundred system calls per megabyte
// fewer than with small ones, with memory that does not grow with the file.
constexpr size_t BufferSize = 64 * 1024;

// Sets the pending code for a failed system call; a missing file in a missing directory is 3.
void Fail(int err, bool directoryMissing = false);
// Sets the pending code for a failed name look-up; false when there was none.
bool FailedLookUp(const ResolvedName& name);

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
