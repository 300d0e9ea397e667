// The main menu: its screen, and the loop that runs the chosen action, pass after pass.
#pragma once

namespace vz {

// Reads GORVO.CFG, draws the menu and runs the chosen action, pass after pass. Returns after
// Quit and after a completed install.
void RunMainMenu();
void DrawMainMenu();

}  // namespace vz
