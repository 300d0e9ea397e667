// The installer's two directories, LORD's and the IGM's own, in the forms each reader needs:
// the text that GORVO.CFG, 3RDPARTY.DAT and the screens hold (DOS form under a drive map), and
// the name this system is given to reach the files.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sys/drive_map.h"

namespace vz {

extern DriveMap Drives;          // empty: LORD runs on this system itself
extern std::string InvokedAs;    // the program's name as started (argv[0])

// The environment variable that holds a drive map for every run ("D:=/srv/bbs;C:=/x").
constexpr const char* DriveMapVariable = "VAZAZIZI_DRIVES";

// The drive map from the environment value (may be null), the mounts of an emulator's set-up
// file (`drivesFrom`, "" for none: --drives-from) and the command line's --drive values
// ("D:=/dir"), each later one winning for the same letter. False with a one-line reason when a
// value is malformed, the file cannot be read or mounts no directory, or a directory does not
// exist. `notes` gets the file's mount lines that were skipped, one line each.
bool ReadDriveMap(std::span<const std::string> driveValues, const char* environmentValue, DriveMap& map,
                  std::string& error, std::string_view drivesFrom = {}, std::vector<std::string>* notes = nullptr);
// The map as lines for a person: "D: = /srv/bbs/", one per drive; none for an empty map.
std::vector<std::string> DriveMapLines(const DriveMap& map);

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

// Why Install must not hook the program's own directory into LORD's list, or empty: the program
// was started by its path from another directory than the current one, where the IGM's GORVO.CFG
// was read, and its own holds no GORVO.CFG, so the entry would run a GORVO.EXE where no IGM is
// (an installed /usr/bin/vazazizi started by its path).
std::string StartedElsewhereRefusal();

}  // namespace vz
