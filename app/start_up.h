// The program's main procedure: the title screen, the menu, and giving the user's screen back.
#pragma once

namespace vz {

// The whole program: arms the error report, StartUp, RunMainMenu, ShutDown.
void RunInstaller();
void StartUp();
void ShutDown();

}  // namespace vz
