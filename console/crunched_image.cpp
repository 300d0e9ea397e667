#include "console/crunched_image.h"

#include "console/console.h"

namespace vz {

namespace {

constexpr uint8_t BlinkBit = 0x80;

void PutCell(int32_t cell, uint8_t character, uint8_t attribute) {
  // Cells past the bottom right corner lie outside the screen: skipped, never written.
  if (cell >= 0 && cell < CellCount) Console.ScreenCells[cell] = Cell{character, attribute};
}

}  // namespace

void ShowCrunchedScreen(const uint8_t* image, uint16_t length) {
  uint8_t attribute = 0;
  int32_t rowStart = 0;
  int32_t cell = 0;
  size_t at = 0;
  // Fits in 32 bits: at most 65535 input bytes, each writing at most 256 cells.
  while (at < length) {
    uint8_t code = image[at++];
    if (code <= 15) {
      attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
    } else if (code <= 23) {
      attribute = static_cast<uint8_t>((attribute & 0x8F) | ((code - 16) << 4));
    } else if (code == 24) {
      rowStart += ScreenColumns;
      cell = rowStart;
    } else if (code == 25 || code == 26) {
      size_t operands = code == 25 ? 1 : 2;
      if (length - at < operands) return;  // a run cut off by the end of the image is dropped
      int count = image[at] + 1;
      uint8_t character = code == 25 ? ' ' : image[at + 1];
      at += operands;
      for (int i = 0; i < count; ++i) PutCell(cell++, character, attribute);
    } else if (code == 27) {
      attribute ^= BlinkBit;
    } else if (code >= 32) {
      PutCell(cell++, code, attribute);
    }
    // 28-31 mean nothing.
  }
}

}  // namespace vz
