#include "sys/text_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#include "base/word_scan.h"
#include "sys/file_names.h"
#include "sys/file_rights.h"
#include "sys/file_system.h"
#include "sys/text_file_io.h"

namespace vz {

using namespace text_file_io;

namespace {

constexpr char CtrlZ = 26;
constexpr size_t AppendWindow = 128;  // a Ctrl-Z this close to the end cuts the file
constexpr size_t NumberLimit = 32;    // the longest text read as a number

enum class OpenKind { Reading, Writing, Appending };

bool Blocked() { return Runtime.PendingError != 0; }

bool Readable(const TextFile& file) {
  if (file.Mode == FileMode::Reading) return true;
  SetIoError(run_error::FileNotOpenForInput);
  return false;
}

bool Writable(const TextFile& file) {
  if (file.Mode == FileMode::Writing) return true;
  SetIoError(run_error::FileNotOpenForOutput);
  return false;
}

// False at the end of the data (or with a read failure pending).
bool Refill(TextFile& file) {
  file.Position = 0;
  if (file.EndOfData) {
    file.Buffer.clear();
    return false;
  }
  size_t want = BufferSize;
  if (file.ReadLimit >= 0) {
    const off_t left = file.ReadLimit - file.BytesRead;
    if (left <= 0) {
      file.EndOfData = true;
      file.Buffer.clear();
      return false;
    }
    want = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(BufferSize)));
  }
  CheckStopRequests();
  file.Buffer.resize(want);
  ssize_t got = TheFileSystem().Read(file.Handle, file.Buffer.data(), file.Buffer.size());
  if (got <= 0) {
    int err = errno;
    file.Buffer.clear();
    if (got < 0) {
      Fail(err);
    } else {
      file.EndOfData = true;
    }
    return false;
  }
  file.Buffer.resize(static_cast<size_t>(got));
  file.BytesRead += static_cast<off_t>(got);
  return true;
}

// The next byte without taking it; -1 at the end.
int Peek(TextFile& file) {
  if (file.Position >= file.Buffer.size() && !Refill(file)) return -1;
  return static_cast<unsigned char>(file.Buffer[file.Position]);
}

// The first CR, LF or Ctrl-Z in [from, to), or `to`.
const char* FindLineEnd(const char* from, const char* to) {
  return word_scan::FindFirst(from, to, [](const auto& block) {
    return block.Equal('\r') | block.Equal('\n') | block.Equal(CtrlZ);
  });
}

// The rest of the current line, past its line end, as much of it as `line` takes kept there. A
// Ctrl-Z ends the line and stays.
void TakeLine(TextFile& file, ShortText& line) {
  line.clear();
  for (;;) {
    if (file.Position >= file.Buffer.size() && !Refill(file)) return;
    const char* data = file.Buffer.data();
    const size_t size = file.Buffer.size();
    const size_t stop = static_cast<size_t>(FindLineEnd(data + file.Position, data + size) - data);
    line.append(std::string_view(data + file.Position, stop - file.Position));
    file.Position = stop;
    if (stop == size) continue;
    const char end = data[stop];
    if (end == CtrlZ) return;
    ++file.Position;
    if (end == '\r' && Peek(file) == '\n') ++file.Position;
    return;
  }
}

// Past the line end at the reading position (CR LF, CR or LF); a Ctrl-Z stays.
void TakeLineEnd(TextFile& file) {
  const int end = Peek(file);
  if (end < 0 || end == CtrlZ) return;
  ++file.Position;
  if (end == '\r' && Peek(file) == '\n') ++file.Position;
}

// The rest of the current line, up to its end, handed over piece by piece to `sink`, then past
// its line end. A piece the sink failed to write ends it at once: a full disk is never followed
// by reading the rest of a line however long.
template <typename Sink>
void TakeRestOfLine(TextFile& file, Sink sink) {
  for (;;) {
    if (file.Position >= file.Buffer.size() && !Refill(file)) break;
    const char* data = file.Buffer.data();
    const size_t size = file.Buffer.size();
    const size_t stop = static_cast<size_t>(FindLineEnd(data + file.Position, data + size) - data);
    sink(std::string_view(data + file.Position, stop - file.Position));
    file.Position = stop;
    if (Blocked()) return;
    if (stop < size) break;
  }
  TakeLineEnd(file);
  file.LineOpen = false;
}

