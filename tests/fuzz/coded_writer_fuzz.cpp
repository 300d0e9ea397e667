// Arbitrary bytes through the coded and piped writers: no crash, no read past a text's end, the
// cursor always on the screen. The first byte sets how long each text is; the rest is cut into
// texts of that length, each copied into a heap block of its exact size so that the address
// sanitizer sees any read past its end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/coded_writer.h"
#include "console/console.h"
#include "console/pipe_codes.h"
#include "tests/support/headless.h"

namespace {

void CheckCursor() {
  if (vz::CursorColumn() < 1 || vz::CursorColumn() > vz::ScreenColumns || vz::CursorRow() < 1 ||
      vz::CursorRow() > vz::ScreenRows)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vz::test::Headless headless;
  const size_t textLength = static_cast<size_t>(data[0]) * 2 + 1;  // 1 to 511
  ++data;
  --size;
  for (size_t at = 0, call = 0; at <= size; at += textLength, ++call) {
    const size_t length = std::min(textLength, size - at);
    std::unique_ptr<char[]> text(new char[length]);
    if (length != 0) std::memcpy(text.get(), data + at, length);
    const std::string_view view(text.get(), length);
    switch (call % 3) {
      case 0: vz::WriteCoded(view); break;
      case 1: vz::WriteCodedLine(view); break;
      case 2: vz::WritePiped(view); break;
    }
    CheckCursor();
    if (at == size) break;
  }
  return 0;
}
