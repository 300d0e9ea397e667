/*
 * Draws the installer's menu and loops over it. Each pass rereads GORVO.CFG before drawing, so the
 * minimum fights shown follow what S just stored. PickMenuKey then returns the key and the item
 * the mark sits on. The loop ends on Q or on an install that reports success.
 */
#include "app/main_menu.h"

#include <string>

#include "app/dialogue.h"
#include "app/directories.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "app/minimum_fights.h"
#include "app/uninstall.h"
#include "console/coded_writer.h"
#include "console/console.h"

namespace vz {

namespace {

// "-=-=...-": 65 characters.
std::string RuleLine() {
  std::string rule;
  // Even indices give '-' and odd ones '=': indices 0 to 64 make 33 dashes and 32 equals signs,
  // starting and ending with '-'.
  for (int i = 0; i < 65; ++i) rule.push_back(i % 2 == 0 ? '-' : '=');
  return rule;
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
  WriteCodedLine(ShortText(" `3( ) `%(`9S`%)et minimum fights to play.  Currently set to `$", IgmConfig.MinimumFights));
  WriteCodedLine(" `3( ) `%(`9Q`%)uit To Dos");
  WriteCodedLine("");
  WriteCodedLine("");
  WriteCodedLine(ShortText("  `9Your Current Directory be `%", ProgramDirectoryForms().Text, "`0."));
  WriteCodedLine("");
  WriteCodedLine("");
}

void RunMainMenu() {
  int16_t item = 1;  // the check mark stays where it was left, pass after pass
  for (;;) {
    ReadIgmConfig();
    DrawMainMenu();
    const MenuPick pick = PickMenuKey("IUSQ", 3, 5, item);
    item = pick.Item;
    switch (pick.Key) {
      case 'U':
        UninstallIgm();
        break;
      case 'S':
        SetMinimumFights();
        break;
      case 'I':
        // An install that returns false (refused, backed out, or already installed) leaves the
        // menu running for another pass.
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
