// Text files: CR LF written; CR LF, a lone CR or a lone LF end a line when reading; Ctrl-Z
// (byte 26) ends the data. Names are resolved case-insensitively against the disk.
//
// Every operation is automatic: a failure (or an error still pending from an earlier tested
// operation) ends the program with its run-time error at the caller's place. The Try forms are
// tested: they leave the code for the caller, who takes it with TakeIoResult. While a code is
// pending, reads and writes do nothing.
//
// Only regular files are opened: a FIFO, a device or a symbolic link owned by anyone but the
// running user or root is refused with error 5 at once, with a note for the user naming it, and
// so is a name that exists in two spellings differing only in case.
//
// Errors: 2 no such file, 3 no such directory, 4 too many open files, 5 access denied (also a
// directory where a file is meant), 101 disk full, 103 not open, 104 not open for reading,
// 105 not open for writing, 106 not a number, 150 read-only file system, 162 I/O error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <sys/stat.h>

#include "base/short_text.h"
#include "sys/file_lock.h"
#include "sys/file_system.h"
#include "sys/runtime.h"

namespace vz {

enum class FileMode : uint8_t { Closed, Reading, Writing };

struct TextFile {
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  // A file still open when the program ends is closed without writing out its buffer, as a
  // stopped program leaves it; an uncommitted replacement's temporary file is removed.
  ~TextFile();

  std::string Name;                 // the bound name, as given
  FileMode Mode = FileMode::Closed;
  int Handle = -1;
  bool Appending = false;           // an append goes out in one write at close
  std::string Buffer;               // read-ahead or pending output
  size_t Position = 0;              // next unread byte of Buffer
  bool EndOfData = false;           // the disk has nothing more
  off_t ReadLimit = -1;             // a rewrite's source reads no further than this; -1 no limit
  off_t BytesRead = 0;              // taken from the disk so far
  bool LineOpen = false;            // ReadLineStart left the rest of a line unread
  std::string ReplaceTarget;        // set by CreateReplacement: the path this file will replace
  std::string TemporaryPath;        // set by CreateReplacement: the path being written
  int OriginalHandle = -1;          // a replacement's handle on the file it replaces, if any
  struct stat Original{};           // that file as it was when the replacement began
  FileIdentity OriginalIdentity;    // and which file it was
  DirectoryLock Lock;               // a replacement holds its directory's lock
};

void BindFile(TextFile& file, std::string_view name);

void OpenForReading(TextFile& file, const Where& where = Where::current());
// Writing starts at the end, or at a Ctrl-Z in the last 128 bytes (the file is cut there);
// a last line without its line end gets one first. What is written goes out at close, in one
// write at the file's end, so a concurrent appender never interleaves with it.
void OpenForAppending(TextFile& file, const Where& where = Where::current());

// Up to 255 characters of the next line (the rest of the line is skipped). At the end, or at a
// Ctrl-Z (never consumed), an empty line.
void ReadLine(TextFile& file, ShortText& line, const Where& where = Where::current());
// Copying lines however long, in bounded memory: ReadLineStart gives the first 255 characters
// of the next line (what is shown and matched) and leaves the rest of it unread; then
// CopyRestOfLine writes that rest and a line end to `copy` (after the caller has written the
// start), or SkipRestOfLine drops it. A line left open is skipped by the next ReadLineStart.
void ReadLineStart(TextFile& file, ShortText& start, const Where& where = Where::current());
void CopyRestOfLine(TextFile& file, TextFile& copy, const Where& where = Where::current());
void SkipRestOfLine(TextFile& file, const Where& where = Where::current());

// What a filtered copy does with a line.
enum class LineFate : uint8_t {
  Keep,          // copied
  Drop,          // left out
  Hold,          // copied unless the next line's fate is DropWithHeld
  DropWithHeld,  // left out, and so is the line before it when that one was held
};

// Decides for each line of a filtered copy what becomes of it: a reference to a callable taking
// a std::string_view and returning a LineFate (or a bool: kept or not), which must outlive the
// call it is given to.
class LineKeeper {
 public:
  template <typename Keep>
  LineKeeper(Keep& keep)  // NOLINT: made from any such callable
      : object_(&keep), call_([](void* object, std::string_view line) {
          if constexpr (std::is_same_v<decltype((*static_cast<Keep*>(object))(line)), bool>)
            return (*static_cast<Keep*>(object))(line) ? LineFate::Keep : LineFate::Drop;
          else
            return (*static_cast<Keep*>(object))(line);
        }) {}
  LineFate operator()(std::string_view line) const { return call_(object_, line); }

