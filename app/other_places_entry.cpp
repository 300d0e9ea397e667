#include "app/other_places_entry.h"

#include <algorithm>
#include <string>

#include "console/pipe_codes.h"
#include "sys/probes.h"
#include "sys/word_scan.h"

namespace vz {

namespace {

constexpr std::string_view Blanks = " \t";

// The words a line shows, in upper case, one blank between them.
std::string ShownWords(std::string_view line) {
  // Backtick codes as the writer takes them: a backtick and one character, "`r" and two.
  std::string shown;
  for (size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '`') {
      at += at + 1 < line.size() && line[at + 1] == 'r' ? 2 : 1;
    } else {
      shown += line[at];
    }
  }
  const std::string text = UpperText(StripPipeCodes(shown));
  std::string words;
  for (size_t start = text.find_first_not_of(Blanks); start != std::string::npos;) {
    const size_t end = std::min(text.find_first_of(Blanks, start), text.size());
    if (!words.empty()) words += ' ';
    words.append(text, start, end - start);
    start = text.find_first_not_of(Blanks, end);
  }
  return words;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Called for every line of a long list: plain loops, no copies.
bool RunsIgmProgram(std::string_view line) {
  if (line.starts_with(';')) return false;
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  const char* const data = line.data();
  const size_t end = static_cast<size_t>(
      word_scan::FindFirst(data + start, data + line.size(),
                           [](const auto& block) { return block.Equal(' ') | block.Equal('\t'); }) -
      data);
  // The first word ends in the program's name, after a directory (a drive, "C:GORVO.EXE", is
  // one too) or alone.
  constexpr std::string_view Program = "GORVO.EXE";
  if (end - start < Program.size()) return false;
  const size_t name = end - Program.size();
  if (name > start && line[name - 1] != '\\' && line[name - 1] != '/' && line[name - 1] != ':') return false;
  for (size_t i = 0; i < Program.size(); ++i) {
    const char c = line[name + i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != Program[i]) return false;
  }
  return true;
}

bool NamesIgm(std::string_view line) { return ShownWords(line) == "GORVO WIXTEL"; }

}  // namespace vz
