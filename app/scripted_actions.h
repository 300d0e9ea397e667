// The actions named on the command line (status, install, uninstall, fights): the menu's file
// work without the screen, for scripts. What is done goes to standard output as plain lines; an
// error to standard error as one line naming the file and the cause.
#pragma once

#include "app/command_line.h"

namespace vz {

// Exit codes of the actions besides 0 (done) and the run-time errors' own numbers, chosen apart
// from those (2-18, 100-255) so that a script can tell them from an error.
constexpr int NotInstalledExitCode = 1;       // status, uninstall: the module is not in LORD's list
constexpr int UsageExitCode = 64;             // a wrong command line, action argument or drive map
constexpr int AlreadyInstalledExitCode = 65;  // install: the module is in LORD's list already

// Does `request` and returns the exit code; a signal that stopped it ends the process by that
// signal, once every temporary file is removed. Never takes the terminal, never reads a key.
int RunScripted(const ScriptedRequest& request);

}  // namespace vz
