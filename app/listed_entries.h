// The module's entries in LORD's list (3RDPARTY.DAT) with their line numbers, as Install and
// Uninstall tell them from the others: what `status` lists, what makes `install` say "already
// installed" and what `uninstall` takes out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/other_places_entry.h"
#include "base/short_text.h"

namespace vz {

// Recognises the module's entry, with the command lines this program writes for its directory.
IgmEntryRecogniser OwnEntryRecogniser();

struct ListedEntry {
  long long CommandLine = 0;  // counted from 1; the name is on the next line
  ShortText Command;          // each line's first 255 characters
  ShortText Name;
};

// Every entry of the module in the list `listFile` (this system's name), in order. Automatic: a
// list that cannot be read ends the program with its run-time error.
std::vector<ListedEntry> FindListedEntries(std::string_view listFile);

}  // namespace vz
