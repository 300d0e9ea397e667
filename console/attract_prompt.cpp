#include "console/attract_prompt.h"

#include <string>

#include "console/console.h"
#include "console/pipe_codes.h"

namespace vz {

namespace {

constexpr std::string_view PromptFrame = "|08\xF9|07";  // a dark grey dot, then light grey
constexpr int FrameMilliseconds = 60;

void Backspaces(size_t count) {
  for (size_t i = 0; i < count; ++i) WriteChar(8);
}

// The visible text in light grey with the letter at `index` (from 1) flipped and in white.
std::string Highlighted(const std::string& visible, size_t index) {
  std::string frame = visible.substr(0, index - 1);
  frame += "|15";
  frame.push_back(static_cast<char>(FlipLetterCase(static_cast<uint8_t>(visible[index - 1]))));
  frame += "|07";
  frame += visible.substr(index);
  return frame;
}

}  // namespace

uint8_t FlipLetterCase(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  return c;
}

void AttractPrompt(std::string_view text) {
  std::string framed(PromptFrame);
  framed += text;
  framed += PromptFrame;
  WritePiped(framed);

  const std::string visible = StripPipeCodes(text);
  const size_t length = visible.size();
  Backspaces(length + 1);  // onto the first letter, just right of the first dot

  bool forward = true;
  size_t index = 1;
  while (!KeyWaiting()) {
    if (length > 0) {
      // The highlight bounces: each end letter is shown twice in a row.
      if (forward) {
        if (++index > length) {
          index = length;
          forward = false;
        }
      } else if (--index < 1) {
        index = 1;
        forward = true;
      }
      WritePiped(Highlighted(visible, index));
      Backspaces(length);
    }
    PauseMilliseconds(FrameMilliseconds);
  }

  // Blank the dots and the text in the current colours; the cursor ends where the first dot was.
  Backspaces(1);
  for (size_t i = 0; i < length + 2; ++i) WriteChar(' ');
  Backspaces(length + 2);
  GetKey();
}

}  // namespace vz
