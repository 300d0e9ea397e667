#include "sys/change_diff.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sys/file_system.h"
#include "sys/platform.h"
#include "sys/probes.h"
#include "sys/text_file.h"

namespace vz {

namespace {

constexpr int ContextLines = 3;
constexpr size_t ChunkSize = 64 * 1024;
constexpr char CtrlZ = 26;
constexpr size_t MostKeptPieces = 4096;  // a unit's new bytes kept in memory, at most

struct Hunk {
  long long OldStart = 0, OldCount = 0, NewStart = 0, NewCount = 0;
};

// Reads bytes of the old file by offset; a failure ends the program with its run-time error.
class OldBytes {
 public:
  explicit OldBytes(int handle) : handle_(handle) {}

  // Hands [from, to) to `take` in pieces.
  template <typename Take>
  void Read(off_t from, off_t to, Take take) {
    std::string piece;
    while (from < to) {
      piece.resize(static_cast<size_t>(std::min<off_t>(to - from, static_cast<off_t>(ChunkSize))));
      const ssize_t got = TheFileSystem().ReadAt(handle_, piece.data(), piece.size(), from);
      if (got <= 0) Fail(got < 0 ? errno : EIO);
      take(std::string_view(piece.data(), static_cast<size_t>(got)));
      from += static_cast<off_t>(got);
    }
  }

  // The offset of the first LF in [from, to), or -1; reads ahead through a window of its own.
  off_t FindLineFeed(off_t from, off_t to) {
    while (from < to) {
      Window(from);
      const size_t at = static_cast<size_t>(from - windowStart_);
      const size_t end = static_cast<size_t>(std::min(to, windowStart_ + static_cast<off_t>(window_.size())) - windowStart_);
      if (const void* found = std::memchr(window_.data() + at, '\n', end - at))
        return windowStart_ + static_cast<off_t>(static_cast<const char*>(found) - window_.data());
      from = windowStart_ + static_cast<off_t>(end);
    }
    return -1;
  }

  char ByteAt(off_t at) {
    Window(at);
    return window_[static_cast<size_t>(at - windowStart_)];
  }

 private:
  // The window holds `at` (a byte of the file) afterwards.
  void Window(off_t at) {
    if (at >= windowStart_ && at < windowStart_ + static_cast<off_t>(window_.size())) return;
    window_.resize(ChunkSize);
    const ssize_t got = TheFileSystem().ReadAt(handle_, window_.data(), window_.size(), at);
    if (got <= 0) Fail(got < 0 ? errno : EIO);
    window_.resize(static_cast<size_t>(got));
    windowStart_ = at;
  }

  [[noreturn]] static void Fail(int err) {
    SetIoError(DosErrorFromErrno(err));
    CheckIo();
    throw ProgramHalt{};  // not reached: CheckIo ends the program
  }

  int handle_;
  std::string window_;
  off_t windowStart_ = 0;
};

// Writes lines each with a leading mark (' ', '-', '+'), and the "no newline" note after a last
// line that has no line end.
class MarkedLines {
 public:
  MarkedLines(const DiffSink& sink, char mark) : sink_(sink), mark_(mark) {}
  void Put(std::string_view bytes) {
    while (!bytes.empty()) {
      if (atLineStart_) sink_(std::string_view(&mark_, 1));
      const size_t end = bytes.find('\n');
      const size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
      sink_(bytes.substr(0, take));
      atLineStart_ = end != std::string_view::npos;
      bytes.remove_prefix(take);
    }
  }
  void Finish() {
    if (!atLineStart_) sink_("\n\\ No newline at end of file\n");
    atLineStart_ = true;
  }

 private:
  const DiffSink& sink_;
  char mark_;
  bool atLineStart_ = true;
};

// Turns the way from the old file to the new one, given as steps over the old file's bytes in
// order (Same: kept as they are; Drop: left out; Insert: new bytes), into a unified diff's hunks.
// Counting (no hunks given) works out each hunk's line numbers; writing (the counted hunks given)
// writes them. Both go through the same steps, so they agree.
class DiffEngine {
 public:
  // Counting: `counted` gets the hunks. Writing: `hunks` are written to `sink`.
  DiffEngine(OldBytes& old, std::vector<Hunk>* counted, const std::vector<Hunk>* hunks, const DiffSink* sink)
      : old_(old), counted_(counted), hunks_(hunks), sink_(sink) {}

