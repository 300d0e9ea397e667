// The backtick colour-code writer: nearly every text the program shows goes through it.
//
// A backtick and one character set the colour or clear the screen ("`@" light red, "`r4" a red
// background, "`c" clear: console/colour_codes.h reads them), a form feed clears the screen, a tab pads with blanks to a column
// that is a multiple of 8, and an escape character starts an ANSI sequence
// (console/ansi_sequence.h). Every call starts afresh; the colour carries over. A text may hold
// any bytes, NUL included.
#pragma once

#include <string_view>

namespace vz {

void WriteCoded(std::string_view text);
void WriteCodedLine(std::string_view text);  // WriteCoded, then a line end

// The fresh start of every text, for writers that read the codes themselves.
void ForgetSequence();

}  // namespace vz
