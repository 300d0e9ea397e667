#include "console/edit_field.h"

#include "console/console.h"

namespace vz {

namespace {

constexpr int BackspaceKey = 8;
constexpr int EnterKey = 13;
constexpr int EscKey = 27;
constexpr int CtrlXKey = 24;
constexpr int HomeScan = 71, LeftScan = 75, RightScan = 77, EndScan = 79, InsScan = 82, DelScan = 83;

}  // namespace

void EditField(ShortText& text, uint8_t fill, int16_t width, int16_t limit) {
  if (limit == 0) return;
  const int start = CursorColumn();
  int end = start + width;
  if (end > 79) end = 79;
  const size_t fieldLimit = static_cast<size_t>(end - start);
  size_t index = text.size();
  bool insertMode = true;

  for (;;) {
    MoveCursor(start, CursorRow());
    for (int i = start; i < end; ++i) WriteChar(fill);
    MoveCursor(start, CursorRow());
    WriteText(text);
    MoveCursor(start + static_cast<int>(index), CursorRow());

    int key = GetKey();
    switch (key) {
      case BackspaceKey:
        if (index > 0) text.erase(--index, 1);
        break;
      case EnterKey:
        return;
      case EscKey:
      case CtrlXKey:
        text.clear();
        index = 0;
        break;
      case 0:
        switch (GetKey()) {
          case HomeScan: index = 0; break;
          case EndScan: index = text.size(); break;
          case LeftScan: if (index > 0) --index; break;
          case RightScan: if (index < text.size()) ++index; break;
          case InsScan: insertMode = !insertMode; break;
          case DelScan: if (index < text.size()) text.erase(index, 1); break;
          default: break;
        }
        break;
      default: {
        char c = static_cast<char>(key);
        if (text.size() < fieldLimit) {
          if (insertMode) {
            text.insert(index, 1, c);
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
