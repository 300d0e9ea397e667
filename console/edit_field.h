// The one-line edit field: the program's only text entry.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace vz {

// Edits `text` in place in a field that starts at the cursor and is painted with `fill`, until
// Enter. A limit of 0 returns at once; a limit above the width lets the text grow to it (at most
// 255) while the field keeps its width and scrolls sideways; any other limit is the field's own
// width (capped so the field ends before column 79). Bytes that would end or break a line in a
// text file (LF, CR, Ctrl-Z) are never stored.
//
// With `escapeWhenEmpty`, Esc on an already empty field leaves it and the result is false (the
// user backs out); otherwise, and after Enter, the result is true.
//
// With `accepts`, a character key it refuses (letters, Tab, Ctrl-A, ...) is not entered and
// sounds the beep; the editing keys work as ever.
using CharacterFilter = bool (*)(uint8_t key);
bool EditField(ShortText& text, uint8_t fill, int16_t width, int16_t limit, bool escapeWhenEmpty = false,
               CharacterFilter accepts = nullptr);

}  // namespace vz
