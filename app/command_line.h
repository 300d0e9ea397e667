// What the command line asks the program to do. Without arguments it runs the installer; with
// an action's name ("install", ...) it does that action without the screen.
//
// Options come from one table (command_line.cpp): each has a long name, an optional one-letter
// name and, when it takes a value, a function that stores it ("--name=value" or "--name value").
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/glyph_encoding.h"

namespace vz {

enum class CommandAction { Run, Help, Version, Fail };

// An action named on the command line: done without the screen, reported as plain lines.
enum class ScriptedAction { None, Status, Install, Uninstall, Fights };

struct ScriptedRequest {
  ScriptedAction Action = ScriptedAction::None;
  std::optional<std::string> Lord;  // install --lord DIR
  bool Announce = false;            // install --announce
  bool DeleteFiles = false;         // uninstall --delete-files
  bool DryRun = false;              // install, uninstall, fights: show the changes, make none
  std::string Fights;               // fights N: one to three digits
};

struct CommandLine {
  CommandAction Action = CommandAction::Run;
  std::optional<GlyphEncoding> Encoding;  // forced by --encoding
  std::vector<std::string> Drives;        // the values of --drive, in their order ("D:=/srv/bbs")
  std::string DrivesFrom;                 // --drives-from: an emulator's set-up file
  ScriptedRequest Script;
  bool ActionNamed = false;               // a word that names an action
  std::string Error;                      // one line, for Fail
};

// `arguments` without the program's name.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// What --help and --version print, each ending in a line end.
std::string HelpText();
std::string VersionText();

}  // namespace vz