  void Same(off_t from, off_t to) {
    if (from >= to) return;
    if (same_ && same_->second == from) {
      same_->second = to;
      return;
    }
    FlushSame();
    same_ = {from, to};
  }

  void Drop(off_t from, off_t to) {
    FlushSame();
    if (from >= to) return;
    OpenUnit();
    unit_.Changed = true;
    for (off_t at = from; (at = old_.FindLineFeed(at, to)) >= 0; ++at) ++unit_.OldLines;
    unit_.OldEnd = to;
    oldPosition_ = to;
    oldAtLineStart_ = old_.ByteAt(to - 1) == '\n';
    CloseUnitAtLineStart();
  }

  void Insert(std::string_view text) {
    FlushSame();
    if (text.empty()) return;
    OpenUnit();
    unit_.Changed = true;
    AddPiece({0, 0, std::string(text)});
    unit_.NewLines += std::count(text.begin(), text.end(), '\n');
    newAtLineStart_ = text.back() == '\n';
    CloseUnitAtLineStart();
  }

  void End() {
    FlushSame();
    if (unitOpen_) {
      // Last lines without a line end.
      if (!oldAtLineStart_) ++unit_.OldLines;
      if (!newAtLineStart_) ++unit_.NewLines;
      CloseUnit();
    }
    if (!hunkOpen_) return;
    if (counted_ != nullptr) {
      const long long trailing = std::min<long long>(ContextLines, equalRun_);
      hunk_.OldCount += trailing;
      hunk_.NewCount += trailing;
      counted_->push_back(hunk_);
    } else {
      WriteContext(gap_.begin(), gap_.begin() + std::min<ptrdiff_t>(ContextLines, std::ssize(gap_)));
    }
    hunkOpen_ = false;
  }

 private:
  struct Piece {
    off_t From, To;    // old bytes kept, when Text is empty
    std::string Text;  // new bytes
  };
  // Old and new bytes between two places where both files are at a line start.
  struct Unit {
    bool Changed = false;
    off_t OldBegin = 0, OldEnd = 0;
    std::vector<Piece> Pieces;  // the new bytes
    long long OldLines = 0, NewLines = 0;
  };
  struct Line {
    off_t From, To;
  };

  // The new bytes of the unit: kept until it closes, to be written after its removed lines. A
  // unit of very many lines (only lines ended by a lone CR make one) is written as it comes
  // instead, its added lines before its removed ones, so memory stays bounded.
  void AddPiece(Piece piece) {
    if (counted_ != nullptr) return;
    if (added_) {
      WritePiece(piece);
      return;
    }
    unit_.Pieces.push_back(std::move(piece));
    if (unit_.Pieces.size() <= MostKeptPieces || !unit_.Changed) return;
    WriteLead();
    added_.emplace(*sink_, '+');
    for (const Piece& kept : unit_.Pieces) WritePiece(kept);
    unit_.Pieces.clear();
  }

  void WritePiece(const Piece& piece) {
    if (!piece.Text.empty()) added_->Put(piece.Text);
    else old_.Read(piece.From, piece.To, [&](std::string_view bytes) { added_->Put(bytes); });
  }

  void OpenUnit() {
    if (unitOpen_) return;
    unitOpen_ = true;
    unit_ = Unit{};
    unit_.OldBegin = unit_.OldEnd = oldPosition_;
  }

  void CloseUnitAtLineStart() {
    if (unitOpen_ && oldAtLineStart_ && newAtLineStart_) CloseUnit();
  }

  void FlushSame() {
    if (!same_) return;
    auto [from, to] = *same_;
    same_.reset();
    oldPosition_ = to;
    if (unitOpen_) {
      // The unit goes on up to the first line end, which both files then share.
      const off_t lineFeed = old_.FindLineFeed(from, to);
      const off_t end = lineFeed >= 0 ? lineFeed + 1 : to;
      AddPiece({from, end, {}});
      unit_.OldEnd = end;
      oldAtLineStart_ = newAtLineStart_ = lineFeed >= 0;
      if (lineFeed < 0) return;
      ++unit_.OldLines;
      ++unit_.NewLines;
      CloseUnit();
      from = end;
    }
    while (from < to) {
      const off_t lineFeed = old_.FindLineFeed(from, to);
      if (lineFeed < 0) {
        OpenUnit();
        unit_.OldBegin = from;
        AddPiece({from, to, {}});
        unit_.OldEnd = to;
        oldAtLineStart_ = newAtLineStart_ = false;
        return;
      }
      EqualLine({from, lineFeed + 1});
      from = lineFeed + 1;
    }
  }

