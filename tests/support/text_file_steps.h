// Text-file steps only tests take: the program itself creates files through TryCreateForWriting
// (the error report) and through replacements, and rewrites the list through its actions.
#pragma once

#include <string>
#include <string_view>

#include "sys/platform.h"
#include "sys/runtime.h"
#include "sys/text_file.h"

namespace vz {

// Creates (or empties) the bound file for writing; a failure ends the program at the caller's
// place, as the automatic operations do.
inline void CreateForWriting(TextFile& file, const Where& where = Where::current()) {
  TryCreateForWriting(file);
  CheckIo(where);
}

// A rewrite of the list `listName` through `copyName` that drops the lines holding `mark`, as
// Uninstall copies. Where an open file cannot be renamed over, the list is closed first.
inline void RewriteWithout(std::string_view listName, std::string_view copyName, const std::string& mark) {
  TextFile list;
  TextFile copy;
  OpenRewrite(list, copy, listName, copyName);
  ShortText line;
  while (!AtEndOfFile(list)) {
    ReadLineStart(list, line);
    if (line.find(mark) != std::string::npos) {
      SkipRestOfLine(list);
    } else {
      WriteText(copy, line);
      CopyRestOfLine(list, copy);
    }
  }
  if (!OpenFilesCanBeReplaced) CloseFile(list);
  CommitReplacement(copy);
  if (OpenFilesCanBeReplaced) CloseFile(list);
}

}  // namespace vz