// As much of the next line as `line` takes; the rest stays unread.
void TakeLineStart(TextFile& file, ShortText& line) {
  line.clear();
  while (line.Room() > 0) {
    if (file.Position >= file.Buffer.size() && !Refill(file)) break;
    const char* data = file.Buffer.data();
    const size_t size = std::min(file.Buffer.size(), file.Position + line.Room());
    const size_t stop = static_cast<size_t>(FindLineEnd(data + file.Position, data + size) - data);
    line.append(std::string_view(data + file.Position, stop - file.Position));
    file.Position = stop;
    if (stop < size) break;
  }
  file.LineOpen = true;
}

bool ParseInt32(std::string_view text, int32_t& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

void ReadIntegerBody(TextFile& file, int32_t& value) {
  value = 0;
  if (Blocked() || !Readable(file)) return;
  int c;
  while ((c = Peek(file)) >= 0 && c != CtrlZ && c <= ' ') ++file.Position;
  if (c < 0 || c == CtrlZ) return;  // nothing more: 0, no error
  std::string token;
  size_t length = 0;
  while ((c = Peek(file)) > ' ') {
    if (length++ < NumberLimit) token.push_back(static_cast<char>(c));
    ++file.Position;
  }
  if (length > NumberLimit || !ParseInt32(token, value)) {
    value = 0;
    SetIoError(run_error::BadNumericFormat);
    return;
  }
  ShortText rest;  // dropped
  TakeLine(file, rest);
}

void ReadLineBody(TextFile& file, ShortText& line) {
  line.clear();
  if (Blocked() || !Readable(file)) return;
  TakeLine(file, line);
}

void WriteBody(TextFile& file, std::string_view text) {
  if (Blocked() || !Writable(file)) return;
  file.Buffer.append(text);
  if (!file.Appending && file.Buffer.size() >= BufferSize) WriteOut(file);
}

// An append: cut at a Ctrl-Z near the end, end a last line that has no line end, then write
// everything in one call at the end of the file.
bool WriteAppended(TextFile& file) {
  if (file.Buffer.empty()) return true;
  FileSystem& fs = TheFileSystem();
  struct stat status{};
  if (fs.HandleStatus(file.Handle, status) != 0) {
    Fail(errno);
    return false;
  }
  const off_t size = status.st_size;
  if (size > 0) {
    char tail[AppendWindow + 1];  // the window and the byte before it
    const size_t span = static_cast<size_t>(std::min<off_t>(size, AppendWindow + 1));
    const off_t tailStart = size - static_cast<off_t>(span);
    ssize_t got = fs.ReadAt(file.Handle, tail, span, tailStart);
    if (got != static_cast<ssize_t>(span)) {
      Fail(got < 0 ? errno : EIO);
      return false;
    }
    size_t end = span;
    for (size_t i = span > AppendWindow ? span - AppendWindow : 0; i < span; ++i) {
      if (tail[i] == CtrlZ) {
        end = i;
        break;
      }
    }
    if (end < span && fs.Truncate(file.Handle, tailStart + static_cast<off_t>(end)) != 0) {
      Fail(errno);
      return false;
    }
    if (end > 0 && tail[end - 1] != '\r' && tail[end - 1] != '\n') file.Buffer.insert(0, "\r\n");
  }
  const off_t before = fs.HandleStatus(file.Handle, status) == 0 ? status.st_size : -1;
  size_t written = 0;
  if (WriteOut(file, &written)) return true;
  // A write cut short (a full disk) is taken back, so no half line stays in the file; only when
  // the file ends where this write left it, so another program's line is never cut.
  if (written > 0 && before >= 0 && fs.HandleStatus(file.Handle, status) == 0 &&
      status.st_size == before + static_cast<off_t>(written))
    fs.Truncate(file.Handle, before);
  return false;
}

void OpenBody(TextFile& file, OpenKind kind) {
  if (Blocked()) return;
  if (file.Mode != FileMode::Closed && !CloseOpenFile(file)) return;
  ResolvedName name = ResolveName(file.Name);
  if (FailedLookUp(name)) return;
  int flags = 0;
  switch (kind) {
    case OpenKind::Reading: flags |= O_RDONLY; break;
    case OpenKind::Writing: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenKind::Appending: flags |= O_RDWR | O_APPEND; break;
  }
  struct stat status{};
  std::string refusal;
  int handle = OpenRegular(name.Path, flags, 0666, status, refusal);
  if (handle < 0) {
    FailOpen(errno, refusal, name.DirectoryMissing);
    return;
  }
  file.Handle = handle;
  file.Mode = kind == OpenKind::Reading ? FileMode::Reading : FileMode::Writing;
  file.Appending = kind == OpenKind::Appending;
  file.Buffer.clear();
  file.Buffer.reserve(BufferSize);
  file.Position = 0;
  file.EndOfData = false;
  file.ReadLimit = -1;
  file.BytesRead = 0;
  file.LineOpen = false;
}

void CloseBody(TextFile& file) {
  if (Blocked()) return;
  if (file.Mode == FileMode::Closed) {
    SetIoError(run_error::FileNotOpen);
    return;
  }
  CloseOpenFile(file);
}

void EraseBody(TextFile& file) {
  if (Blocked()) return;
  ResolvedName name = ResolveName(file.Name);
  if (FailedLookUp(name)) return;
  FileSystem& fs = TheFileSystem();
  // A file without write permission is read-only, as the DOS attribute was: not erased.
  struct stat status{};
  if (fs.LinkStatus(name.Path, status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0) {
    Refuse(EACCES, name.Path + " is read-only: not erased");
    return;
  }
  if (fs.Unlink(name.Path) != 0) Fail(errno, name.DirectoryMissing);
}

}  // namespace

namespace text_file_io {

void Fail(int err, bool directoryMissing) {
  SetIoError(err == ENOENT && directoryMissing ? run_error::PathNotFound : DosErrorFromErrno(err));
  if (err == EACCES || err == EPERM) {
    if (std::string working = WorkingAsOwnerNote(); !working.empty()) AddUserNote(working);
  }
}

void Refuse(int err, const std::string& note) {
  AddUserNote(note);
  SetIoError(DosErrorFromErrno(err));
}

bool FailedLookUp(const ResolvedName& name) {
  if (name.Error == 0) return false;
  if (!name.Conflict.empty()) AddUserNote(name.Conflict);
  Fail(name.Error);
  return true;
}

bool WriteOut(TextFile& file, size_t* written) {
  size_t done = 0;
  while (done < file.Buffer.size()) {
    ssize_t wrote = TheFileSystem().Write(file.Handle, file.Buffer.data() + done, file.Buffer.size() - done);
    if (wrote <= 0) {
      int err = wrote < 0 ? errno : ENOSPC;
      if (written != nullptr) *written = done;
      file.Buffer.clear();
      Fail(err);
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  file.Buffer.clear();
  return true;
}

void Release(TextFile& file) {
  if (file.Handle >= 0) TheFileSystem().Close(file.Handle);
  file.Handle = -1;
  file.Mode = FileMode::Closed;
  file.Appending = false;
  std::string().swap(file.Buffer);  // an idle file holds no buffer
  file.Position = 0;
  file.EndOfData = false;
  file.ReadLimit = -1;
  file.BytesRead = 0;
  file.LineOpen = false;
  file.ReplaceTarget.clear();
  file.TemporaryPath.clear();
  if (file.OriginalHandle >= 0) TheFileSystem().Close(file.OriginalHandle);
  file.OriginalHandle = -1;
  file.Lock.Release();
}

bool CloseOpenFile(TextFile& file) {
  if (!file.TemporaryPath.empty()) return Commit(file);
  bool written = true;
  if (file.Mode == FileMode::Writing) written = file.Appending ? WriteAppended(file) : WriteOut(file);
  const int handle = std::exchange(file.Handle, -1);
  Release(file);
  if (TheFileSystem().Close(handle) != 0 && written) {
    Fail(errno);
    return false;
  }
  return written;
}

}  // namespace text_file_io

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this == &other) return *this;
  if (!TemporaryPath.empty()) {
    Abandon(*this);
  } else {
    Release(*this);
  }
  Name = std::move(other.Name);
  Mode = std::exchange(other.Mode, FileMode::Closed);
  Handle = std::exchange(other.Handle, -1);
  Appending = std::exchange(other.Appending, false);
  Buffer = std::move(other.Buffer);
  Position = std::exchange(other.Position, 0);
  EndOfData = std::exchange(other.EndOfData, false);
  ReadLimit = std::exchange(other.ReadLimit, -1);
  BytesRead = std::exchange(other.BytesRead, 0);
  LineOpen = std::exchange(other.LineOpen, false);
  ReplaceTarget = std::move(other.ReplaceTarget);
  TemporaryPath = std::move(other.TemporaryPath);
  OriginalHandle = std::exchange(other.OriginalHandle, -1);
  Original = other.Original;
  OriginalIdentity = other.OriginalIdentity;
  Lock = std::move(other.Lock);
  other.ReplaceTarget.clear();
  other.TemporaryPath.clear();
  return *this;
}

TextFile::~TextFile() {
  if (!TemporaryPath.empty()) {
    Abandon(*this);
  } else {
    Release(*this);
  }
}

void BindFile(TextFile& file, std::string_view name) { file.Name = std::string(name); }

void OpenForReading(TextFile& file, const Where& where) {
  OpenBody(file, OpenKind::Reading);
  CheckIo(where);
}

void OpenForAppending(TextFile& file, const Where& where) {
  OpenBody(file, OpenKind::Appending);
  CheckIo(where);
}

void ReadLine(TextFile& file, ShortText& line, const Where& where) {
  ReadLineBody(file, line);
  CheckIo(where);
}

void ReadLineStart(TextFile& file, ShortText& start, const Where& where) {
  start.clear();
  if (!Blocked() && Readable(file)) {
    if (file.LineOpen) TakeRestOfLine(file, [](std::string_view) {});
    TakeLineStart(file, start);
  }
  CheckIo(where);
}

void CopyRestOfLine(TextFile& file, TextFile& copy, const Where& where) {
  if (!Blocked() && Readable(file) && Writable(copy)) {
    TakeRestOfLine(file, [&copy](std::string_view piece) {
      if (!piece.empty()) WriteBody(copy, piece);
    });
    WriteBody(copy, "\r\n");
  }
  CheckIo(where);
}

void SkipRestOfLine(TextFile& file, const Where& where) {
  if (!Blocked() && Readable(file)) TakeRestOfLine(file, [](std::string_view) {});
  CheckIo(where);
}

namespace {

// A line whose fate waits for the next line's. While it lies in the run of kept lines not yet
// copied it is taken back by cutting the run short; once that run has gone over without it, it
// is copied from the source's disk (by place, in pieces) when the next line keeps it.
struct HeldLine {
  bool Pending = false;
  bool InRun = false;     // its bytes, with their CR LF, are part of the run not yet copied
  bool InBuffer = false;  // it lies in what the filter of buffered lines is looking at
  size_t Start = 0;       // where it starts there, while InBuffer
  off_t Offset = 0;       // where it starts in the source, once not InBuffer
  off_t Length = 0;       // its characters, without the line end
};

// The place in the source of the byte at `position` of what was read ahead.
off_t SourceOffset(const TextFile& source, size_t position) {
  return source.BytesRead - static_cast<off_t>(source.Buffer.size()) + static_cast<off_t>(position);
}

// Copies the held line, which is no longer in what was read ahead, from the source's disk.
void CopyHeldLine(TextFile& source, TextFile& copy, const HeldLine& held) {
  std::string piece;
  for (off_t at = held.Offset, end = held.Offset + held.Length; at < end && !Blocked();) {
    piece.resize(static_cast<size_t>(std::min<off_t>(end - at, static_cast<off_t>(BufferSize))));
    const ssize_t got = TheFileSystem().ReadAt(source.Handle, piece.data(), piece.size(), at);
    if (got <= 0) {
      Fail(got < 0 ? errno : EIO);  // the source is locked and no shorter than it was read
      return;
    }
    WriteBody(copy, std::string_view(piece.data(), static_cast<size_t>(got)));
    at += static_cast<off_t>(got);
  }
  WriteBody(copy, "\r\n");
}

// The held line, outside the run, goes to the copy unless `fate` takes it back.
void SettleHeldLine(TextFile& source, TextFile& copy, HeldLine& held, LineFate fate) {
  if (!held.Pending) return;
  held.Pending = false;
  if (fate == LineFate::DropWithHeld) return;
  if (!held.InBuffer) return CopyHeldLine(source, copy, held);
  WriteBody(copy, std::string_view(source.Buffer.data() + held.Start, static_cast<size_t>(held.Length)));
  WriteBody(copy, "\r\n");
}

// The lines of `source` that lie whole in what was read ahead, with their line ends; stops at
// a line not all there yet (a CR as the last byte may be half of a CR LF), at a Ctrl-Z, or when
// a code is pending. True when it looked at a line.
bool FilterBufferedLines(TextFile& source, TextFile& copy, LineKeeper& keep, HeldLine& held) {
  if (Blocked() || !Readable(source) || !Writable(copy) || source.LineOpen) return false;
  const char* const data = source.Buffer.data();
  const size_t size = source.Buffer.size();
  bool looked = false;
  size_t run = source.Position;  // kept lines ending in CR LF, not yet copied, start here
  while (source.Position < size) {
    const size_t start = source.Position;
    const size_t stop = static_cast<size_t>(FindLineEnd(data + start, data + size) - data);
    if (stop + 1 >= size || data[stop] == CtrlZ) break;
    const bool crLf = data[stop] == '\r' && data[stop + 1] == '\n';
    source.Position = stop + (crLf ? 2 : 1);
    looked = true;
    const std::string_view line(data + start, stop - start);
    const LineFate fate = keep(line.substr(0, ShortText::Capacity));
    if (held.Pending && held.InRun) {
      held.Pending = false;
      if (fate == LineFate::DropWithHeld) {  // the run ends before the held line
        if (held.Start > run) WriteBody(copy, std::string_view(data + run, held.Start - run));
        run = source.Position;
        continue;
      }
    } else if (held.Pending) {
      if (start > run) WriteBody(copy, std::string_view(data + run, start - run));
      run = start;
      SettleHeldLine(source, copy, held, fate);
    }
    const bool kept = fate == LineFate::Keep || fate == LineFate::Hold;
    if (fate == LineFate::Hold)
      held = HeldLine{true, crLf, true, start, 0, static_cast<off_t>(stop - start)};
    if (kept && crLf) continue;
    if (start > run) WriteBody(copy, std::string_view(data + run, start - run));
    if (kept && fate != LineFate::Hold) {
      WriteBody(copy, line);
      WriteBody(copy, "\r\n");
    }
    run = source.Position;
    if (Blocked()) return true;
  }
  // A line still held leaves the run: what is read ahead next no longer holds it.
  const size_t runEnd = held.Pending && held.InRun ? held.Start : source.Position;
  if (held.InBuffer) held.Offset = SourceOffset(source, held.Start);
  held.InRun = held.InBuffer = false;
  if (runEnd > run) WriteBody(copy, std::string_view(data + run, runEnd - run));
  return looked;
}

// Everything from the reading position to the end of the data, as it is.
void CopyRestAsItIs(TextFile& source, TextFile& copy) {
  while (!Blocked() && Peek(source) >= 0) {
    WriteBody(copy, std::string_view(source.Buffer).substr(source.Position));
    source.Position = source.Buffer.size();
  }
}

}  // namespace

void FilterLines(TextFile& source, TextFile& copy, LineKeeper keep, const Where& where) {
  ShortText start;
  HeldLine held;
  for (bool looked = false;;) {
    looked = FilterBufferedLines(source, copy, keep, held) || looked;
    CheckIo(where);
    if (looked && AtEndOfFile(source, where)) break;
    // The next line the ordinary way: the first of the list, one longer than what is read
    // ahead, or one whose end is still on the disk.
    const off_t offset = SourceOffset(source, source.Position);
    ReadLineStart(source, start, where);
    looked = true;
    const LineFate fate = keep(start);
    SettleHeldLine(source, copy, held, fate);
    if (fate == LineFate::Keep) {
      WriteText(copy, start, where);
      CopyRestOfLine(source, copy, where);
    } else if (fate == LineFate::Hold) {
      off_t length = static_cast<off_t>(start.size());
      if (!Blocked() && Readable(source))
        TakeRestOfLine(source, [&length](std::string_view piece) { length += static_cast<off_t>(piece.size()); });
      held = HeldLine{true, false, false, 0, offset, length};
    } else {
      SkipRestOfLine(source, where);
    }
    CheckIo(where);
  }
  // The last line held has no line after it to take it back.
  SettleHeldLine(source, copy, held, LineFate::Keep);
  // After a Ctrl-Z, DOS's end of the data, come bytes LORD never reads: kept as they are.
  CopyRestAsItIs(source, copy);
  CheckIo(where);
}

void ReadInteger(TextFile& file, int32_t& value, const Where& where) {
  ReadIntegerBody(file, value);
  CheckIo(where);
}

bool AtEndOfFile(TextFile& file, const Where& where) {
  bool atEnd = true;
  if (!Blocked() && Readable(file)) {
    int c = Peek(file);
    atEnd = c < 0 || c == CtrlZ;
  }
  CheckIo(where);
  return atEnd;
}

void WriteText(TextFile& file, std::string_view text, const Where& where) {
  WriteBody(file, text);
  CheckIo(where);
}

void WriteLineEnd(TextFile& file, const Where& where) {
  WriteBody(file, "\r\n");
  CheckIo(where);
}

void CloseFile(TextFile& file, const Where& where) {
  CloseBody(file);
  CheckIo(where);
}

void TryOpenForReading(TextFile& file) { OpenBody(file, OpenKind::Reading); }
void TryCreateForWriting(TextFile& file) { OpenBody(file, OpenKind::Writing); }
void TryOpenForAppending(TextFile& file) { OpenBody(file, OpenKind::Appending); }
void TryEraseFile(TextFile& file) { EraseBody(file); }

}  // namespace vz
