// The pieces the installer's dialogues share: blocks of coloured message lines, refusals, the
// menu selector, the MORE pause, the progress dot, and the directory question of Install and
// Uninstall.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/short_text.h"

namespace vz {

// Each text with WriteCodedLine.
void WriteCodedLines(std::initializer_list<std::string_view> lines);

// A refusal of the program's own ("DoH! " and why), in the DoH! colour. The dialogues write over
// rows that still show older text, so the rest of each of its rows is cleared and no old end
// reads as part of it. The reason is plain text (a backtick in a directory's name is no colour
// code) cut to 255 characters, and wraps between words, each further row indented as the first.
void WriteRefusal(std::string_view reason);

// What the menu selector was answered: the chosen item's letter (KeyEscape for Esc), and where
// the check mark stood, for the next time the menu is shown.
struct MenuPick {
  uint8_t Key = 0;
  int16_t Item = 1;  // from 1
};
// Moves a check mark over the items (`keys`, one letter each, the first on `firstRow`) with
// Up/Down, starting on `item`, or takes a hot key.
MenuPick PickMenuKey(std::string_view keys, uint8_t column, uint8_t firstRow, int16_t item);
// "<MORE>" until a key is pressed, then erased.
void MorePrompt();
// A tenth of a second, then a dot.
void ProgressDot();

// The directory question: a blank line, `question`, then "Directory :" and the 45-column field
// on red over `directory`, the cursor shown while it is edited. False when the user backs out
// with Esc on the empty field.
bool AskDirectory(std::string_view question, ShortText& directory);
// "That path is" and three progress dots, while the typed directory is looked at.
void ShowPathCheck();
// A typed directory that will not do: "BAD!", a blank line, then why: `refusal` of its form
// when there is one, else the coded line `missing` (what is not in there).
void ShowBadPath(std::string_view refusal, std::string_view missing);

}  // namespace vz