  void CloseUnit() {
    unitOpen_ = false;
    if (unit_.Changed) {
      ChangedUnit();
    } else {
      EqualLine({unit_.OldBegin, unit_.OldEnd});
    }
  }

  void EqualLine(Line line) {
    ++oldDone_;
    ++newDone_;
    ++equalRun_;
    if (counted_ != nullptr) {
      if (hunkOpen_ && equalRun_ > 2 * ContextLines) {
        hunk_.OldCount += ContextLines;
        hunk_.NewCount += ContextLines;
        counted_->push_back(hunk_);
        hunkOpen_ = false;
      }
      return;
    }
    recent_.push_back(line);
    if (recent_.size() > ContextLines) recent_.pop_front();
    if (!hunkOpen_) return;
    gap_.push_back(line);
    if (std::ssize(gap_) > 2 * ContextLines) {
      WriteContext(gap_.begin(), gap_.begin() + ContextLines);
      gap_.clear();
      hunkOpen_ = false;
    }
  }

  void ChangedUnit() {
    const long long lead = std::min<long long>(ContextLines, equalRun_);
    if (counted_ != nullptr) {
      if (hunkOpen_) {
        hunk_.OldCount += equalRun_ + unit_.OldLines;
        hunk_.NewCount += equalRun_ + unit_.NewLines;
      } else {
        hunk_ = {oldDone_ - lead + 1, lead + unit_.OldLines, newDone_ - lead + 1, lead + unit_.NewLines};
      }
    } else if (added_) {
      added_->Finish();
      added_.reset();
      WriteRemoved();
    } else {
      WriteLead();
      WriteRemoved();
      MarkedLines added(*sink_, '+');
      for (const Piece& piece : unit_.Pieces) {
        if (!piece.Text.empty()) added.Put(piece.Text);
        else old_.Read(piece.From, piece.To, [&](std::string_view bytes) { added.Put(bytes); });
      }
      added.Finish();
    }
    hunkOpen_ = true;
    equalRun_ = 0;
    oldDone_ += unit_.OldLines;
    newDone_ += unit_.NewLines;
  }

  static std::string Range(long long start, long long count) {
    if (count == 1) return std::to_string(start);
    return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
  }

  void WriteHeader() {
    const Hunk& hunk = (*hunks_)[nextHunk_++];
    (*sink_)("@@ -" + Range(hunk.OldStart, hunk.OldCount) + " +" + Range(hunk.NewStart, hunk.NewCount) + " @@\n");
  }

  template <typename Iterator>
  void WriteContext(Iterator from, Iterator to) {
    for (; from != to; ++from) {
      MarkedLines lines(*sink_, ' ');
      old_.Read(from->From, from->To, [&](std::string_view piece) { lines.Put(piece); });
      lines.Finish();
    }
  }

  // What comes before a changed unit's lines: the hunk's header and leading context, or the
  // context since the last change in the same hunk.
  void WriteLead() {
    if (hunkOpen_) {
      WriteContext(gap_.begin(), gap_.end());
    } else {
      WriteHeader();
      WriteContext(recent_.end() - std::min<long long>(ContextLines, equalRun_), recent_.end());
    }
    gap_.clear();
  }

  void WriteRemoved() {
    MarkedLines removed(*sink_, '-');
    old_.Read(unit_.OldBegin, unit_.OldEnd, [&](std::string_view piece) { removed.Put(piece); });
    removed.Finish();
  }

  OldBytes& old_;
  std::vector<Hunk>* counted_;
  const std::vector<Hunk>* hunks_;
  const DiffSink* sink_;
  size_t nextHunk_ = 0;

