#include "app/main_menu.h"

#include <string>

#include "app/directories.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "app/minimum_fights.h"
#include "app/uninstall.h"
#include "console/coded_writer.h"
#include "console/console.h"

namespace vz {

namespace {

constexpr uint8_t EscKey = 27;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t CheckMark = 251;  // √
constexpr int UpScan = 72;
constexpr int DownScan = 80;

uint8_t UpperKey(int key) {
  return static_cast<uint8_t>(key >= 'a' && key <= 'z' ? key - 32 : key);
}

// "-=-=...-": 65 characters.
std::string RuleLine() {
  std::string rule;
  for (int i = 0; i < 65; ++i) rule.push_back(i % 2 == 0 ? '-' : '=');
  return rule;
}

void EraseMark() {
  WriteChar(8);
  WriteChar(' ');
}

}  // namespace

void DrawMainMenu() {
  ClearScreen();
  WriteCodedLine("`r0`0 `8`7G`8orvo `7W`8ixtel Config `%v.5\xE1 `7by `9Zephrondel");
  WriteCodedLine("`8" + RuleLine());
  WriteCodedLine(" `%C`!om`3pi`8led 01/19/99 `6(c) 1999 `%Zephrondel Softworks");
  WriteCodedLine("");
  WriteCodedLine(" `3( ) `%(`9I`%)nstall `4Gorvo Wixtel `%to 3RDPARTY.DAT");
  WriteCodedLine(" `3( ) `%(`9U`%)ninstall `4Gorvo Wixtel ");
  WriteCodedLine(Cut(" `3( ) `%(`9S`%)et minimum fights to play.  Currently set to `$" + IgmConfig.MinimumFights));
  WriteCodedLine(" `3( ) `%(`9Q`%)uit To Dos");
  WriteCodedLine("");
  WriteCodedLine("");
  WriteCodedLine(Cut("  `9Your Current Directory be `%" + ProgramDirectoryForms().Text + "`0."));
  WriteCodedLine("");
  WriteCodedLine("");
}

uint8_t PickMenuKey(std::string_view keys, uint8_t column, uint8_t firstRow, uint8_t startItem) {
  if (startItem != 0) SelectedItem = startItem;
  const auto itemCount = static_cast<int16_t>(keys.size());
  for (;;) {
    MoveCursor(column, firstRow - 1 + SelectedItem);
    WriteChar(CheckMark);
    uint8_t key;
    for (;;) {  // until a key that ends the selection or moves the mark
      key = UpperKey(GetKey());
      if (key == 0) {
        key = UpperKey(GetKey());
        if (key == UpScan || key == DownScan) break;
      }
      if (key == EscKey) {
        EraseMark();
        return EscKey;
      }
      if (keys.find(static_cast<char>(key)) != std::string_view::npos) {  // a hot key
        EraseMark();
        return key;
      }
      if (key == ' ' || key == EnterKey) {
        EraseMark();
        return static_cast<uint8_t>(keys[static_cast<size_t>(SelectedItem - 1)]);
      }
    }
    if (key == UpScan) {
      SelectedItem = SelectedItem == 1 ? itemCount : static_cast<int16_t>(SelectedItem - 1);
    } else {
      SelectedItem = SelectedItem == itemCount ? 1 : static_cast<int16_t>(SelectedItem + 1);
    }
    EraseMark();
  }
}

void MorePrompt() {
  WriteCoded("`4");
  WriteCoded("<`@MORE`4>");
  GetKey();
  // Ten: the length of the prompt text with its colour codes.
  for (int i = 0; i < 10; ++i) WriteCoded("\b");
  for (int i = 0; i < 10; ++i) WriteCoded(" ");
  for (int i = 0; i < 10; ++i) WriteCoded("\b");
}

void RunMainMenu() {
  for (;;) {
    ReadIgmConfig();
    DrawMainMenu();
    MenuChoice = PickMenuKey("IUSQ", 3, 5, 0);
    switch (MenuChoice) {
      case 'U':
        UninstallIgm();
        break;
      case 'S':
        SetMinimumFights();
        break;
      case 'I':
        if (InstallIgm()) return;
        break;
      case 'Q':
        return;
      default:  // Esc: the menu is drawn again
        break;
    }
  }
}

}  // namespace vz
