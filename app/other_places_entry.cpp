#include "app/other_places_entry.h"

#include <algorithm>
#include <string>

#include "console/pipe_codes.h"
#include "sys/probes.h"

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

}  // namespace

bool RunsIgmProgram(std::string_view line) {
  if (line.starts_with(';')) return false;
  const size_t start = line.find_first_not_of(Blanks);
  if (start == std::string_view::npos) return false;
  std::string_view word = line.substr(start, line.find_first_of(Blanks, start) - start);
  if (const size_t directoryEnd = word.find_last_of("\\/:"); directoryEnd != std::string_view::npos)
    word.remove_prefix(directoryEnd + 1);  // a drive ("C:GORVO.EXE") is a directory too
  return UpperText(word) == "GORVO.EXE";
}

bool NamesIgm(std::string_view line) { return ShownWords(line) == "GORVO WIXTEL"; }

}  // namespace vz
