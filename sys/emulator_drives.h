// The drive map as a DOS emulator's own set-up gives it: the `mount` lines of a DOSBox
// configuration's [autoexec] section, or the `lredir`/`lredir2` lines of a dosemu2 batch file.
// Pure: the file's text in, `--drive` entries and notes out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sys/drive_map.h"

namespace vz {

struct EmulatorMounts {
  std::vector<std::string> Drives;  // "D:=/srv/bbs", in the file's order, one per letter
  std::vector<std::string> Notes;   // "line 7: ..." for each mount line skipped, and why
};

// A text with a "[section]" line is a DOSBox configuration: only its [autoexec] section is read.
// Any other is a batch file: its lredir lines are read. A letter mounted twice keeps its first
// directory, as both emulators refuse the second mount; one unmounted meanwhile ("mount -u d",
// "lredir del d:") may be mounted again. `home` stands for a leading "~" (DOSBox's own rule).
// False with a one-line reason when the text holds no mount of a directory, or a mount whose
// directory is relative (the emulator takes it from wherever it is started).
bool ReadEmulatorMounts(std::string_view text, HostPaths style, std::string_view home, EmulatorMounts& mounts,
                        std::string& error);

}  // namespace vz
