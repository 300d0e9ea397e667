// Screens stored in the crunched run-length form, decoded straight into the console's cells.
#pragma once

#include <cstdint>
#include <span>

namespace vz {

// Writes cells directly: the cursor and TextAttribute stay; cells the image does not reach keep
// what they held.
void ShowCrunchedScreen(const uint8_t* image, uint16_t length);

}  // namespace vz
