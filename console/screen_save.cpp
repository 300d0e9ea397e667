/*
 * Keeps one saved copy of the cells and the cursor, which RestoreScreen puts back; a second save
 * replaces the first.
 */
#include "console/screen_save.h"

#include "console/console.h"

namespace vz {

namespace {
ScreenBuffer ScreenSaveBuffer{};
int savedColumn = 1;
int savedRow = 1;
}  // namespace

void CursorOff() { Console.CursorVisible = false; }
void CursorOn() { Console.CursorVisible = true; }

void SaveScreen() {
  // Runs before the copy, so the save holds the screen as it will be shown.
  DrawWaiting();
  ScreenSaveBuffer = Console.ScreenCells;
  savedColumn = CursorColumn();
  savedRow = CursorRow();
  if (Console.Screen != nullptr) Console.Screen->SaveUserScreen(Console);
}

void RestoreScreen() {
  DrawWaiting();
  Console.ScreenCells = ScreenSaveBuffer;
  MoveCursor(savedColumn, savedRow);
  if (Console.Screen != nullptr) Console.Screen->RestoreUserScreen(Console);
}

}  // namespace vz
