// The installer's two directories, LORD's and the IGM's own, in the forms each reader needs:
// the text that GORVO.CFG, 3RDPARTY.DAT and the screens hold (DOS form under a drive map), and
// the name this system is given to reach the files.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sys/drive_map.h"

namespace vz {

extern DriveMap Drives;          // empty: LORD runs on this system itself
extern std::string InvokedAs;    // the program's name as started (argv[0])

// The environment variable that holds a drive map for every run ("D:=/srv/bbs;C:=/x").
constexpr const char* DriveMapVariable = "VAZAZIZI_DRIVES";

// The drive map from the environment value (may be null) and the command line's --drive values
// ("D:=/dir"); the command line's entries come last and win. False with a one-line reason when a
// value is malformed or a directory does not exist.
bool ReadDriveMap(std::span<const std::string> driveValues, const char* environmentValue, DriveMap& map,
                  std::string& error);

// A typed or stored directory under the run's drive map, blanks at either end dropped (a
// relative one is taken from the current directory, and stored absolute).
DirectoryForms LordDirectoryForms(std::string_view typed);
// The name the system is given for a file in LORD's directory as stored in IgmConfig.
std::string LordFile(std::string_view name);
// FileExists for a file in LORD's directory; false when that directory has no form here.
bool LordFileExists(std::string_view name);

// The program's own directory (ProgramDir) as the screens and LORD's list show it; refused when
// a drive map gives it no DOS form, or when its name holds a control character.
DirectoryForms ProgramDirectoryForms();

}  // namespace vz
