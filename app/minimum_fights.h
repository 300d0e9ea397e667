// The menu's "S" action: edit the minimum number of fights and store the configuration again.
#pragma once

#include "sys/file_change.h"

namespace vz {

void SetMinimumFights();
// Storing IgmConfig.MinimumFights ("1" when empty) in the current directory's GORVO.CFG.
FileChange MinimumFightsChange();

}  // namespace vz
