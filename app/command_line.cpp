/*
 * Turns the argument list into a CommandLine. Each argument starting with '-' is looked up in one
 * option table by its long or one-letter name. A found option either stores a value through its
 * setter, records a help or version request, or sets a ScriptedRequest switch through a member
 * pointer. Other words name the action first and then, for fights, its count. After the loop help
 * wins over version, and only when neither was asked for does CheckAction match the options to the
 * action. The first error of any kind yields a Fail line carrying a one-line message.
 */
#include "app/command_line.h"

#include <initializer_list>
#include <string_view>

#ifndef VZ_VERSION
// This must stay a string literal, because VersionText joins it to "vazazizi " by literal
// concatenation, so a build that passes it in has to quote it.
#define VZ_VERSION "unknown"
#endif

namespace vz {

namespace {

// Stores an option's value; false, with `error` set, when the value is not one it takes.
using ValueSetter = bool (*)(std::string_view value, CommandLine& line, std::string& error);

// An entry with SetValue takes a value, and its Action is not read. An entry without SetValue
// either asks for help or version through Action, or sets Flag.
struct OptionSpec {
  std::string_view Long;      // without "--"
  char Short;                 // 0: none
  CommandAction Action;       // what the option asks for when it takes no value
  ValueSetter SetValue;       // nullptr: takes no value
  // A member pointer, applied as line.Script.*Flag. The default lets four-field entries such as
  // help leave it null.
  bool ScriptedRequest::*Flag = nullptr;  // an action's switch it sets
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
  // This never fails here. Every value, repeated letters included, is kept in order, so a later
  // --drive for the same letter can win when the map is read.
  line.Drives.emplace_back(value);
  return true;
}

bool SetDrivesFrom(std::string_view value, CommandLine& line, std::string& error) {
  // An empty DrivesFrom stands for no file, so "--drives-from=" must be refused here rather than
  // silently ignored.
  if (value.empty()) {
    error = "option '--drives-from' needs a file name";
    return false;
  }
  line.DrivesFrom = value;
  return true;
}

bool SetLord(std::string_view value, CommandLine& line, std::string&) {
  // An empty directory is stored too. CheckAction refuses it, after checking that --lord came with
  // install.
  line.Script.Lord = std::string(value);
  return true;
}

constexpr OptionSpec Options[] = {
    {"help", 'h', CommandAction::Help, nullptr},
    {"version", 'V', CommandAction::Version, nullptr},
    {"encoding", 0, CommandAction::Run, SetEncoding},
    {"drive", 0, CommandAction::Run, AddDrive},
    {"drives-from", 0, CommandAction::Run, SetDrivesFrom},
    {"lord", 0, CommandAction::Run, SetLord},
    {"announce", 0, CommandAction::Run, nullptr, &ScriptedRequest::Announce},
    {"delete-files", 0, CommandAction::Run, nullptr, &ScriptedRequest::DeleteFiles},
    {"dry-run", 0, CommandAction::Run, nullptr, &ScriptedRequest::DryRun},
};

struct ActionName {
  std::string_view Name;
  ScriptedAction Action;
};
constexpr ActionName Actions[] = {
    {"status", ScriptedAction::Status},
    {"install", ScriptedAction::Install},
    {"uninstall", ScriptedAction::Uninstall},
    {"fights", ScriptedAction::Fights},
};

// Only an exact match counts: "--hel" finds nothing, because option names are not abbreviated.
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

// Takes the line by value, so whatever was parsed before the error is returned along with Action
// Fail and the message.
CommandLine Failed(CommandLine line, std::string error) {
  line.Action = CommandAction::Fail;
  line.Error = std::move(error);
  return line;
}

// A word that is no option: the action's name first, then the action's own argument.
bool TakeWord(std::string_view word, CommandLine& line, std::string& error) {
  // The first word must name an action. In "fights 5" the word "fights" sets the action and "5"
  // becomes its count.
  if (!line.ActionNamed) {
    for (const ActionName& action : Actions) {
      if (action.Name == word) {
        line.Script.Action = action.Action;
        line.ActionNamed = true;
        return true;
      }
    }
    error = Joined({"unknown action '", word, "' (try 'vazazizi --help')"});
    return false;
  }
  // Only one count is taken, and an empty argument is never taken as the count, so "fights 5 6"
  // and "fights ''" both end as an unexpected argument.
  if (line.Script.Action == ScriptedAction::Fights && line.Script.Fights.empty() && !word.empty()) {
    line.Script.Fights = word;
    return true;
  }
  error = Joined({"unexpected argument '", word, "' (try 'vazazizi --help')"});
  return false;
}

// Each action's options belong to it alone.
bool CheckAction(const CommandLine& line, std::string& error) {
  const ScriptedRequest& script = line.Script;
  const ScriptedAction action = script.Action;
  // Sets the error and returns false when an option was given outside the action that owns it. The
  // || chain stops at the first such option, checked in the order lord, announce, delete-files,
  // dry-run.
  auto belongs = [&](bool given, std::string_view option, std::string_view owners) {
    if (given) error = Joined({"option '--", option, "' belongs to ", owners, " (try 'vazazizi --help')"});
    return !given;
  };
  if (!belongs(script.Lord && action != ScriptedAction::Install, "lord", "'install'") ||
      !belongs(script.Announce && action != ScriptedAction::Install, "announce", "'install'") ||
      !belongs(script.DeleteFiles && action != ScriptedAction::Uninstall, "delete-files", "'uninstall'") ||
      !belongs(script.DryRun && (action == ScriptedAction::None || action == ScriptedAction::Status), "dry-run",
               "'install', 'uninstall' and 'fights'"))
    return false;
  // Reached by "--lord=" or by an empty next argument, since SetLord accepted the empty value.
  if (script.Lord && script.Lord->empty()) {
    error = "option '--lord' needs LORD's directory";
    return false;
  }
  if (action == ScriptedAction::Fights) {
    const std::string& fights = script.Fights;
    if (fights.empty()) {
      error = "'fights' needs the minimum number of fights: vazazizi fights N";
      return false;
    }
    // Up to three digits, with no sign or blank: "0" and "007" pass, while "1000" and "5x" are
    // refused.
    const bool digits = fights.size() <= 3 && fights.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
      error = Joined({"'", fights, "' is no number of fights: one to three digits, as the field takes"});
      return false;
    }
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    // A null entry reads as an empty word, which TakeWord then refuses as an unknown action or an
    // unexpected argument.
    const std::string_view argument = arguments[index] != nullptr ? arguments[index] : "";
    const OptionSpec* option = nullptr;
    std::optional<std::string_view> value;  // given with '=' in the same argument
    std::string error;
    // After "--" every argument is a word, even "-x". A lone "-" is refused in both states, before
    // TakeWord sees it.
    if (optionsEnded || !argument.starts_with('-') || argument == "-") {
      if (argument == "-") return Failed(std::move(line), "unknown option '-' (try 'vazazizi --help')");
      if (!TakeWord(argument, line, error)) return Failed(std::move(line), error);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // The name is split at the first '=', so "--drive=D:=/srv/bbs" gives the name "drive" and the
    // value "D:=/srv/bbs".
    if (argument.starts_with("--")) {
      std::string_view name = argument.substr(2);
      if (const size_t equals = name.find('='); equals != std::string_view::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
      option = FindLong(name);
    } else if (argument.size() == 2) {
      option = FindShort(argument[1]);
    }
    if (option == nullptr)
      return Failed(std::move(line), Joined({"unknown option '", argument, "' (try 'vazazizi --help')"}));

    if (option->SetValue == nullptr) {
      if (value) return Failed(std::move(line), Joined({"option '--", option->Long, "' takes no value"}));
      // Help and version are only noted here, so later arguments are still read and a wrong one
      // still makes the result Fail.
      help = help || option->Action == CommandAction::Help;
      version = version || option->Action == CommandAction::Version;
      if (option->Flag != nullptr) line.Script.*(option->Flag) = true;
      continue;
    }
    if (!value) {
      // A value-taking option at the end, or one followed by a null entry, has no value. Otherwise
      // the next argument is taken whole, even one that starts with '-', as in "--lord -x".
      if (index + 1 >= arguments.size() || arguments[index + 1] == nullptr)
        return Failed(std::move(line), Joined({"option '--", option->Long, "' needs a value"}));
      value = arguments[++index];
    }
    if (!option->SetValue(*value, line, error)) return Failed(std::move(line), error);
  }
  // Help beats version, and both skip CheckAction, so "install --delete-files --help" prints help
  // instead of refusing the option.
  if (help) {
    line.Action = CommandAction::Help;
  } else if (version) {
    line.Action = CommandAction::Version;
  } else if (std::string error; !CheckAction(line, error)) {
    return Failed(std::move(line), error);
  }
  return line;
}

std::string HelpText() {
  return "Usage: vazazizi [OPTION]...\n"
         "  or:  vazazizi ACTION [OPTION]...\n"
         "Set-up program of Gorvo Wixtel, an in-game module (IGM) for the BBS door\n"
         "game LORD. It installs the IGM into LORD's list of other places\n"
         "(3RDPARTY.DAT), takes it out again (and on request erases the IGM's files),\n"
         "or sets the minimum fights a player needs. It shows an 80 x 25 colour screen\n"
         "and is driven from the keyboard.\n"
         "\n"
         "Start it from the IGM's directory, the one that holds GORVO.CFG: that\n"
         "directory is what Install writes into LORD's list.\n"
         "\n"
         "Actions, for scripts: done without the screen, reported as plain lines:\n"
         "  status                      whether the IGM is in LORD's list, and the set-up\n"
         "  install [--lord DIR] [--announce]\n"
         "                              Install (DIR: LORD's directory; left out, the one\n"
         "                              in GORVO.CFG); --announce: in the news and bar\n"
         "  uninstall [--delete-files]  Uninstall; --delete-files: Auto Deletion too\n"
         "  fights N                    store N (1 to 3 digits) as the minimum fights\n"
         "      --dry-run        (install, uninstall, fights) change nothing: print each\n"
         "                       change as a unified diff, and the files to be erased\n"
         "\n"
         "Options:\n"
         "      --drive X:=DIR   LORD runs under a DOS emulator whose drive X: is the\n"
         "                       directory DIR: write DOS paths (repeatable; also\n"
         "                       VAZAZIZI_DRIVES=\"D:=/srv/bbs;C:=/home/bbs/dos\")\n"
         "      --drives-from FILE  the drives that FILE mounts: a DOSBox configuration\n"
         "                       ([autoexec] mount lines) or a dosemu2 batch file (lredir\n"
         "                       lines); --drive wins for the same letter\n"
         "      --encoding=NAME  send the screen's glyphs as NAME: utf-8, or cp437 for\n"
         "                       BBS terminals that show code page 437 (default: chosen\n"
         "                       by TERM and the locale)\n"
         "  -h, --help           print this help and exit\n"
         "  -V, --version        print the version and exit\n"
         "\n"
         "Exit status: 0 when done; 1 without a usable terminal; 2 for a wrong option,\n"
         "an unknown action or a wrong drive map, or at run time a file not found\n"
         "(GORVO.CFG); 129 when the terminal went away; 255 after Ctrl-C; otherwise the\n"
         "number of the run-time error.\n"
         "Actions: 0 done (status: installed); 1 not installed (status, uninstall);\n"
         "64 a wrong action argument, LORD directory or drive map; 65 already installed\n"
         "(install); 128+N ended by signal N; otherwise the run-time error's number.\n"
         "See vazazizi(1).\n";
}

std::string VersionText() { return "vazazizi " VZ_VERSION "\n"; }

}  // namespace vz
