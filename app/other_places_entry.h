// How the module's entry in LORD's list of other places (3RDPARTY.DAT) is told from the others.
//
// LORD reads the list as entries of two lines: the command line it runs, then the name it shows
// (with backtick colour codes). A line starting with ";" where an entry begins is a comment; the
// line after a command line is its name, whatever it holds. An entry is the module's when
//   - its command line is one this program writes for its directory (any case), or
//   - the file name of its command line's first word is GORVO.EXE, or
//   - its name line holds the module's coloured name (any case), or shows the module's name and
//     nothing else once colour codes are left out.
// Install's scan and Uninstall's copy both read the list through one IgmEntryRecogniser, so
// what one calls the module's entry the other does too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

// The name line this program writes.
constexpr std::string_view IgmEntryName = "`@G`4orvo `@W`4ixtel";
// The command line this program writes for a module directory (ending in its separator).
std::string IgmEntryCommand(std::string_view moduleDirectory);

// A command line that runs the module's program: not a comment, and the file name of its first
// word is GORVO.EXE in any case, after any directory (DOS "\" or Unix "/").
bool RunsIgmProgram(std::string_view line);

// A name line that is the module's: it holds "`@G`4orvo `@W`4ixtel" in any case, or its words,
// colour codes left out, are "Gorvo Wixtel" in any case, however recoloured or spaced.
bool NamesIgm(std::string_view line);

// What a line of the list is, in the order the lines come.
enum class ListLine : uint8_t {
  Comment,     // ";" first, where an entry begins
  Command,     // an entry's command line; whether the entry is the module's shows at its name
  IgmCommand,  // the command line of the module's entry, known by itself
  Name,        // the name line of an entry that is not the module's
  IgmName,     // the name line of the module's entry: it and the line before it are the entry
};

// Reads the list's lines in order, one call each, and says what each is: a caller that numbers
// the lines knows an entry's two lines by them. A list that ends after an IgmCommand holds the
// module's entry without its name line. Cheap per line (Uninstall reads millions): most lines
// are passed over by one look at their bytes, with no copy.
class IgmEntryRecogniser {
 public:
  // `ownCommands`: the command lines this program writes for its own directory (with and
  // without a drive map); empty ones are left out.
  explicit IgmEntryRecogniser(std::array<std::string, 2> ownCommands = {});

  // The next line's first 255 characters are enough.
  ListLine Next(std::string_view line) {
    switch (last_) {
      case ListLine::IgmCommand: return last_ = ListLine::IgmName;
      case ListLine::Command: return last_ = NamesIgm(line) ? ListLine::IgmName : ListLine::Name;
      default:  // an entry begins
        if (line.starts_with(';')) return last_ = ListLine::Comment;
        return last_ = RunsIgmProgram(line) || IsOwnCommand(line) ? ListLine::IgmCommand : ListLine::Command;
    }
  }

 private:
  bool IsOwnCommand(std::string_view line) const {
    return (line.size() == ownCommands_[0].size() || line.size() == ownCommands_[1].size()) && MatchesOwnCommand(line);
  }
  bool MatchesOwnCommand(std::string_view line) const;

  std::array<std::string, 2> ownCommands_;  // upper-cased; an empty one matches no line
  ListLine last_ = ListLine::Name;          // a new entry begins after a name line or a comment
};

}  // namespace vz
