// What the command line asks the program to do. Without arguments it runs the installer.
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

struct CommandLine {
  CommandAction Action = CommandAction::Run;
  std::optional<GlyphEncoding> Encoding;  // forced by --encoding
  std::vector<std::string> Drives;        // the values of --drive, in their order ("D:=/srv/bbs")
  std::string Error;                      // one line, for Fail
};

// `arguments` without the program's name.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// What --help and --version print, each ending in a line end.
std::string HelpText();
std::string VersionText();

}  // namespace vz
