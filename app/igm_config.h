// GORVO.CFG, the IGM's configuration, and the program's own directory.
//
// The file holds four lines: LORD's directory, the minimum fights, a text and a signed 32-bit
// number that this program carries through unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_text.h"
#include "sys/file_change.h"

namespace vz {

struct IgmConfiguration {
  ShortText LordDirectory;   // as typed: names are appended to it unchanged
  ShortText MinimumFights;   // held as text
  ShortText Line3Text;
  int32_t Line4Value = 0;
};
extern IgmConfiguration IgmConfig;

extern std::string ProgramDir;  // the program's own directory, ending in the system's separator

// Fills IgmConfig from "GORVO.CFG" in the current directory.
void ReadIgmConfig();
// LORD's directory as stored in the program directory's GORVO.CFG, when there is one.
void LoadLordDirectory();
// Writes the four values of IgmConfig as the file's four lines, replacing it safely.
void WriteIgmConfig(std::string_view fileName);
// That change, described: the file written whole.
FileChange IgmConfigChange(std::string_view fileName);

// Back to the state of a fresh run (for tests).
void ResetInstallerState();

}  // namespace vz
