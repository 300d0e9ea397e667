#include "app/other_places_entry.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/word_scan.h"
#include "console/colour_codes.h"
#include "console/pipe_codes.h"
#include "sys/probes.h"

namespace vz {

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view ProgramName = "GORVO.EXE";
constexpr std::string_view ColouredName = "`@G`4ORVO `@W`4IXTEL";  // upper-cased as UpperText does
constexpr std::string_view ShownName = "GORVO WIXTEL";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` is `upper` with only the letters a-z in any case.
bool SameUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (Upper(text[i]) != upper[i]) return false;
  return true;
}

// The words a line shows, in upper case, one blank between them.
std::string ShownWords(std::string_view line) {
  // The backtick codes taken out as the writer takes them.
  std::string shown;
  ForEachColourPiece(line, [&shown](std::string_view run) { shown += run; }, [](const ColourCode&) {});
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

bool HoldsColouredName(std::string_view line) {
  for (size_t at = line.find("`@"); at != std::string_view::npos; at = line.find("`@", at + 1))
    if (SameUpper(line.substr(at, ColouredName.size()), ColouredName)) return true;
  return false;
}

}  // namespace

std::string IgmEntryCommand(std::string_view moduleDirectory) {
  return std::string(moduleDirectory) + std::string(ProgramName) + " *";
}

IgmEntryRecogniser::IgmEntryRecogniser(std::array<std::string, 2> ownCommands) : ownCommands_(std::move(ownCommands)) {
  for (std::string& own : ownCommands_) own = UpperText(own);
}

bool IgmEntryRecogniser::MatchesOwnCommand(std::string_view line) const {
  for (const std::string& own : ownCommands_)
    if (!own.empty() && SameUpper(line, own)) return true;
  return false;
}

// Called for every command line of a long list: plain loops, no copies.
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
  if (end - start < ProgramName.size()) return false;
  const size_t name = end - ProgramName.size();
  if (name > start && line[name - 1] != '\\' && line[name - 1] != '/' && line[name - 1] != ':') return false;
  return SameUpper(line.substr(name, ProgramName.size()), ProgramName);
}

// Called for every name line of a long list. Codes only take characters out, so a line that holds
// the coloured name has an "@" and one that shows the name an "x" of some case: one look for
// those passes over most lines, and only the rare rest is looked at closely.
bool NamesIgm(std::string_view line) {
  if (line.size() < ShownName.size()) return false;
  const char* const end = line.data() + line.size();
  const char* const first = word_scan::FindFirst(
      line.data(), end, [](const auto& block) { return block.Equal('@') | block.Equal('x') | block.Equal('X'); });
  return first != end && (HoldsColouredName(line) || ShownWords(line) == ShownName);
}

}  // namespace vz
