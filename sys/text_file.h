// Text files: CR LF written; CR LF, a lone CR or a lone LF end a line when reading; Ctrl-Z
// (byte 26) ends the data. Names are resolved case-insensitively against the disk.
//
// Every operation is automatic: a failure (or an error still pending from an earlier tested
// operation) ends the program with its run-time error at the caller's place. The Try forms are
// tested: they leave the code for the caller, who takes it with TakeIoResult. While a code is
// pending, reads and writes do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sys/runtime.h"
#include "sys/short_text.h"

namespace vz {

enum class FileMode : uint8_t { Closed, Reading, Writing };

struct TextFile {
  std::string Name;                 // the bound name, as given
  FileMode Mode = FileMode::Closed;
  int Handle = -1;
  bool Appending = false;           // an append goes out in one write at close
  std::string Buffer;               // read-ahead or pending output
  size_t Position = 0;              // next unread byte of Buffer
  bool EndOfData = false;           // the disk has nothing more, or a Ctrl-Z was met
  std::string ReplaceTarget;        // set by CreateReplacement: the file this one will replace
};

void BindFile(TextFile& file, std::string_view name);

void OpenForReading(TextFile& file, const Where& where = Where::current());
void CreateForWriting(TextFile& file, const Where& where = Where::current());
// Writing starts at the end, or at a Ctrl-Z in the last 128 bytes (the file is cut there);
// a last line without its line end gets one first.
void OpenForAppending(TextFile& file, const Where& where = Where::current());

// Up to 255 characters of the next line (the rest of the line is skipped). At the end, or at a
// Ctrl-Z (never consumed), an empty line.
void ReadLine(TextFile& file, ShortText& line, const Where& where = Where::current());
// The next line whole, however long: for copies that must not cut other modules' lines.
void ReadWholeLine(TextFile& file, std::string& line, const Where& where = Where::current());
// Skips blanks, reads a signed 32-bit decimal (error 106 when it is none; 0 at the end), then
// skips the rest of the line.
void ReadInteger(TextFile& file, int32_t& value, const Where& where = Where::current());
bool AtEndOfFile(TextFile& file, const Where& where = Where::current());

void WriteText(TextFile& file, std::string_view text, const Where& where = Where::current());
void WriteInteger(TextFile& file, int32_t value, const Where& where = Where::current());
void WriteLineEnd(TextFile& file, const Where& where = Where::current());

// Writes out what is buffered and closes; 103 when the file is not open.
void CloseFile(TextFile& file, const Where& where = Where::current());
void EraseFile(TextFile& file, const Where& where = Where::current());
// Renames the bound file; the file is then bound to the new name.
void RenameFile(TextFile& file, std::string_view newName, const Where& where = Where::current());

// Tested forms: the code stays pending for TakeIoResult.
void TryOpenForReading(TextFile& file);
void TryCreateForWriting(TextFile& file);
void TryOpenForAppending(TextFile& file);
void TryEraseFile(TextFile& file);

// Crash-safe replacement. The new content is written to `temporaryName` (created or emptied);
// CommitReplacement closes it, flushes it to disk, gives it the target's permission bits, owner
// and group, renames it over the target in one step (a symbolic link's target is replaced, the
// link stays) and flushes the directory. Until then the target is untouched.
void CreateReplacement(TextFile& file, std::string_view targetName, std::string_view temporaryName,
                       const Where& where = Where::current());
void CommitReplacement(TextFile& file, const Where& where = Where::current());

}  // namespace vz
