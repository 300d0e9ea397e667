#include "sys/file_change.h"

#include "sys/probes.h"

namespace vz {

namespace {

void WriteLines(TextFile& file, const std::vector<std::string>& lines, const Where& where) {
  for (const std::string& line : lines) {
    WriteText(file, line, where);
    WriteLineEnd(file, where);
  }
}

}  // namespace

void BeginChange(ChangeInProgress& files, const FileChange& change, const Where& where) {
  switch (change.Kind) {
    case ChangeKind::Append:
      BindFile(files.Target, change.Name);
      OpenForAppending(files.Target, where);
      break;
    case ChangeKind::Filter:
    case ChangeKind::Window:
      // The file is locked, read as it is now and copied; lines appended meanwhile by LORD or
      // another program are carried over when the copy takes its place.
      OpenRewrite(files.Source, files.Target, change.Name, change.TemporaryName, where);
      break;
    case ChangeKind::WriteWhole:
      CreateReplacement(files.Target, change.Name, change.TemporaryName, where);
      break;
    case ChangeKind::Erase:
      break;
  }
}

void WriteChange(ChangeInProgress& files, const FileChange& change, const LineWatch& watch, const Where& where) {
  TextFile& source = files.Source;
  TextFile& target = files.Target;
  switch (change.Kind) {
    case ChangeKind::Append:
    case ChangeKind::WriteWhole:
      break;
    case ChangeKind::Filter: {
      LineRule rule = change.Rule;  // a fresh copy: its state starts at the first line
      auto keep = [&](std::string_view line) {
        const LineVerdict verdict = rule(line);
        if (watch) watch(line, verdict);
        return verdict.Fate;
      };
      FilterLines(source, target, keep, where);
      break;
    }
    case ChangeKind::Window: {
      // Lines are carried over whole, however long; past the old end they are empty.
      ShortText line;
      for (int i = 1; i < change.First; ++i) {
        ReadLineStart(source, line, where);
        SkipRestOfLine(source, where);
      }
      for (int i = 0; i < change.Count; ++i) {
        ReadLineStart(source, line, where);
        WriteText(target, line, where);
        CopyRestOfLine(source, target, where);
      }
      break;
    }
    case ChangeKind::Erase:
      return;
  }
  WriteLines(target, change.Lines, where);
}

void EndChange(ChangeInProgress& files, const FileChange& change, const Where& where) {
  switch (change.Kind) {
    case ChangeKind::Append:
      CloseFile(files.Target, where);  // the lines go out in one write at the end
      break;
    case ChangeKind::Filter:
    case ChangeKind::Window:
      // The copy takes the file's place in one step: the file is never erased first. The file
      // is closed before, as some systems refuse to rename over an open file.
      CloseFile(files.Source, where);
      CommitReplacement(files.Target, where);
      break;
    case ChangeKind::WriteWhole:
      CommitReplacement(files.Target, where);
      break;
    case ChangeKind::Erase:
      EraseIfExists(change.Name);  // a failure stays pending, for the next automatic operation
      break;
  }
}

void ApplyChange(const FileChange& change, const LineWatch& watch, const Where& where) {
  ChangeInProgress files;
  BeginChange(files, change, where);
  WriteChange(files, change, watch, where);
  EndChange(files, change, where);
}

}  // namespace vz
