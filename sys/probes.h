// Small helpers the installer's actions share.
#pragma once

#include <cstdint>
#include <string_view>

#include "sys/short_text.h"

namespace vz {

ShortText IntToText(int32_t value);
ShortText UpperText(std::string_view text);  // only a-z change
// True when the file can be opened for reading without locking anyone out; false for a
// directory, a missing file or a missing path. Never fails, and leaves a pending code alone.
bool FileExists(std::string_view fileName);
// Erases the file when FileExists says it is there. A failed erase stays pending and ends the
// program at the next automatic operation.
void EraseIfExists(std::string_view fileName);
// The real directory of the running program, ending in the system's separator.
ShortText ProgramDirectory();

}  // namespace vz
