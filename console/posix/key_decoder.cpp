#include "console/posix/key_decoder.h"

#include "base/cp437_glyphs.h"

namespace vz {

namespace {

constexpr uint8_t Esc = 0x1B;     // the byte that starts a sequence, or is the Esc key alone
constexpr uint8_t DelByte = 0x7F;  // what most terminals send for Backspace

void EmitKey(uint8_t code, std::vector<InputEvent>& out) { out.push_back({InputKind::Key, Key{code, 0}}); }
void EmitExtended(uint8_t scan, std::vector<InputEvent>& out) {
  out.push_back({InputKind::Key, Key{0, scan}});
}

// The numbered keys of "CSI n ~" (xterm, VT220, the Linux console, rxvt, tmux, screen, PuTTY).
uint8_t ScanOfTildeKey(int number) {
  switch (number) {
    case 1: case 7: return scan::Home;   // 1: VT220 Find; 7: rxvt
    case 2: return scan::Insert;
    case 3: return scan::Delete;
    case 4: case 8: return scan::End;    // 4: VT220 Select; 8: rxvt
    case 5: return scan::PageUp;
    case 6: return scan::PageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(scan::F1 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(scan::F6 + number - 17);
    case 23: return scan::F11;
    case 24: return scan::F12;
    default: return 0;
  }
}

// Arrows, Home, End and F1-F4 share their final letters between CSI and SS3.
uint8_t ScanOfLetterKey(uint8_t final) {
  switch (final) {
    case 'A': case 'a': return scan::Up;  // lower case: rxvt with Shift or Ctrl
    case 'B': case 'b': return scan::Down;
    case 'C': case 'c': return scan::Right;
    case 'D': case 'd': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<uint8_t>(scan::F1 + final - 'P');
    default: return 0;
  }
}

// The keypad in application mode sends SS3 and a letter for its keys.
int KeypadCharacter(uint8_t final) {
  if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
  switch (final) {
    case 'M': return KeyEnter;
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return -1;
  }
}

bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The scan code a PC gives for Alt with the key that types `byte` (US layout, where Shift does
// not change it); 0 when Alt with it is no extended key.
uint8_t AltScan(uint8_t byte) {
  // The keyboard's rows of letters and punctuation, each with the scan code of its first key.
  static constexpr struct {
    std::string_view Keys;
    uint8_t FirstScan;
  } Rows[] = {{"qwertyuiop[]", scan::AltQ}, {"asdfghjkl;'`", scan::AltA}, {"\\zxcvbnm,./", scan::AltBackslash},
              {"1234567890-=", scan::Alt1}};
  static constexpr std::string_view Shifted = "QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?!@#$%^&*()_+";
  static constexpr std::string_view Unshifted = "qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./1234567890-=";
  switch (byte) {
    case '\r': return scan::AltEnter;
    case KeyBackspace: case DelByte: return scan::AltBackspace;
    case '\t': return scan::AltTab;
    default: break;
  }
  if (size_t at = Shifted.find(static_cast<char>(byte)); at != std::string_view::npos) byte = static_cast<uint8_t>(Unshifted[at]);
  for (const auto& row : Rows) {
    if (size_t at = row.Keys.find(static_cast<char>(byte)); at != std::string_view::npos)
      return static_cast<uint8_t>(row.FirstScan + at);
  }
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Time now, std::vector<InputEvent>& out) {
  if (bytes.empty()) return;
  TimePassed(now, out);
  if (now - lastByte_ >= EscapeTimeout) afterCr_ = false;  // a later LF is a key: Ctrl-J
  for (char byte : bytes) Decode(static_cast<uint8_t>(byte), out);
  lastByte_ = now;
}

void KeyDecoder::TimePassed(Time now, std::vector<InputEvent>& out) {
  if (state_ != State::Ground && now - lastByte_ >= EscapeTimeout) Expire(out);
}

std::optional<KeyDecoder::Time> KeyDecoder::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByte_ + EscapeTimeout;
}

void KeyDecoder::Expire(std::vector<InputEvent>& out) {
  if (state_ == State::Escape) EmitKey(KeyEscape, out);
  state_ = State::Ground;  // anything else unfinished is dropped
  if (introducer_ != 0) AltWith(introducer_, out);
  introducer_ = 0;
}

void KeyDecoder::AltWith(uint8_t byte, std::vector<InputEvent>& out) {
  if (uint8_t scan = AltScan(byte); scan != 0) {
    EmitExtended(scan, out);
    afterCr_ = byte == '\r';
  } else {
    Ground(byte, out);  // Alt changes nothing here, as on a PC: the Esc is dropped
  }
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  parameters_.fill(0);
  parameterCount_ = 0;
  hasDigits_ = false;
  privateMarker_ = false;
  intermediate_ = false;
}

void KeyDecoder::CollectParameter(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (parameterCount_ == 0) parameterCount_ = 1;
    if (parameterCount_ <= MaxParameters) {
      int& value = parameters_[parameterCount_ - 1];
      if (value < 100000) value = value * 10 + (byte - '0');
    }
    hasDigits_ = true;
  } else if (byte == ';' || byte == ':') {
    if (parameterCount_ == 0) parameterCount_ = 1;
    ++parameterCount_;
  } else {
    privateMarker_ = true;  // '<', '=', '>', '?': replies and reports, never keys
  }
}

void KeyDecoder::Decode(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == '\n' && afterCr_ && state_ == State::Ground) {
    afterCr_ = false;  // the rest of Enter
    return;
  }
  afterCr_ = false;
  introducer_ = 0;  // something followed the introducer: a sequence after all
  switch (state_) {
    case State::Ground:
      Ground(byte, out);
      return;

    case State::Escape:
      switch (byte) {
        case '[':
          StartSequence(State::Csi);
          introducer_ = byte;
          return;
        case 'O':
          StartSequence(State::Ss3);
          introducer_ = byte;
          return;
        case ']': case 'P': case '_': case '^': case 'X':
          state_ = State::String;  // OSC, DCS, APC, PM, SOS
          introducer_ = byte;
          return;
        case Esc:
          EmitKey(KeyEscape, out);  // Esc pressed twice: the first one is a key; the second waits
          return;
        default:
          state_ = State::Ground;
          AltWith(byte, out);
          return;
      }

    case State::Csi:
      if (byte == '[' && parameterCount_ == 0 && !privateMarker_ && !intermediate_) {
        state_ = State::LinuxFunction;
      } else if (byte >= 0x30 && byte <= 0x3F) {
        CollectParameter(byte);
      } else if (byte == '$' && !privateMarker_ && !intermediate_) {
        FinishCsi(byte, out);  // rxvt ends Shift with a key in '$'
      } else if (byte >= 0x20 && byte <= 0x2F) {
        intermediate_ = true;
      } else if (IsFinalByte(byte)) {
        FinishCsi(byte, out);
      } else {
        state_ = State::Ground;  // a broken sequence is dropped; the byte counts on its own
        Decode(byte, out);
      }
      return;

    case State::LinuxFunction:
      if (byte >= 'A' && byte <= 'E') {
        EmitExtended(static_cast<uint8_t>(scan::F1 + byte - 'A'), out);
        state_ = State::Ground;
      } else if (IsFinalByte(byte)) {
        state_ = State::Ground;
      } else {
        state_ = State::Ground;
        Decode(byte, out);
      }
      return;

    case State::Ss3:
      if (byte >= 0x30 && byte <= 0x3F) {
        CollectParameter(byte);
      } else if (byte >= 0x20 && byte <= 0x2F) {
        intermediate_ = true;
      } else if (IsFinalByte(byte)) {
        FinishSs3(byte, out);
      } else {
        state_ = State::Ground;
        Decode(byte, out);
      }
      return;

    case State::String:
      if (byte == Esc) {
        state_ = State::StringEscape;
      } else if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
        state_ = State::Ground;  // BEL ends it; CAN and SUB cancel it
      } else if (byte < 0x20) {
        state_ = State::Ground;  // no string holds other controls: a typed one (Ctrl-C) counts
        Decode(byte, out);
      }
      return;

