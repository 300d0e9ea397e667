// A text-file step only tests take: the program itself creates files through TryCreateForWriting
// (the error report) and through replacements.
#pragma once

#include "sys/runtime.h"
#include "sys/text_file.h"

namespace vz {

// Creates (or empties) the bound file for writing; a failure ends the program at the caller's
// place, as the automatic operations do.
inline void CreateForWriting(TextFile& file, const Where& where = Where::current()) {
  TryCreateForWriting(file);
  CheckIo(where);
}

}  // namespace vz
