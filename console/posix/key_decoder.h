// Turns what a terminal sends for key presses into PC keys: characters in code page 437, and
// extended keys with their scan codes.
//
// Free of I/O: bytes and the passing of time go in, keys come out. A lone Esc is told from the
// start of a sequence by time alone (no further byte within EscapeTimeout), never by where one
// read() ended, because a sequence may arrive in pieces.
//
// Alt with a key arrives as Esc followed by the key; it becomes the PC's extended key (0 and the
// scan code of Alt with that key), so that nothing takes it for Esc and then a typed character.
// An LF that follows a CR at once is the second half of Enter on a terminal that sends CR LF.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "console/glyph_encoding.h"
#include "console/keys.h"

namespace vz {

enum class InputKind : uint8_t {
  Key,      // a key press
  Break,    // Ctrl-C: the program's Ctrl-Break
  Suspend,  // Ctrl-Z: suspend, as the shell's job control would
};

struct InputEvent {
  InputKind Kind = InputKind::Key;
  Key Pressed;
};

class KeyDecoder {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds EscapeTimeout{30};

  // `typed`: how the terminal sends typed characters; a code page 437 terminal sends their bytes.
  explicit KeyDecoder(GlyphEncoding typed = GlyphEncoding::Utf8) : typed_(typed) {}

  // Decodes bytes that arrived at `now`, appending what they complete to `out`.
  void Feed(std::string_view bytes, Time now, std::vector<InputEvent>& out);
  // Time has passed: a lone Esc with nothing after it becomes the Esc key, and an unfinished
  // sequence is dropped.
  void TimePassed(Time now, std::vector<InputEvent>& out);
  // When TimePassed next has something to decide; empty while nothing is pending.
  std::optional<Time> Deadline() const;

 private:
  enum class State : uint8_t { Ground, Escape, Csi, LinuxFunction, Ss3, String, StringEscape, Utf8 };

  void Decode(uint8_t byte, std::vector<InputEvent>& out);
  void Ground(uint8_t byte, std::vector<InputEvent>& out);
  void Expire(std::vector<InputEvent>& out);
  void StartSequence(State state);
  void CollectParameter(uint8_t byte);
  void FinishCsi(uint8_t final, std::vector<InputEvent>& out);
  void FinishSs3(uint8_t final, std::vector<InputEvent>& out);
  void AltWith(uint8_t byte, std::vector<InputEvent>& out);

  GlyphEncoding typed_;
  State state_ = State::Ground;
  Time lastByte_{};
  bool afterCr_ = false;  // the byte decoded last was the CR of Enter

  // The byte after Esc that started the sequence being collected, while nothing else followed
  // it: alone when time runs out, Esc and it were Alt with a key ("Esc O" is Alt+Shift+O).
  uint8_t introducer_ = 0;

  // The sequence being collected.
  static constexpr int MaxParameters = 4;
  std::array<int, MaxParameters> parameters_{};
  int parameterCount_ = 0;
  bool hasDigits_ = false;
  bool privateMarker_ = false;
  bool intermediate_ = false;

  // The UTF-8 character being collected.
  char32_t codePoint_ = 0;
  char32_t smallest_ = 0;  // below it the encoding is overlong
  int continuationLeft_ = 0;
};

}  // namespace vz
