// A small program on the terminal layer for the end-to-end tests: each scene is chosen by the
// first argument and starts as the program does, with "loading.." and the user's screen saved.
#include <csignal>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/posix/terminal_program.h"
#include "console/screen_save.h"
#include "sys/clock.h"
#include "sys/runtime.h"

namespace {

using namespace vz;

std::string_view scene;

void Begin() {
  WriteText("loading..");
  WriteLineEnd();
  SaveScreen();
  CursorOff();
  ClearScreen();
}

void End() {
  CursorOn();
  SetBackground(0);
  ClearScreen();
  RestoreScreen();
}

// Every byte as a cell, 32 to a row from row 2, written straight into the cells.
void Glyphs() {
  Begin();
  WriteText("glyphs");
  for (int byte = 0; byte < 256; ++byte) CellAt(byte % 32 + 1, byte / 32 + 2) = Cell{static_cast<uint8_t>(byte), 0x07};
  MoveCursor(1, 25);
  WriteText("end of sheet");  // the last row is drawn last: once it shows, all of it does
  MoveCursor(5, 20);
  CursorOn();
  GetKey();
  End();
}

// Every attribute on an 'X': foreground by row from row 2, background and blink by column.
void Colours() {
  Begin();
  WriteText("colours");
  for (int attribute = 0; attribute < 256; ++attribute) {
    const int foreground = attribute & 0x0F;
    const int column = (attribute >> 4) + 1;  // background 0-7, then the same blinking
    CellAt(column, foreground + 2) = Cell{'X', static_cast<uint8_t>(attribute)};
  }
  MoveCursor(1, 25);
  WriteText("end of sheet");
  GetKey();
  End();
}

// Shows each key read, and how many, until "q"; Esc rings the bell.
void Keys() {
  Begin();
  MoveCursor(1, 25);
  WriteText("waiting for keys");  // the last row: once it shows, the whole frame has arrived
  MoveCursor(1, 1);
  SetForeground(14);
  WriteText("ready");
  SetForeground(7);
  for (int count = 1;; ++count) {
    int code = GetKey();
    // Appended piece by piece: GCC 12 warns falsely (restrict) on "literal" + std::string.
    std::string shown = "key ";
    shown += std::to_string(code);
    if (code == 0) {
      shown += ' ';
      shown += std::to_string(GetKey());
    }
    if (code == 27) WriteChar(7);
    MoveCursor(1, 3);
    ClearToLineEnd();
    WriteText(shown);
    MoveCursor(1, 4);
    ClearToLineEnd();
    WriteText("keys read: " + std::to_string(count));
    if (code == 'q') break;
  }
  End();
}

void Crash() {
  Begin();
  WriteText("crashing");
  WaitHundredths(1);
  std::raise(SIGSEGV);
}

void Failure() {
  Begin();
  SetForeground(12);
  WriteText("failing");
  RunError(run_error::FileNotFound);
}

// An exception nothing catches ends in std::terminate.
void Uncaught() {
  Begin();
  WriteText("throwing");
  WaitHundredths(1);
  throw std::runtime_error("nobody catches this");
}

void OutOfMemory() {
  Begin();
  WriteText("allocating");
  throw std::bad_alloc();
}

void Scene() {
  if (scene == "glyphs") Glyphs();
  else if (scene == "colours") Colours();
  else if (scene == "keys") Keys();
  else if (scene == "crash") Crash();
  else if (scene == "failure") Failure();
  else if (scene == "uncaught") Uncaught();
  else if (scene == "nomemory") OutOfMemory();
}

}  // namespace

int main(int argc, char** argv) {
  scene = argc > 1 ? argv[1] : "keys";
  return RunOnTerminal(Scene);
}
