/*
 * Console helpers shared by the installer's dialogues, each writing at the cursor through the
 * console layer. WriteRefusal wraps a reason to the room left on each row and clears whatever
 * older text remains. PickMenuKey draws a check mark and reads keys with GetKey, where a 0 is
 * followed by an extended key's scan code; it erases the mark before it returns.
 */
#include "app/dialogue.h"

#include "app/igm_config.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/edit_field.h"
#include "console/keys.h"
#include "console/pipe_codes.h"
#include "console/screen_save.h"
#include "sys/clock.h"

namespace vz {

namespace {

constexpr uint8_t CheckMark = 251;  // √

// Only a to z are raised, by 32. Every other code, including digits and codes above 127, passes
// unchanged.
uint8_t UpperKey(int key) {
  return static_cast<uint8_t>(key >= 'a' && key <= 'z' ? key - 32 : key);
}

// Writes a backspace, then a blank, so the mark is gone and the cursor ends where it was, just
// past the erased mark.
void EraseMark() {
  WriteChar(8);
  WriteChar(' ');
}

}  // namespace

void WriteCodedLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) WriteCodedLine(line);
}

void WriteRefusal(std::string_view reason) {
  constexpr std::string_view Indent = "  ";
  WriteCoded("  `%DoH! ");
  // The view is pointed at the cut copy, which lives until the function returns.
  const ShortText shown = reason;
  reason = shown;
  do {
    const size_t room = static_cast<size_t>(ScreenColumns - CursorColumn());  // the last column stays free
    size_t cut = reason.size();
    if (cut > room) {
      // find_last_of looks at positions up to room itself, so a blank right at the edge still
      // splits the text there. That blank is dropped below.
      cut = reason.find_last_of(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = room;  // a word longer than a row is cut inside
    }
    WriteText(reason.substr(0, cut));
    ClearToLineEnd();
    WriteLineEnd();
    reason.remove_prefix(cut);
    if (!reason.empty() && reason.front() == ' ') reason.remove_prefix(1);
    if (!reason.empty()) WriteText(Indent);
  } while (!reason.empty());
}

MenuPick PickMenuKey(std::string_view keys, uint8_t column, uint8_t firstRow, int16_t item) {
  const auto itemCount = static_cast<int16_t>(keys.size());
  for (;;) {
    MoveCursor(column, firstRow - 1 + item);
    WriteChar(CheckMark);
    uint8_t key;
    for (;;) {  // until a key that ends the selection or moves the mark
      key = UpperKey(GetKey());
      if (key == 0) {
        // The scan code of any other extended key reads as a character: PgUp (73) is "I".
        key = UpperKey(GetKey());
        if (key == scan::Up || key == scan::Down) break;
      }
      if (key == KeyEscape) {
        EraseMark();
        return {KeyEscape, item};
      }
      if (keys.find(static_cast<char>(key)) != std::string_view::npos) {  // a hot key
        EraseMark();
        return {key, item};
      }
      if (key == ' ' || key == KeyEnter) {
        EraseMark();
        // Space or Enter picks the item under the mark, counted from 1: with keys "ABC" and the
        // mark on item 2, this returns 'B'.
        return {static_cast<uint8_t>(keys[static_cast<size_t>(item - 1)]), item};
      }
    }
    if (key == scan::Up) {
      item = item == 1 ? itemCount : static_cast<int16_t>(item - 1);
    } else {
      item = item == itemCount ? 1 : static_cast<int16_t>(item + 1);
    }
    EraseMark();
  }
}

void MorePrompt() {
  WriteCoded("`4");
  WriteCoded("<`@MORE`4>");
  GetKey();
  // Ten: the length of the prompt text with its colour codes.
  for (int i = 0; i < 10; ++i) WriteCoded("\b");
  for (int i = 0; i < 10; ++i) WriteCoded(" ");
  for (int i = 0; i < 10; ++i) WriteCoded("\b");
}

void ProgressDot() {
  WaitHundredths(10);
  WriteCoded(".");
}

bool AskDirectory(std::string_view question, ShortText& directory) {
  WriteCodedLine("");
  WriteCodedLine(question);
  WriteCoded("  Directory :");
  WritePiped("|B4|15");
  CursorOn();
  const bool entered = EditField(directory, ' ', 45, ShortText::Capacity, /*escapeWhenEmpty=*/true);
  WritePiped("|B0");
  CursorOff();
  return entered;
}

void ShowPathCheck() {
  WriteCoded("  `9That path is.");
  for (int i = 0; i < 3; ++i) ProgressDot();
}

void ShowBadPath(std::string_view refusal, std::string_view missing) {
  WriteCodedLine("`bBAD`2!");
  WriteCodedLine("");
  // A refusal of the directory's form takes the place of the missing-file line.
  if (!refusal.empty()) WriteRefusal(refusal);
  else WriteCodedLine(missing);
}

}  // namespace vz
