#include "console/coded_writer.h"

#include <array>
#include <cstdint>

#include "base/short_text.h"
#include "base/word_scan.h"
#include "console/ansi_sequence.h"
#include "console/colour_codes.h"
#include "console/console.h"

namespace vz {

namespace {

constexpr char Tab = 9;
constexpr char FormFeed = 12;
constexpr char CarriageReturn = 13;
constexpr char Escape = 27;

struct WriterState {
  bool InSequence = false;
  bool AfterEscape = false;  // the previous character was the escape character
  // The characters collected after an escape character, from the "[" on. A character that does
  // not fit is dropped (but still ends the sequence if it is a terminator).
  ShortText SequenceBuffer;
};
WriterState Writer;

// Byte 14 and the letters that end a sequence.
constexpr std::array<bool, 256> SequenceTerminators = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\x0e" "ABCDHJKfkmsu")) table[c] = true;
  return table;
}();

// The bytes the writer itself acts on; runs of all other bytes go straight to the console.
constexpr std::array<bool, 256> WriterBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {Tab, FormFeed, Escape, CodeMark}) table[c] = true;
  return table;
}();

bool IsWriterByte(char c) { return WriterBytes[static_cast<uint8_t>(c)]; }

// Where the run of bytes from `at` that the writer passes on as they are ends. A word without a
// backtick and without a byte below 28 holds none of the writer's own.
size_t PlainRunEnd(std::string_view text, size_t at) {
  const size_t size = text.size();
  for (; size - at >= 8; at += 8) {
    const uint64_t word = word_scan::LoadWord(text.data() + at);
    if (!word_scan::HasByteBelow(word, 28) && !word_scan::HasByte(word, CodeMark)) continue;
    for (size_t i = at; i < at + 8; ++i)
      if (IsWriterByte(text[i])) return i;
  }
  while (at < size && !IsWriterByte(text[at])) ++at;
  return at;
}


// One blank, then blanks up to the next column that is a multiple of 8.
void WriteTab() {
  do {
    WriteChar(' ');
  } while (CursorColumn() % 8 != 0);
}


void ApplyCode(const ColourCode& code) {
  if (code.Clears()) {
    ClearScreen();
    ForgetSequence();
    WriteLineEnd();
    WriteLineEnd();
  } else if (const int background = code.Background(); background >= 0) {
    SetBackground(background);
  } else if (const int foreground = code.Foreground(); foreground >= 0) {
    SetForeground(foreground);
  }
}

// A character other than the writer's own while a sequence is being collected.
void CollectSequence(char c) {
  if (Writer.AfterEscape && c != '[') {
    // Not a sequence after all: the escape shows as its glyph and this character is dropped.
    ForgetSequence();
    WriteChar(static_cast<uint8_t>(Escape));
    return;
  }
  Writer.AfterEscape = false;
  Writer.SequenceBuffer.push_back(c);
  if (c == CarriageReturn) {
    // Collecting stops, but what was collected stays and a later sequence is appended to it.
    Writer.InSequence = false;
  } else if (SequenceTerminators[static_cast<uint8_t>(c)]) {
    Writer.InSequence = false;
    InterpretSequence(Writer.SequenceBuffer);
    Writer.SequenceBuffer.clear();
  }
}

}  // namespace

void ForgetSequence() {
  Writer.InSequence = false;
  Writer.AfterEscape = false;
  Writer.SequenceBuffer.clear();
  Ansi.Bold = false;
  Ansi.Blink = false;
}

void WriteCoded(std::string_view text) {
  ForgetSequence();  // every text starts afresh, also an empty one
  const size_t size = text.size();
  size_t at = 0;
  while (at < size) {
    if (!Writer.InSequence && !IsWriterByte(text[at])) {
      const size_t end = PlainRunEnd(text, at + 1);
      WriteText(text.substr(at, end - at));
      at = end;
      continue;
    }
    const char c = text[at++];
    switch (c) {
      case FormFeed:
        ClearScreen();
        break;
      case Tab:
        WriteTab();
        break;
      case Escape:
        Writer.InSequence = true;
        Writer.AfterEscape = true;
        break;
      case CodeMark: {
        const ColourCode code = ReadColourCode(text, at - 1);
        ApplyCode(code);
        at += code.Length - 1;
        break;
      }
      default:
        CollectSequence(c);
    }
  }
  // A sequence still being collected at the end is dropped.
}

void WriteCodedLine(std::string_view text) {
  WriteCoded(text);
  WriteLineEnd();
}

}  // namespace vz
