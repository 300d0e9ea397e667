// The menu's "S" action: edit the minimum number of fights and store the configuration again.
#pragma once

namespace vz {

void SetMinimumFights();

}  // namespace vz
