// Any bytes, in any pieces and at any pace, give only defined keys and leave the decoder idle
// once time has passed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/posix/key_decoder.h"

namespace {

using namespace vz;

bool IsDefined(const vz::InputEvent& event) {
  if (event.Kind != vz::InputKind::Key) return event.Pressed.Code == 0 && event.Pressed.Scan == 0;
  const vz::Key key = event.Pressed;
  if (key.Code != 0) return key.Scan == 0 && key.Code != KeyCtrlC && key.Code != KeyCtrlZ && key.Code != 127;
  const int s = key.Scan;
  // Shift-Tab, the PC's Alt keys (letters, digits, punctuation, Backspace, Enter, Tab), the
  // function and cursor keys.
  return (s >= scan::AltBackspace && s <= scan::AltEnter) || (s >= scan::AltA && s < scan::AltA + 12) ||
         (s >= scan::AltBackslash && s < scan::AltBackslash + 11) || (s >= scan::F1 && s <= scan::F10) ||
         s == scan::Home || s == scan::Up || s == scan::PageUp || s == scan::Left || s == scan::Right ||
         (s >= scan::End && s <= scan::Delete) || (s >= scan::Alt1 && s < scan::Alt1 + 12) || s == scan::F11 ||
         s == scan::F12 || s == scan::AltTab;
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
