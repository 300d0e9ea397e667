// The main menu loop, its selector and the MORE pause the actions share.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz {

// Reads GORVO.CFG, draws the menu and runs the chosen action, pass after pass. Returns after
// Quit and after a completed install.
void RunMainMenu();
void DrawMainMenu();
// Moves a check mark over the items with Up/Down, or takes a hot key; returns the chosen
// item's letter, or 27 for Esc.
uint8_t PickMenuKey(std::string_view keys, uint8_t column, uint8_t firstRow, uint8_t startItem);
// "<MORE>" until a key is pressed, then erased.
void MorePrompt();

}  // namespace vz
