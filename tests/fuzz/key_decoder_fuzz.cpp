// Any bytes, in any pieces and at any pace, give only defined keys and leave the decoder idle
// once time has passed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/posix/key_decoder.h"

namespace {

bool IsDefined(const vz::InputEvent& event) {
  if (event.Kind != vz::InputKind::Key) return event.Pressed.Code == 0 && event.Pressed.Scan == 0;
  const vz::Key key = event.Pressed;
  if (key.Code != 0) return key.Scan == 0 && key.Code != 3 && key.Code != 26 && key.Code != 127;
  const int scan = key.Scan;
  // Shift-Tab, the PC's Alt keys (letters, digits, punctuation, Backspace, Enter, Tab), the
  // function and cursor keys.
  return (scan >= 14 && scan <= 28) || (scan >= 30 && scan <= 41) || (scan >= 43 && scan <= 53) ||
         (scan >= 59 && scan <= 68) || scan == 71 || scan == 72 || scan == 73 || scan == 75 || scan == 77 ||
         (scan >= 79 && scan <= 83) || (scan >= 120 && scan <= 131) || scan == 133 || scan == 134 || scan == 165;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vz::KeyDecoder decoder;
  std::vector<vz::InputEvent> events;
  vz::KeyDecoder::Time now{};
  // Each piece: one byte of length (low 4 bits) and pause (high 4 bits, 5 ms steps), then bytes.
  size_t at = 0;
  while (at < size) {
    const uint8_t header = data[at++];
    const size_t length = header & 0x0F;
    now += std::chrono::milliseconds(5 * (header >> 4));
    decoder.TimePassed(now, events);
    const size_t take = length < size - at ? length : size - at;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), take), now, events);
    at += take;
  }
  decoder.TimePassed(now + std::chrono::seconds(1), events);
  if (decoder.Deadline().has_value()) __builtin_trap();
  for (const vz::InputEvent& event : events)
    if (!IsDefined(event)) __builtin_trap();
  return 0;
}
