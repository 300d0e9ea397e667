#include "console/edit_field.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"

namespace vz {

namespace {

constexpr uint8_t Bell = 7;

// Keys the field acts on rather than enters.
bool IsEditingKey(int key) {
  return key == 0 || key == KeyBackspace || key == KeyEnter || key == KeyEscape || key == KeyCtrlX;
}

}  // namespace

bool EditField(ShortText& text, uint8_t fill, int16_t width, int16_t limit, bool escapeWhenEmpty,
               CharacterFilter accepts) {
  if (limit == 0) return true;
  const int start = CursorColumn();
  int end = start + width;
  if (end > 79) end = 79;
  const auto fieldWidth = static_cast<size_t>(end - start);
  const size_t fieldLimit = limit > width ? std::min(static_cast<size_t>(limit), ShortText::Capacity) : fieldWidth;
  size_t index = text.size();
  size_t first = 0;  // the first character shown when the text is longer than the field
  bool insertMode = true;

  for (;;) {
    // A text that fits is shown whole from the field's start; a longer one through a window
    // that follows the cursor, which stays inside the field.
    if (text.size() <= fieldWidth || fieldWidth == 0) {
      first = 0;
    } else {
      first = std::min(first, index);
      if (index >= first + fieldWidth) first = index - fieldWidth + 1;
      first = std::min(first, text.size() - fieldWidth + 1);
    }
    MoveCursor(start, CursorRow());
    for (int i = start; i < end; ++i) WriteChar(fill);
    MoveCursor(start, CursorRow());
    WriteText(std::string_view(text).substr(first, fieldWidth));
    MoveCursor(start + static_cast<int>(index - first), CursorRow());

    int key = GetKey();
    if (accepts != nullptr && !IsEditingKey(key) && !accepts(static_cast<uint8_t>(key))) {
      WriteChar(Bell);
      continue;
    }
    switch (key) {
      case KeyBackspace:
        if (index > 0) text.erase(--index, 1);
        break;
      case KeyEnter:
        return true;
      case KeyEscape:
      case KeyCtrlX:
        if (key == KeyEscape && escapeWhenEmpty && text.empty()) return false;
        text.clear();
        index = 0;
        break;
      case KeyLineFeed:
      case KeyCtrlZ:
        break;  // stored, it would end the line or the file it is written to
      case 0:
        switch (GetKey()) {
          case scan::Home: index = 0; break;
          case scan::End: index = text.size(); break;
          case scan::Left: if (index > 0) --index; break;
          case scan::Right: if (index < text.size()) ++index; break;
          case scan::Insert: insertMode = !insertMode; break;
          case scan::Delete: if (index < text.size()) text.erase(index, 1); break;
          default: break;
        }
        break;
      default: {
        char c = static_cast<char>(key);
        if (text.size() < fieldLimit) {
          if (insertMode) {
            text.insert(index, c);
          } else if (index < text.size()) {
            text[index] = c;
          } else {
            text.push_back(c);
          }
          ++index;
        } else if (!insertMode && index < text.size()) {
          text[index] = c;
          ++index;
        }
        break;
      }
    }
  }
}

}  // namespace vz
