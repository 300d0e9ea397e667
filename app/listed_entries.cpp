#include "app/listed_entries.h"

#include "app/other_places_entry.h"
#include "sys/text_file.h"

namespace vz {

// Read as Install's scan reads the list: entries of two lines; a line starting with ";" where an
// entry's first line is expected is a comment.
std::vector<ListedEntry> FindListedEntries(std::string_view listFile) {
  std::vector<ListedEntry> entries;
  TextFile file;
  BindFile(file, listFile);
  OpenForReading(file);
  long long lineNumber = 0;
  ShortText command;
  ShortText name;
  do {
    ReadLine(file, command);
    ++lineNumber;
    if (!command.empty() && command[0] == ';') continue;
    ReadLine(file, name);
    ++lineNumber;
    if (RunsIgmProgram(command) || NamesIgm(name)) entries.push_back({lineNumber - 1, command, name});
  } while (!AtEndOfFile(file));
  CloseFile(file);
  return entries;
}

}  // namespace vz
