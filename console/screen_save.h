// The cursor shown or hidden, and the screen save.
//
// SaveScreen/RestoreScreen copy the cells and the cursor position, and also put the user's own
// terminal screen aside and back.
#pragma once

namespace vz {

void CursorOff();
void CursorOn();

void SaveScreen();
void RestoreScreen();

}  // namespace vz
