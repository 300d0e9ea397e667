// What the screen shows while a run waits for the lock of a directory whose files another
// program is changing (a second run's Install or Uninstall, say).
#pragma once

namespace vz {

// From now on, a wait for a directory's lock shows a line saying so, with the process that holds
// it where the system tells, until the lock is taken; the row then shows again what it held.
void ShowLockWaits();

}  // namespace vz