  std::optional<std::pair<off_t, off_t>> same_;  // contiguous kept bytes not yet looked at
  off_t oldPosition_ = 0;
  bool oldAtLineStart_ = true;
  bool newAtLineStart_ = true;
  bool unitOpen_ = false;
  Unit unit_;
  std::optional<MarkedLines> added_;  // a long unit's added lines, written as they come
  long long oldDone_ = 0, newDone_ = 0;  // lines before the unit
  long long equalRun_ = 0;               // equal lines since the last change
  bool hunkOpen_ = false;
  Hunk hunk_;
  std::deque<Line> recent_;  // the last equal lines: a hunk's leading context
  std::vector<Line> gap_;    // equal lines since the last change, while a hunk is open
};

// Where the reading of `file` stands in it.
off_t ReadPosition(const TextFile& file) {
  return file.BytesRead - static_cast<off_t>(file.Buffer.size()) + static_cast<off_t>(file.Position);
}

// A line of the old file as ReadLineStart and SkipRestOfLine read it: [Begin, End), its line end
// (CR LF, LF, CR or none) from ContentEnd.
struct LineSpan {
  off_t Begin, ContentEnd, End;
};

// A byte already read: from the text file's buffer where it still is.
char ByteRead(const TextFile& file, OldBytes& old, off_t at) {
  const off_t bufferStart = file.BytesRead - static_cast<off_t>(file.Buffer.size());
  if (at >= bufferStart && at < file.BytesRead) return file.Buffer[static_cast<size_t>(at - bufferStart)];
  return old.ByteAt(at);
}

LineSpan NextLine(TextFile& file, OldBytes& old, ShortText& start) {
  LineSpan span{};
  span.Begin = ReadPosition(file);
  ReadLineStart(file, start);
  SkipRestOfLine(file);
  span.End = span.ContentEnd = ReadPosition(file);
  if (span.End > span.Begin) {
    const char last = ByteRead(file, old, span.End - 1);
    if (last == '\n' || last == '\r') --span.ContentEnd;
    if (last == '\n' && span.ContentEnd > span.Begin && ByteRead(file, old, span.ContentEnd - 1) == '\r')
      --span.ContentEnd;
  }
  return span;
}

// A line kept whole: its line end becomes CR LF.
void KeepLine(DiffEngine& engine, const LineSpan& span) {
  if (span.End - span.ContentEnd == 2) {
    engine.Same(span.Begin, span.End);
  } else {
    engine.Same(span.Begin, span.ContentEnd);
    engine.Drop(span.ContentEnd, span.End);
    engine.Insert("\r\n");
  }
}

void InsertLines(DiffEngine& engine, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) engine.Insert(line + "\r\n");
}

// The old file as this pass reads it.
struct OldFile {
  TextFile Text;
  struct stat Status{};
  FileIdentity Identity;
  bool Exists = false;
};

void OpenOld(const FileChange& change, OldFile& old) {
  // A missing file is created only by a write of the whole; the others need it (error 2).
  old.Exists = change.Kind != ChangeKind::WriteWhole || FileExists(change.Name);
  if (!old.Exists) return;
  BindFile(old.Text, change.Name);
  OpenForReading(old.Text);
  FileSystem& fs = TheFileSystem();
  if (fs.HandleStatus(old.Text.Handle, old.Status) != 0 || fs.HandleIdentity(old.Text.Handle, old.Identity) != 0) {
    SetIoError(DosErrorFromErrno(errno));
    CheckIo();
  }
}

// One pass over the old file: the steps from it to the new content, into `engine`.
void WalkChange(const FileChange& change, OldFile& file, OldBytes& old, DiffEngine& engine) {
  const off_t size = file.Exists ? file.Status.st_size : 0;
  ShortText start;
  switch (change.Kind) {
    case ChangeKind::Append: {
      // As the append does it: cut at a Ctrl-Z near the end, end a last line that has none.
      off_t cut = size;
      for (off_t at = std::max<off_t>(0, size - 128); at < size; ++at) {
        if (old.ByteAt(at) == CtrlZ) {
          cut = at;
          break;
        }
      }
      engine.Same(0, cut);
      engine.Drop(cut, size);
      if (cut > 0 && old.ByteAt(cut - 1) != '\r' && old.ByteAt(cut - 1) != '\n') engine.Insert("\r\n");
      InsertLines(engine, change.Lines);
      return;
    }
    case ChangeKind::Filter: {
      file.Text.ReadLimit = size;  // as a rewrite reads it
      // As FilterLines copies: a held line goes with the next line's fate, the last one held is
      // kept, and what follows a Ctrl-Z stays as it is.
      LineRule rule = change.Rule;
      std::optional<LineSpan> held;
      do {
        const LineSpan span = NextLine(file.Text, old, start);
        const LineFate fate = rule(start).Fate;
        if (held) {
          if (fate == LineFate::DropWithHeld) engine.Drop(held->Begin, held->End);
          else KeepLine(engine, *held);
          held.reset();
        }
        if (fate == LineFate::Keep) KeepLine(engine, span);
        else if (fate == LineFate::Hold) held = span;
        else engine.Drop(span.Begin, span.End);
      } while (!AtEndOfFile(file.Text));
      if (held) KeepLine(engine, *held);
      engine.Same(ReadPosition(file.Text), size);
      InsertLines(engine, change.Lines);
      return;
    }
    case ChangeKind::Window: {
      file.Text.ReadLimit = size;
      for (int i = 1; i < change.First; ++i) {
        const LineSpan span = NextLine(file.Text, old, start);
        engine.Drop(span.Begin, span.End);
      }
      for (int i = 0; i < change.Count; ++i) {
        const LineSpan span = NextLine(file.Text, old, start);
        if (span.End > span.Begin) KeepLine(engine, span);
        else engine.Insert("\r\n");  // past the end
      }
      engine.Drop(ReadPosition(file.Text), size);
      InsertLines(engine, change.Lines);
      return;
    }
    case ChangeKind::WriteWhole: {
      // Line by line in place: an old line equal to the new one in its place stays.
      off_t from = 0;
      size_t index = 0;
      while (from < size) {
        const off_t lineFeed = old.FindLineFeed(from, size);
        const off_t to = lineFeed >= 0 ? lineFeed + 1 : size;
        const std::string wanted = index < change.Lines.size() ? change.Lines[index] + "\r\n" : std::string();
        bool same = index < change.Lines.size() && static_cast<off_t>(wanted.size()) == to - from;
        if (same) {
          std::string bytes;
          old.Read(from, to, [&](std::string_view piece) { bytes += piece; });
          same = bytes == wanted;
        }
        if (same) {
          engine.Same(from, to);
        } else {
          engine.Drop(from, to);
          if (index < change.Lines.size()) engine.Insert(wanted);
        }
        ++index;
        from = to;
      }
      for (; index < change.Lines.size(); ++index) engine.Insert(change.Lines[index] + "\r\n");
      return;
    }
    case ChangeKind::Erase:
      return;
  }
}

bool SameFileAsBefore(const struct stat& before, const FileIdentity& beforeIdentity, const OldFile& now) {
  return beforeIdentity == now.Identity && before.st_size == now.Status.st_size &&
         SameModificationTime(before, now.Status);
}

}  // namespace

