// Any bytes, in any pieces and at any pace, give only defined keys and leave the decoder idle
// once time has passed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

bool IsDefined(const vz::InputEvent& event) {
  if (event.Kind != vz::InputKind::Key) return event.Pressed.Code == 0 && event.Pressed.Scan == 0;
  const vz::Key key = event.Pressed;
  if (key.Code != 0) return key.Scan == 0 && key.Code != 3 && key.Code != 26 && key.Code != 127;
  return key.Scan == 15 || (key.Scan >= 59 && key.Scan <= 68) || key.Scan == 71 || key.Scan == 72 ||
         key.Scan == 73 || key.Scan == 75 || key.Scan == 77 || (key.Scan >= 79 && key.Scan <= 83) ||
         key.Scan == 133 || key.Scan == 134;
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
