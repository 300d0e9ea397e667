// Taking the terminal into the program's raw mode and giving it back as it was found.
//
// Giving back must work from a signal handler too, so everything it needs (the descriptors, the
// modes as found, the bytes that undo the program's screen modes) is recorded beforehand and the
// act itself is one tcsetattr() and one write().
#pragma once

#include <string_view>
#include <termios.h>

namespace vz {

// The program's mode: bytes in as typed, one at a time, no echo, and no signals from keys, so
// that Ctrl-C arrives as byte 3 (the program's Ctrl-Break); output passed on unchanged.
termios RawModeOf(const termios& original);

// Records the modes of `input` as found and switches it to raw mode; `restoreBytes` are written
// to `output` when giving back. False when `input` is no terminal.
bool TakeTerminal(int input, int output, std::string_view restoreBytes);
// Raw mode again after the terminal was given back for a suspend; nothing when it is taken.
bool TakeTerminalAgain();
bool TerminalTaken();

// The bytes that undo the screen modes in force now (the alternate screen entered or left).
void SetRestoreBytes(std::string_view bytes);

// The modes as found (with TCSAFLUSH, so stray input does not spill into the shell), then the
// restore bytes. Async-signal-safe; only the first call after taking the terminal acts.
void GiveBackTerminal();

}  // namespace vz
