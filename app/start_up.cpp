/*
 * Runs the interactive program in a fixed order: RunInstaller arms the error report and the
 * lock-wait notices, StartUp saves the user's screen and shows the title, the menu runs, and
 * ShutDown gives the saved screen back.
 */
#include "app/start_up.h"

#include "app/directories.h"
#include "app/igm_config.h"
#include "app/lock_wait_notice.h"
#include "app/main_menu.h"
#include "console/attract_prompt.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/crunched_image.h"
#include "console/screen_images.h"
#include "console/screen_save.h"
#include "errors/error_report.h"
#include "sys/probes.h"
#include "sys/runtime.h"

namespace vz {

void StartUp() {
  WriteCodedLine("loading..");
  SaveScreen();
  // Found from how the program was invoked, as the scripted actions also do before any file work.
  ProgramDir = ProgramDirectory(InvokedAs);
  CursorOff();
  ClearScreen();
  auto title = TitleScreenImage();
  ShowCrunchedScreen(title.data(), static_cast<uint16_t>(title.size()));
  MoveCursor(31, 18);
  AttractPrompt("smack enter key");
}

void ShutDown() {
  CursorOn();
  WriteCoded("`r0`c");
  RestoreScreen();
  // Exits with 0 only after the saved screen is restored.
  Halt(0);
}

void RunInstaller() {
  InstallErrorHandler();
  ShowLockWaits();
  StartUp();
  RunMainMenu();
  ShutDown();
}

}  // namespace vz