    case State::StringEscape:
      if (byte == '\\') {
        state_ = State::Ground;  // ST
      } else {
        state_ = State::Escape;  // the string ended at the Esc, which starts something new
        Decode(byte, out);
      }
      return;

    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::Ground;  // an unfinished character is dropped
        Decode(byte, out);
        return;
      }
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--continuationLeft_ > 0) return;
      state_ = State::Ground;
      if (codePoint_ < smallest_ || codePoint_ > 0x10FFFF || (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF))
        return;  // overlong, out of range or a surrogate: not a character
      // Glyphs of the control range would arrive as Enter, Backspace or Esc: left out.
      if (int byteValue = UnicodeToCp437(codePoint_); byteValue >= 0x80)
        EmitKey(static_cast<uint8_t>(byteValue), out);
      return;
  }
}

void KeyDecoder::Ground(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == Esc) {
    state_ = State::Escape;
  } else if (byte == KeyCtrlC) {
    out.push_back({InputKind::Break, Key{}});
  } else if (byte == KeyCtrlZ) {
    out.push_back({InputKind::Suspend, Key{}});
  } else if (byte == DelByte || byte == KeyBackspace) {
    EmitKey(KeyBackspace, out);  // the Backspace key sends either
  } else if (byte == 0) {
    // Ctrl-Space: no PC character; a 0 would read as the start of an extended key.
  } else if (byte < 0x80 || typed_ == GlyphEncoding::Cp437) {
    EmitKey(byte, out);
    afterCr_ = byte == '\r';
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::Utf8;
    if (byte < 0xE0) {
      codePoint_ = byte & 0x1F;
      continuationLeft_ = 1;
      smallest_ = 0x80;
    } else if (byte < 0xF0) {
      codePoint_ = byte & 0x0F;
      continuationLeft_ = 2;
      smallest_ = 0x800;
    } else {
      codePoint_ = byte & 0x07;
      continuationLeft_ = 3;
      smallest_ = 0x10000;
    }
  }
  // Other bytes cannot start a UTF-8 character: dropped.
}

void KeyDecoder::FinishCsi(uint8_t final, std::vector<InputEvent>& out) {
  state_ = State::Ground;
  if (privateMarker_ || intermediate_) return;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    // rxvt marks Shift, Ctrl and both with '$', '^' and '@' instead of '~'; modifiers are ignored.
    if (!hasDigits_) return;
    if (uint8_t scan = ScanOfTildeKey(parameters_[0]); scan != 0) EmitExtended(scan, out);
    return;
  }
  if (final == 'Z') {
    EmitExtended(scan::ShiftTab, out);
    return;
  }
  // "CSI 1;5A" and the like: the key with modifiers, which are ignored.
  if (uint8_t scan = ScanOfLetterKey(final); scan != 0) EmitExtended(scan, out);
}

void KeyDecoder::FinishSs3(uint8_t final, std::vector<InputEvent>& out) {
  state_ = State::Ground;
  if (privateMarker_ || intermediate_) return;
  if (uint8_t scan = ScanOfLetterKey(final); scan != 0) {
    EmitExtended(scan, out);
  } else if (int character = KeypadCharacter(final); character >= 0) {
    EmitKey(static_cast<uint8_t>(character), out);
  }
}

}  // namespace vz
