// The program's entry: its main procedure run on the terminal.
#include "console/console.h"
#include "console/terminal_program.h"
#include "sys/video.h"

namespace {

// Stands in for the main procedure until the menu exists: a short console demonstration.
void MainProcedure() {
  using namespace vz;
  WriteText("loading..");
  WriteLineEnd();
  SaveScreen();
  CursorOff();
  SetBackground(1);
  ClearScreen();
  MoveCursor(30, 10);
  SetForeground(14);
  WriteText("VAZAZIZI");
  SetForeground(7);
  WriteText(" console check");
  MoveCursor(25, 12);
  SetForeground(11);
  WriteText("\xDA\xC4\xC4\xC4\xBF \x01 \x03 \xB0\xB1\xB2\xDB ");
  SetForeground(28);
  WriteText("blink");
  MoveCursor(27, 14);
  SetForeground(15);
  WriteText("Press a key to leave.");
  GetKey();
  CursorOn();
  SetBackground(0);
  ClearScreen();
  RestoreScreen();
}

}  // namespace

int main() { return vz::RunOnTerminal(MainProcedure); }
