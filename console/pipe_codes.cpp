/*
 * Interprets pipe colour codes in text: WritePiped writes the other bytes to the console and turns
 * each code into a colour change, while StripPipeCodes drops the codes and returns the rest. Both
 * use CodeAt, so they agree on what a code is.
 */
#include "console/pipe_codes.h"

#include "console/console.h"

namespace vz {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the code starting at text[i] (3), or 0 when none starts there. A code must lie
// wholly within the text.
int CodeAt(std::string_view text, size_t i, int& foreground, int& background) {
  foreground = background = -1;
  // Fewer than two bytes after the '|' is no code: in "ab|1", i=2 and size 4 give 4 >= 4, so the
  // '|' is written as text.
  if (text[i] != '|' || i + 2 >= text.size()) return 0;
  char first = text[i + 1];
  char second = text[i + 2];
  if ((first == 'B' || first == 'b') && second >= '0' && second <= '7') {
    background = second - '0';
    return 3;
  }
  if (!IsDigit(first) || !IsDigit(second)) return 0;
  int value = (first - '0') * 10 + (second - '0');
  // "|32" and above are no code and stay as text.
  if (value > 31) return 0;
  foreground = value;
  return 3;
}

}  // namespace

void WritePiped(std::string_view text) {
  // Text of two bytes or fewer cannot hold a three-byte code.
  if (text.size() <= 2) {
    WriteText(text);
    return;
  }
  size_t i = 0;
  while (i < text.size()) {
    int foreground, background;
    if (int length = CodeAt(text, i, foreground, background)) {
      if (foreground >= 0) SetForeground(foreground);
      if (background >= 0) SetBackground(background);
      i += static_cast<size_t>(length);
    } else {
      WriteChar(static_cast<uint8_t>(text[i]));
      ++i;
    }
  }
}

std::string StripPipeCodes(std::string_view text) {
  if (text.size() <= 2) return std::string(text);
  std::string plain;
  size_t i = 0;
  while (i < text.size()) {
    int foreground, background;
    if (int length = CodeAt(text, i, foreground, background)) {
      i += static_cast<size_t>(length);
    } else {
      plain.push_back(text[i++]);
    }
  }
  return plain;
}

}  // namespace vz