 private:
  void* object_;
  LineFate (*call_)(void*, std::string_view);
};

// Copies `source` to `copy` line by line, as ReadLineStart with CopyRestOfLine or
// SkipRestOfLine would, up to the end of the data: `keep` is given each line's first 255
// characters in turn (an empty file has one empty line) and says whether the whole line goes
// to the copy, with a CR LF; a held line is taken back out of the copy when the next one says so,
// however long it was. The lines lying whole in what was read ahead are looked at there, and
// runs of kept ones that already end in CR LF go over in one piece. What follows a Ctrl-Z (the
// end of the data) goes to the copy unchanged, the Ctrl-Z first.
void FilterLines(TextFile& source, TextFile& copy, LineKeeper keep, const Where& where = Where::current());

// Skips blanks, reads a signed 32-bit decimal (error 106 when it is none; 0 at the end), then
// skips the rest of the line.
void ReadInteger(TextFile& file, int32_t& value, const Where& where = Where::current());
// True at the end of the data or before a Ctrl-Z.
bool AtEndOfFile(TextFile& file, const Where& where = Where::current());

void WriteText(TextFile& file, std::string_view text, const Where& where = Where::current());
void WriteLineEnd(TextFile& file, const Where& where = Where::current());

// Writes out what is buffered and closes; 103 when the file is not open. Closing a replacement
// commits it.
void CloseFile(TextFile& file, const Where& where = Where::current());

// Tested forms: the code stays pending for TakeIoResult.
void TryOpenForReading(TextFile& file);
void TryCreateForWriting(TextFile& file);
void TryOpenForAppending(TextFile& file);
void TryEraseFile(TextFile& file);

// Crash-safe replacement. The new content is written to a temporary file in the directory of
// the file replaced: `temporaryName`'s last part there, or the target's name with ".tmp"
// appended when `temporaryName` is empty. The temporary file is created new and exclusively; one
// left by a stopped run is removed first, under the lock of the directory, which the
// replacement holds until it is committed or abandoned (two runs at once take turns).
// CommitReplacement writes it out, gives it the permission bits (never set-ID or sticky), owner
// and group (where allowed) of the target as it was opened at the start, flushes it to disk,
// renames it over the target in one step (a symbolic link of the running user's or root's keeps
// pointing at the new file) and flushes the directory. Before the rename it checks that the name
// still leads to the file it began with: lines appended to it meanwhile are carried over to the
// end of the new content; any other change by someone else is refused with error 5 and a note,
// the target left as it was. Until then the target is untouched; a failed replacement removes
// its temporary file. A target that does not exist is created under its name as given, the same
// way. Only regular files are replaced, and not one without write permission (read-only).
void CreateReplacement(TextFile& file, std::string_view targetName, std::string_view temporaryName,
                       const Where& where = Where::current());
// A rewrite: CreateReplacement of `copy`, and `source` opened for reading on the same file,
// reading it as it was at this moment (what is appended later is carried over at commit).
void OpenRewrite(TextFile& source, TextFile& copy, std::string_view targetName, std::string_view temporaryName,
                 const Where& where = Where::current());
void CommitReplacement(TextFile& file, const Where& where = Where::current());

}  // namespace vz
