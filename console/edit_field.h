// The one-line edit field: the program's only text entry.
#pragma once

#include <cstdint>

#include "sys/short_text.h"

namespace vz {

// Edits `text` in place in a field that starts at the cursor and is painted with `fill`, until
// Enter. A limit of 0 returns at once; any other limit is the field's own width (capped so the
// field ends before column 79).
void EditField(ShortText& text, uint8_t fill, int16_t width, int16_t limit);

}  // namespace vz
