#include "app/listed_entries.h"

#include "app/directories.h"
#include "app/igm_config.h"
#include "sys/host_names.h"
#include "sys/text_file.h"

namespace vz {

IgmEntryRecogniser OwnEntryRecogniser() {
  const DirectoryForms forms = ProgramDirectoryForms();
  // When ProgramDirectoryForms refuses the directory, the first command is empty and matches no
  // line; the second is built from ProgramDir's own text.
  return IgmEntryRecogniser({forms.Refusal.empty() ? IgmEntryCommand(forms.Text) : std::string(),
                             IgmEntryCommand(TextOfHostName(ProgramDir))});
}

// Read as Install's scan reads the list, through the same recogniser as Install and Uninstall.
std::vector<ListedEntry> FindListedEntries(std::string_view listFile) {
  std::vector<ListedEntry> entries;
  TextFile file;
  BindFile(file, listFile);
  OpenForReading(file);
  IgmEntryRecogniser recogniser = OwnEntryRecogniser();
  long long lineNumber = 0;
  ShortText command;
  ShortText name;
  do {
    ReadLine(file, command);
    ++lineNumber;
    if (recogniser.Next(command) == ListLine::Comment) continue;
    ReadLine(file, name);
    ++lineNumber;
    if (recogniser.Next(name) == ListLine::IgmName) entries.push_back({lineNumber - 1, command, name});
  } while (!AtEndOfFile(file));
  CloseFile(file);
  return entries;
}

}  // namespace vz
