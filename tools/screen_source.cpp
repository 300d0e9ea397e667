#include "tools/screen_source.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace vz::tools {

namespace {

// The glyph of each byte as the screen shows it; byte 0 shows as a space too, so a space is 32.
constexpr char32_t Cp437Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32-39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40-47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48-55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56-63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64-71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72-79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80-87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88-95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96-103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104-111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112-119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120-127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

[[noreturn]] void Fail(int line, const std::string& message) {
  throw SourceError("line " + std::to_string(line) + ": " + message);
}

// Splits UTF-8 into code points; nullopt for a malformed sequence.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    points.push_back(point);
    i += static_cast<size_t>(extra) + 1;
  }
  return points;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// "NN|" + 80 cells + "|": the cells as code points, after checking the row number.
std::vector<char32_t> GridRow(std::string_view line, int lineNumber, int row) {
  size_t bar = line.find('|');
  if (bar == std::string_view::npos)
    Fail(lineNumber, "expected \"NN|\" to start grid row " + std::to_string(row));
  std::string number(Trimmed(line.substr(0, bar)));
  if (number != std::to_string(row)) Fail(lineNumber, "expected grid row " + std::to_string(row));
  auto points = DecodeUtf8(line.substr(bar + 1));
  if (!points) Fail(lineNumber, "not valid UTF-8");
  while (!points->empty() && (points->back() == U'\r')) points->pop_back();
  if (points->size() != SourceColumns + 1 || points->back() != U'|')
    Fail(lineNumber, "a grid row holds 80 cells between two bars");
  points->pop_back();
  return *points;
}

}  // namespace

int Cp437FromCodePoint(char32_t codePoint) {
  for (int byte = 1; byte < 256; ++byte)
    if (Cp437Glyphs[byte] == codePoint) return byte;
  return -1;
}

ScreenSource ReadScreenSource(std::istream& in) {
  std::map<char32_t, uint8_t> colours;
  std::vector<std::vector<char32_t>> glyphRows, colourRows;
  std::vector<std::vector<char32_t>>* grid = nullptr;
  std::vector<int> glyphLines;  // line numbers of the glyph rows, for messages
  std::vector<int> colourLines;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (grid != nullptr && grid->size() < SourceRows) {
      int row = static_cast<int>(grid->size()) + 1;
      grid->push_back(GridRow(line, lineNumber, row));
      (grid == &glyphRows ? glyphLines : colourLines).push_back(lineNumber);
      continue;
    }
    if (text == "characters" || text == "colours") {
      grid = text == "characters" ? &glyphRows : &colourRows;
      if (!grid->empty()) Fail(lineNumber, "a second \"" + std::string(text) + "\" grid");
      continue;
    }
    if (text.substr(0, 7) == "colour ") {
      auto points = DecodeUtf8(text.substr(7));
      // One letter, a space, two hex digits, then an optional description.
      if (!points || points->size() < 4 || (*points)[1] != U' ' || (*points)[2] > 0x7F ||
          (*points)[3] > 0x7F || HexDigit(static_cast<char>((*points)[2])) < 0 ||
          HexDigit(static_cast<char>((*points)[3])) < 0 ||
          (points->size() > 4 && (*points)[4] != U' '))
        Fail(lineNumber, "expected \"colour LETTER HH description\"");
      char32_t letter = (*points)[0];
      if (letter == U'.' || letter == U'|')
        Fail(lineNumber, "\".\" and \"|\" cannot name a colour");
      if (colours.count(letter) != 0) Fail(lineNumber, "colour letter defined twice");
      colours[letter] = static_cast<uint8_t>(HexDigit(static_cast<char>((*points)[2])) * 16 +
                                             HexDigit(static_cast<char>((*points)[3])));
      continue;
    }
    Fail(lineNumber, "unexpected line");
  }
  if (glyphRows.size() != SourceRows) Fail(lineNumber, "the \"characters\" grid needs 25 rows");
  if (colourRows.size() != SourceRows) Fail(lineNumber, "the \"colours\" grid needs 25 rows");

  ScreenSource screen{};
  for (int row = 0; row < SourceRows; ++row) {
    bool untouchedSeen = false;
    for (int column = 0; column < SourceColumns; ++column) {
      SourceCell& cell = screen[row * SourceColumns + column];
      char32_t letter = colourRows[row][column];
      std::string where = " at column " + std::to_string(column + 1);
      if (letter == U'.') {
        untouchedSeen = true;
        continue;
      }
      if (untouchedSeen) Fail(colourLines[row], "an untouched cell may only end a row" + where);
      auto colour = colours.find(letter);
      if (colour == colours.end())
        Fail(colourLines[row], "colour letter not in the legend" + where);
      int byte = Cp437FromCodePoint(glyphRows[row][column]);
      if (byte < 0) Fail(glyphLines[row], "no code page 437 glyph" + where);
      cell = SourceCell{static_cast<uint8_t>(byte), colour->second, true};
    }
  }
  return screen;
}

}  // namespace vz::tools
