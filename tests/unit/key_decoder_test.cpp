/*
 * Tests KeyDecoder, which turns bytes read from a terminal into key, Break and Suspend events, and
 * holds an Esc or an unfinished sequence until more bytes or enough quiet time decide it. Decoding
 * feeds one burst and then lets a second pass, and Describe renders the events as short text to
 * compare with the expected keys. KeyCases, a table of what terminals send, is checked whole, cut
 * at every byte into two reads, and joined with other cases in random pieces. Separate tests cover
 * the Esc timeout, pairing CR with LF, a Code Page 437 decoder, and random bytes that must give
 * only defined events and leave nothing held.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/posix/key_decoder.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// Keys written compactly: a character, or "x72" for an extended key with scan code 72.
std::string Describe(const std::vector<InputEvent>& events) {
  // Events are separated by single spaces, so the "Q q" case renders as "81 32 113".
  std::string text;
  for (const InputEvent& event : events) {
    if (!text.empty()) text += ' ';
    switch (event.Kind) {
      case InputKind::Break: text += "BREAK"; break;
      case InputKind::Suspend: text += "SUSPEND"; break;
      case InputKind::Key:
        // A Code of 0 marks an extended key, written as x and its scan code; the Up arrow, with
        // Code 0 and Scan 72, renders as "x72", and any other key renders as its character code.
        if (event.Pressed.Code == 0) text += 'x';  // appended apart: GCC 12's false -Wrestrict
        text += std::to_string(event.Pressed.Code == 0 ? event.Pressed.Scan : event.Pressed.Code);
        break;
    }
  }
  return text;
}

class Decoding {
 public:
  // Bytes arriving together at the current time, then enough quiet for a lone Esc to count.
  std::string Keys(std::string_view bytes) {
    // Feed may already emit events for complete keys; anything still held waits for TimePassed.
    std::vector<InputEvent> events;
    decoder.Feed(bytes, now, events);
    // One second is far past the timeout that releases a held Esc, so TimePassed settles every
    // pending byte before Describe runs.
    now += 1s;
    decoder.TimePassed(now, events);
    return Describe(events);
  }

  KeyDecoder decoder;
  KeyDecoder::Time now = KeyDecoder::Time{} + 1h;
};

struct KeyCase {
  const char* family;
  std::string_view bytes;
  const char* keys;
};
// PrintTo lets gtest name a failing parameter by its family and escaped bytes instead of dumping
// the struct's raw memory.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.family << " " << ::testing::PrintToString(std::string(c.bytes)); }

// What the terminals send for the keys the program knows.
const KeyCase KeyCases[] = {
    {"xterm", "\x1b[A", "x72"},
    {"xterm", "\x1b[B", "x80"},
    {"xterm", "\x1b[C", "x77"},
    {"xterm", "\x1b[D", "x75"},
    {"xterm", "\x1b[H", "x71"},
    {"xterm", "\x1b[F", "x79"},
    {"xterm app cursor", "\x1bOA", "x72"},
    {"xterm app cursor", "\x1bOD", "x75"},
    {"xterm app cursor", "\x1bOH", "x71"},
    {"xterm app cursor", "\x1bOF", "x79"},
    {"xterm", "\x1b[2~", "x82"},
    {"xterm", "\x1b[3~", "x83"},
    {"xterm", "\x1b[5~", "x73"},
    {"xterm", "\x1b[6~", "x81"},
    {"xterm", "\x1bOP", "x59"},
    {"xterm", "\x1bOQ", "x60"},
    {"xterm", "\x1bOR", "x61"},
    {"xterm", "\x1bOS", "x62"},
    {"xterm", "\x1b[15~", "x63"},
    {"xterm", "\x1b[17~", "x64"},
    {"xterm", "\x1b[18~", "x65"},
    {"xterm", "\x1b[19~", "x66"},
    {"xterm", "\x1b[20~", "x67"},
    {"xterm", "\x1b[21~", "x68"},
    {"xterm", "\x1b[23~", "x133"},
    {"xterm", "\x1b[24~", "x134"},
    {"xterm modifiers", "\x1b[1;5A", "x72"},
    {"xterm modifiers", "\x1b[1;2H", "x71"},
    {"xterm modifiers", "\x1b[3;5~", "x83"},
    {"xterm modifiers", "\x1b[1;2P", "x59"},
    {"xterm modifiers", "\x1b[24;6~", "x134"},
    {"xterm", "\x1b[Z", "x15"},
    {"vt220", "\x1b[1~", "x71"},
    {"vt220", "\x1b[4~", "x79"},
    {"linux console", "\x1b[[A", "x59"},
    {"linux console", "\x1b[[B", "x60"},
    {"linux console", "\x1b[[E", "x63"},
    {"linux console", "\x1b[1~", "x71"},
    {"linux console", "\x1b[4~", "x79"},
    {"rxvt", "\x1b[7~", "x71"},
    {"rxvt", "\x1b[8~", "x79"},
    {"rxvt", "\x1b[11~", "x59"},
    {"rxvt", "\x1b[14~", "x62"},
    {"rxvt shift", "\x1b[a", "x72"},
    {"rxvt shift", "\x1b[2$", "x82"},
    {"rxvt ctrl", "\x1bOd", "x75"},
    {"rxvt ctrl", "\x1b[5^", "x73"},
    {"rxvt ctrl shift", "\x1b[3@", "x83"},
    {"tmux", "\x1b[1~", "x71"},
    {"tmux", "\x1b[4~", "x79"},
    {"screen", "\x1bOB", "x80"},
    {"keypad", "\x1bOM", "13"},
    {"keypad", "\x1bOp\x1bOy\x1bOk", "48 57 43"},
    {"plain", "a", "97"},
    {"plain", "Q q", "81 32 113"},
    {"enter", "\r", "13"},
    {"ctrl-j", "\n", "10"},
    {"tab", "\t", "9"},
    {"backspace BS", "\x08", "8"},
    {"backspace DEL", "\x7f", "8"},
    {"ctrl-c", "\x03", "BREAK"},
    {"ctrl-z", "\x1a", "SUSPEND"},
    {"ctrl-space", std::string_view("\0", 1), ""},
    {"esc", "\x1b", "27"},
    {"esc twice", "\x1b\x1b", "27 27"},
    // Alt with a key: Esc, then what the key types.
    {"alt letter", "\x1bx", "x45"},
    {"alt letter", "\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm", "x16 x25 x30 x38 x44 x50"},
    {"alt shift letter", "\x1bQ\x1bM", "x16 x50"},
    {"alt digit", "\x1b" "1\x1b" "9\x1b" "0\x1b-\x1b=", "x120 x128 x129 x130 x131"},
    {"alt shift digit", "\x1b!\x1b)\x1b+", "x120 x129 x131"},
    {"alt punctuation", "\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/\x1b?", "x39 x40 x41 x43 x51 x52 x53 x53"},
    {"alt enter backspace tab", "\x1b\r\x1b\x7f\x1b\x08\x1b\t", "x28 x14 x14 x165"},
    {"alt space", "\x1b ", "32"},
    {"alt non-ascii", "\x1b\xc3\xa9", "130"},
    {"alt ctrl-c", "\x1b\x03", "BREAK"},
    {"alt then a key", "\x1bqy", "x16 121"},
    // Alone, the bytes that start a sequence were Alt with them.
    {"alt shift o", "\x1bO", "x24"},
    {"alt shift p", "\x1bP", "x25"},
    {"alt shift x", "\x1bX", "x45"},
    {"alt bracket", "\x1b[", "x26"},
    {"alt closing bracket", "\x1b]", "x27"},
    // Enter as CR LF is one Enter; an LF on its own is Ctrl-J.
    {"enter as cr lf", "\r\n", "13"},
    {"enter as cr lf twice", "\r\n\r\n", "13 13"},
    {"enter twice, then cr lf", "\r\r\n", "13 13"},
    {"alt enter as cr lf", "\x1b\r\n", "x28"},
    {"lf before cr", "\n\r", "10 13"},
    {"lf after a key", "\rx\n", "13 120 10"},
    {"utf-8", "\xc3\xa9", "130"},                // é
    {"utf-8", "\xe2\x96\x91\xe2\x94\x80", "176 196"},  // ░─
    {"utf-8", "\xc2\xa0", "255"},                // no-break space
    {"utf-8 not in cp437", "\xe2\x82\xac", ""},  // €
    {"utf-8 control-range glyph", "\xe2\x99\xaa", ""},  // ♪ would be Enter
    {"utf-8 4 bytes", "\xf0\x9f\x98\x80!", "33"},
    {"invalid utf-8", "\xc3(", "40"},
    {"overlong", "\xc0\xaf\xe0\x80\xaf", ""},
    {"surrogate", "\xed\xa0\x80", ""},
    {"beyond unicode", "\xf4\x90\x80\x80", ""},
    {"stray continuation", "\x80\xbfz", "122"},
    {"osc title", "\x1b]0;title\x07", ""},
    {"osc colour reply", "\x1b]11;rgb:0000/0000/0000\x1b\\", ""},
    {"dcs", "\x1bP1$r0m\x1b\\k", "107"},
    {"bracketed paste", "\x1b[200~hi\x1b[201~", "104 105"},
    {"device attributes reply", "\x1b[?1;2c", ""},
    {"cursor report", "\x1b[12;40R", "x61"},  // the same bytes as Shift-F3 from xterm
    {"focus", "\x1b[I\x1b[O", ""},
    {"sgr mouse", "\x1b[<0;10;5M", ""},
    {"unknown tilde", "\x1b[99~\x1b[~", ""},
    {"intermediate", "\x1b[2 q", ""},
    {"ctrl-c cuts a sequence", "\x1b[1\x03", "BREAK"},
    {"ctrl-c ends a string", "\x1b]0;ab\x03", "BREAK"},
    {"esc restarts a sequence", "\x1b[1\x1b[B", "x80"},
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, DecodesToKeys) {
  Decoding decoding;
  // The family is streamed as well, because several families send the same bytes and expect the
  // same keys.
  EXPECT_EQ(decoding.Keys(GetParam().bytes), GetParam().keys) << GetParam().family;
}

// ValuesIn makes one test instance for each KeyCases row.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyTable, ::testing::ValuesIn(KeyCases));

TEST(KeyDecoder, ACodePage437TerminalTypesItsBytes) {
  struct {
    std::string_view bytes;
    const char* keys;
  } const cases[] = {
      {"\x82\xE9", "130 233"},       // é Θ as their own bytes, not UTF-8
      {"\xC3\xA9", "195 169"},       // what would be UTF-8 is two characters
      {"a\x1b[A\x7f\r", "97 x72 8 13"},  // sequences and controls as everywhere
      {"\xFF\x80", "255 128"},
  };
  for (const auto& c : cases) {
    Decoding decoding;
    // With Cp437 each byte is its own character, so "\xC3\xA9" decodes as 195 169 rather than as a
    // UTF-8 é giving 130.
    decoding.decoder = KeyDecoder(GlyphEncoding::Cp437);
    EXPECT_EQ(decoding.Keys(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsStayWhole) {
  for (const KeyCase& c : KeyCases) {
    std::string_view bytes = c.bytes;
    // Each cut from 1 to size - 1 splits the bytes at one inner position; "\x1b[A" is fed as
    // "\x1b" plus "[A", then as "\x1b[" plus "A".
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      KeyDecoder decoder;
      std::vector<InputEvent> events;
      KeyDecoder::Time now = KeyDecoder::Time{} + 1h;
      decoder.Feed(bytes.substr(0, cut), now, events);
      // Both the 20ms check and the 25ms second read fall before the 30ms at which
      // LoneEscIsDecidedByTime shows a held Esc is released, so the split must not change the
      // keys.
      decoder.TimePassed(now + 20ms, events);  // quiet, but shorter than the Esc timeout
      decoder.Feed(bytes.substr(cut), now + 25ms, events);
      decoder.TimePassed(now + 1s, events);
      EXPECT_EQ(Describe(events), c.keys) << c.family << " cut at " << cut;
    }
  }
}

TEST(KeyDecoder, LoneEscIsDecidedByTime) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  const KeyDecoder::Time start = KeyDecoder::Time{} + 1h;
  EXPECT_FALSE(decoder.Deadline().has_value());
  decoder.Feed("\x1b", start, events);
  // Deadline is empty while nothing is held and becomes the feed time plus EscapeTimeout once an
  // Esc arrives.
  EXPECT_EQ(decoder.Deadline(), start + KeyDecoder::EscapeTimeout);
  // At 29ms the Esc is still held; at exactly 30ms it is released, so TimePassed releases at the
  // deadline itself, not only after it.
  decoder.TimePassed(start + 29ms, events);
  EXPECT_TRUE(events.empty());
  decoder.TimePassed(start + 30ms, events);
  EXPECT_EQ(Describe(events), "27");
  EXPECT_FALSE(decoder.Deadline().has_value());

  // Typed slowly, Esc [ A are three keys, not an arrow.
  events.clear();
  // Each byte comes 40ms after the previous one, past the timeout, so Feed settles the held Esc as
  // 27 and then reads "[" and "A" as plain characters 91 and 65.
  decoder.Feed("\x1b", start + 1s, events);
  decoder.Feed("[", start + 1s + 40ms, events);
  decoder.Feed("A", start + 1s + 80ms, events);
  EXPECT_EQ(Describe(events), "27 91 65");

  // An unfinished sequence that stops arriving is dropped, and what follows is a key again.
  events.clear();
  // No TimePassed runs in between; when "x" arrives a second later, Feed drops the stale "\x1b[1;"
  // and decodes "x" as 120 rather than as the end of that sequence.
  decoder.Feed("\x1b[1;", start + 2s, events);
  decoder.Feed("x", start + 3s, events);
  EXPECT_EQ(Describe(events), "120");
}

TEST(KeyDecoder, AnLfLongAfterEnterIsCtrlJ) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  const KeyDecoder::Time start = KeyDecoder::Time{} + 1h;
  decoder.Feed("\r", start, events);
  // An LF 29ms after a CR joins it as one Enter, while the LF 30ms after the second CR stands
  // alone as Ctrl-J, giving "13 13 10".
  decoder.Feed("\n", start + 29ms, events);
  decoder.Feed("\r", start + 1s, events);
  decoder.Feed("\n", start + 1s + 30ms, events);
  EXPECT_EQ(Describe(events), "13 13 10");
  EXPECT_FALSE(decoder.Deadline().has_value());  // a CR is never held back
}

TEST(KeyDecoder, AltWithASequenceStartIsDecidedByTime) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  const KeyDecoder::Time start = KeyDecoder::Time{} + 1h;
  // "\x1bO" is both Alt+Shift+O and the start of an application-mode cursor key; the "A" at 29ms
  // completes the Up arrow (x72), while the second pair times out at 30ms as x24 and its late "A"
  // becomes 65.
  decoder.Feed("\x1bO", start, events);
  decoder.TimePassed(start + 29ms, events);
  EXPECT_TRUE(events.empty());
  decoder.Feed("A", start + 29ms, events);  // in time: the cursor key
  decoder.Feed("\x1bO", start + 1s, events);
  decoder.TimePassed(start + 1s + 30ms, events);  // too late: Alt+Shift+O
  decoder.Feed("A", start + 1s + 40ms, events);
  EXPECT_EQ(Describe(events), "x72 x24 65");
}

// The key events a decoder may ever produce.
bool IsDefined(const InputEvent& event) {
  // Every scan code the table cases produce, for function, cursor and editing keys and for Alt
  // with a key.
  static const std::set<int> Scans = {
      15, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134,
      // Alt with a key
      14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
      40, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 120, 121, 122, 123, 124, 125, 126, 127, 128,
      129, 130, 131, 165};
  // Break and Suspend events must carry neither a code nor a scan.
  if (event.Kind != InputKind::Key) return event.Pressed.Code == 0 && event.Pressed.Scan == 0;
  if (event.Pressed.Code == 0) return Scans.count(event.Pressed.Scan) == 1;
  const uint8_t code = event.Pressed.Code;
  // A character must have no scan and never be 3, 26 or 127, since the decoder reports those bytes
  // as Break, Suspend and Backspace 8.
  return event.Pressed.Scan == 0 && code != 3 && code != 26 && code != 127;
}

TEST(KeyDecoder, RandomBytesGiveOnlyDefinedKeysAndSettle) {
  // A fixed seed makes each round repeatable, so a failure's round number points to the exact
  // bytes.
  std::mt19937 random(20240517);
  // Bytes that steer the decoder through its states, and some of anything.
  const std::string alphabet = "\x1b\x1b\x1b[[[OOO]P\\\x07~~;;0123456789ABCDPQRSHFZ$^@?<> \x03\x7f\r\xc3\xa9\xe2\x96\x91\xf0\x9f";
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    KeyDecoder::Time now = KeyDecoder::Time{} + 1h;
    const int pieces = 1 + static_cast<int>(random() % 8);
    for (int piece = 0; piece < pieces; ++piece) {
      std::string bytes;
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) {
        // One byte in four is drawn from all 256 values; the rest come from the alphabet.
        bytes.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256)
                                          : alphabet[random() % alphabet.size()]);
      }
      // Gaps of 0 to 49ms fall on both sides of the 30ms timeout, so held bytes are sometimes
      // completed and sometimes released; TimePassed runs before each Feed, as a read loop would.
      now += std::chrono::milliseconds(random() % 50);
      decoder.TimePassed(now, events);
      decoder.Feed(bytes, now, events);
    }
    decoder.TimePassed(now + 1s, events);
    // After a quiet second nothing may remain held, whatever state the random bytes left behind.
    EXPECT_FALSE(decoder.Deadline().has_value()) << "round " << round;
    for (const InputEvent& event : events) ASSERT_TRUE(IsDefined(event)) << "round " << round;
  }
}

// Keys whose end is decided by a quiet moment: put right before another key, they join it.
bool EndsByTime(std::string_view bytes) {
  // A trailing Esc, or an Esc followed by one of "[O]PX", is held until time decides it; "\x1bO"
  // followed by the next case's "A" would decode as Up instead of x24 then 65.
  if (bytes.ends_with('\x1b')) return true;
  return bytes.size() >= 2 && bytes[bytes.size() - 2] == '\x1b' && std::string_view("[O]PX").find(bytes.back()) != std::string_view::npos;
}

TEST(KeyDecoder, RunsOfKeysInRandomPiecesDecodeExactly) {
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    std::string expected;
    for (int key = 0; key < 10; ++key) {
      const KeyCase& c = KeyCases[random() % std::size(KeyCases)];
      std::string_view keyBytes = c.bytes;
      // Such cases are skipped because the pieces below arrive with gaps shorter than the timeout
      // and would join the next key.
      if (EndsByTime(keyBytes)) continue;
      // An LF right after a CR would merge into the previous Enter and lose its own 10.
      if (keyBytes.starts_with('\n') && bytes.ends_with('\r')) continue;  // one Enter, not two keys
      bytes += keyBytes;
      // Cases with no keys, such as an OSC title, add their bytes but expect nothing, and must not
      // leave an extra space.
      if (*c.keys != '\0') {
        if (!expected.empty()) expected += ' ';
        expected += c.keys;
      }
    }
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    KeyDecoder::Time now = KeyDecoder::Time{} + 1h;
    for (size_t at = 0; at < bytes.size();) {
      // Pieces of 1 to 6 bytes with gaps of 0 to 9ms stay within the timeout, so sequences cut
      // between reads must still decode whole.
      size_t length = 1 + random() % 6;
      decoder.Feed(std::string_view(bytes).substr(at, length), now, events);
      at += length;
      now += std::chrono::milliseconds(random() % 10);
    }
    // The final quiet second releases nothing here, since EndsByTime kept out the keys that end by
    // time.
    decoder.TimePassed(now + 1s, events);
    EXPECT_EQ(Describe(events), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace vz
