#include "app/command_line.h"

#include <initializer_list>
#include <string_view>

#ifndef VZ_VERSION
#define VZ_VERSION "unknown"
#endif

namespace vz {

namespace {

// Stores an option's value; false, with `error` set, when the value is not one it takes.
using ValueSetter = bool (*)(std::string_view value, CommandLine& line, std::string& error);

struct OptionSpec {
  std::string_view Long;   // without "--"
  char Short;              // 0: none
  CommandAction Action;    // what the option asks for when it takes no value
  ValueSetter SetValue;    // nullptr: takes no value
};

// Pieces appended one by one (GCC 12 warns falsely, -Wrestrict, on "text" + std::string).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

bool SetEncoding(std::string_view value, CommandLine& line, std::string& error) {
  line.Encoding = EncodingByName(value);
  if (line.Encoding) return true;
  error = Joined({"unknown encoding '", value, "' for --encoding (use utf-8 or cp437)"});
  return false;
}

// The map itself is read with the environment's (ReadDriveMap), which checks each value.
bool AddDrive(std::string_view value, CommandLine& line, std::string&) {
  line.Drives.emplace_back(value);
  return true;
}

constexpr OptionSpec Options[] = {
    {"help", 'h', CommandAction::Help, nullptr},
    {"version", 'V', CommandAction::Version, nullptr},
    {"encoding", 0, CommandAction::Run, SetEncoding},
    {"drive", 0, CommandAction::Run, AddDrive},
};

const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& option : Options)
    if (option.Long == name) return &option;
  return nullptr;
}

const OptionSpec* FindShort(char name) {
  for (const OptionSpec& option : Options)
    if (option.Short != 0 && option.Short == name) return &option;
  return nullptr;
}

CommandLine Failed(std::string error) {
  CommandLine line;
  line.Action = CommandAction::Fail;
  line.Error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index] != nullptr ? arguments[index] : "";
    const OptionSpec* option = nullptr;
    std::optional<std::string_view> value;  // given with '=' in the same argument
    if (argument.starts_with("--") && argument.size() > 2) {
      std::string_view name = argument.substr(2);
      if (const size_t equals = name.find('='); equals != std::string_view::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
      option = FindLong(name);
    } else if (argument.size() == 2 && argument[0] == '-' && argument[1] != '-') {
      option = FindShort(argument[1]);
    } else if (argument == "--" && index + 1 < arguments.size()) {
      return Failed(Joined({"unexpected argument '", arguments[index + 1], "' (try 'vazazizi --help')"}));
    } else if (argument == "--") {
      continue;  // the end of the options, with nothing after it
    } else if (!argument.starts_with('-')) {
      return Failed(Joined({"unexpected argument '", argument, "' (try 'vazazizi --help')"}));
    }
    if (option == nullptr) return Failed(Joined({"unknown option '", argument, "' (try 'vazazizi --help')"}));

    if (option->SetValue == nullptr) {
      if (value) return Failed(Joined({"option '--", option->Long, "' takes no value"}));
      help = help || option->Action == CommandAction::Help;
      version = version || option->Action == CommandAction::Version;
      continue;
    }
    if (!value) {
      if (index + 1 >= arguments.size() || arguments[index + 1] == nullptr)
        return Failed(Joined({"option '--", option->Long, "' needs a value"}));
      value = arguments[++index];
    }
    std::string error;
    if (!option->SetValue(*value, line, error)) return Failed(error);
  }
  if (help) line.Action = CommandAction::Help;
  else if (version) line.Action = CommandAction::Version;
  return line;
}

std::string HelpText() {
  return "Usage: vazazizi [OPTION]...\n"
         "Set-up program of Gorvo Wixtel, an in-game module (IGM) for the BBS door\n"
         "game LORD. It installs the IGM into LORD's list of other places\n"
         "(3RDPARTY.DAT), takes it out again (and on request erases the IGM's files),\n"
         "or sets the minimum fights a player needs. It shows an 80 x 25 colour screen\n"
         "and is driven from the keyboard.\n"
         "\n"
         "Start it from the IGM's directory, the one that holds GORVO.CFG: that\n"
         "directory is what Install writes into LORD's list.\n"
         "\n"
         "Options:\n"
         "      --drive X:=DIR   LORD runs under a DOS emulator whose drive X: is the\n"
         "                       directory DIR: write DOS paths (repeatable; also\n"
         "                       VAZAZIZI_DRIVES=\"D:=/srv/bbs;C:=/home/bbs/dos\")\n"
         "      --encoding=NAME  send the screen's glyphs as NAME: utf-8, or cp437 for\n"
         "                       BBS terminals that show code page 437 (default: chosen\n"
         "                       by TERM and the locale)\n"
         "  -h, --help           print this help and exit\n"
         "  -V, --version        print the version and exit\n"
         "\n"
         "Exit status: 0 when done; 1 without a usable terminal; 2 for a wrong option or\n"
         "drive map, or at run time a file not found (GORVO.CFG); 129 when the terminal\n"
         "went away; 255 after Ctrl-C; otherwise the number of the run-time error. See\n"
         "vazazizi(1).\n";
}

std::string VersionText() { return "vazazizi " VZ_VERSION "\n"; }

}  // namespace vz
