// The keys as the PC keyboard gives them, by name: what every key reader and every key table
// of the program compares with.
//
// A key is a character (its code page 437 byte; the control keys below among them), or an
// extended key: code 0 and the key's scan code. GetKey (console/console.h) hands over an
// extended key as two reads, 0 and then the scan code, as a PC keyboard does.
#pragma once

#include <cstdint>

namespace vz {

// One key as the keyboard gives it: a character, or an extended key with its scan code.
struct Key {
  uint8_t Code = 0;  // the character; 0 for an extended key
  uint8_t Scan = 0;  // the scan code of an extended key
};

// The control characters that keys type.
constexpr uint8_t KeyCtrlC = 3;  // Ctrl-C; the program's Ctrl-Break
constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t KeyTab = 9;
constexpr uint8_t KeyLineFeed = 10;  // Ctrl-J, or Ctrl-Enter
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyCtrlX = 24;
constexpr uint8_t KeyCtrlZ = 26;  // Ctrl-Z, which ends a text file
constexpr uint8_t KeyEscape = 27;

// The scan codes of the extended keys.
namespace scan {
constexpr uint8_t ShiftTab = 15;
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr uint8_t F11 = 133, F12 = 134;
constexpr uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PageDown = 81;
constexpr uint8_t Insert = 82, Delete = 83;
// Alt with Enter, Backspace and Tab.
constexpr uint8_t AltEnter = 28, AltBackspace = 14, AltTab = 165;
// Alt with a character: the keyboard's rows of letters and punctuation (US layout), each key's
// scan code that of the row's first key plus its place in the row.
constexpr uint8_t AltQ = 16;          // q w e r t y u i o p [ ]
constexpr uint8_t AltA = 30;          // a s d f g h j k l ; ' `
constexpr uint8_t AltBackslash = 43;  // \ z x c v b n m , . /
constexpr uint8_t Alt1 = 120;         // 1 2 3 4 5 6 7 8 9 0 - =
}  // namespace scan

}  // namespace vz