std::string DiffFileName(std::string_view name) {
  // A backslash is the separator of Windows names, and stays plain there.
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 127 || c == '"' || (c == '\\' && PathSeparator == '/');
  });
  if (plain && !name.empty()) return std::string(name);
  std::string quoted = "\"";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      default:
        if (byte < ' ' || byte == 127) {
          const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                                static_cast<char>('0' + (byte & 7))};
          quoted.append(octal, sizeof octal);
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

bool WriteChangeDiff(const FileChange& change, std::string_view shownName, const DiffSink& sink) {
  if (change.Kind == ChangeKind::Erase) return false;
  std::vector<Hunk> hunks;
  struct stat first{};
  FileIdentity firstIdentity;
  bool existed = false;
  {
    OldFile file;
    OpenOld(change, file);
    OldBytes old(file.Text.Handle);
    DiffEngine counting(old, &hunks, nullptr, nullptr);
    WalkChange(change, file, old, counting);
    counting.End();
    first = file.Status;
    firstIdentity = file.Identity;
    existed = file.Exists;
    if (existed) CloseFile(file.Text);
  }
  if (hunks.empty()) return false;
  OldFile file;
  OpenOld(change, file);
  if (file.Exists != existed || (existed && !SameFileAsBefore(first, firstIdentity, file))) {
    AddUserNote(change.Name + " was changed by another program while it was being read: try again");
    SetIoError(run_error::FileAccessDenied);
    CheckIo();
  }
  const std::string name = DiffFileName(shownName);
  sink("--- " + name + "\n+++ " + name + "\n");
  OldBytes old(file.Text.Handle);
  DiffEngine writing(old, nullptr, &hunks, &sink);
  WalkChange(change, file, old, writing);
  writing.End();
  if (file.Exists) CloseFile(file.Text);
  return true;
}

}  // namespace vz
