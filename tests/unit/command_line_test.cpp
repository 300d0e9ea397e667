/*
 * Tests ParseCommandLine on argument lists. It checks the requested action, the glyph encoding,
 * the drive mappings, the scripted actions with their options, and the one-line errors for bad
 * input. The tests also pin down the version text, the help text's shape and width, and which TERM
 * values TermShowsScreen accepts. Each test reads fields of the returned CommandLine; no state is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/posix/terminal_program.h"

namespace vz {
namespace {

// The list holds only the arguments, with no program name in front: an empty list gives Run, and
// {"--help"} gives Help.
CommandLine Parse(std::vector<const char*> arguments) { return ParseCommandLine(arguments); }

TEST(CommandLine, OptionsAndWhatTheyAskFor) {
  struct {
    std::vector<const char*> arguments;
    CommandAction action;
    std::optional<GlyphEncoding> encoding;
  } const cases[] = {
      {{}, CommandAction::Run, std::nullopt},
      {{"--help"}, CommandAction::Help, std::nullopt},
      {{"-h"}, CommandAction::Help, std::nullopt},
      {{"--version"}, CommandAction::Version, std::nullopt},
      {{"-V"}, CommandAction::Version, std::nullopt},
      {{"--version", "--help"}, CommandAction::Help, std::nullopt},  // help wins, in any order
      {{"--encoding=cp437"}, CommandAction::Run, GlyphEncoding::Cp437},
      {{"--encoding", "UTF-8"}, CommandAction::Run, GlyphEncoding::Utf8},
      {{"--encoding=cp437", "--encoding=utf-8"}, CommandAction::Run, GlyphEncoding::Utf8},  // the last wins
      {{"--encoding=cp437", "--"}, CommandAction::Run, GlyphEncoding::Cp437},
      {{"--drive", "D:=/srv/bbs", "--drive=C:=/x"}, CommandAction::Run, std::nullopt},
  };
  // A valid line always leaves Error empty. Error is streamed on an action mismatch, so a failing
  // case shows why it was rejected.
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.Action, c.action) << line.Error;
    EXPECT_EQ(line.Encoding, c.encoding);
    EXPECT_EQ(line.Error, "");
  }
}

TEST(CommandLine, WrongArgumentsFailWithOneLineNamingThem) {
  struct {
    std::vector<const char*> arguments;
    const char* named;
  } const cases[] = {
      {{"--frobnicate"}, "'--frobnicate'"},
      {{"-x"}, "'-x'"},
      {{"-hV"}, "'-hV'"},
      {{"-"}, "'-'"},
      {{"--help", "--nope"}, "'--nope'"},  // an error beats help
      {{"/srv/bbs"}, "'/srv/bbs'"},
      {{"--", "--help"}, "'--help'"},
      {{"--help=yes"}, "'--help'"},
      {{"--encoding"}, "'--encoding'"},
      {{"--encoding=latin1"}, "'latin1'"},
      {{"--encoding", ""}, "''"},
      {{"--ENCODING=cp437"}, "'--ENCODING=cp437'"},
      {{"--drive"}, "'--drive'"},
  };
  // Every error must quote the bad piece and stay on one line. For "--encoding=latin1" the piece
  // is the value, and for "--help=yes" it is the option name. After "--", "--help" is a stray
  // argument rather than an option, and an error outranks a requested help.
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.Action, CommandAction::Fail) << c.named;
    EXPECT_NE(line.Error.find(c.named), std::string::npos) << line.Error;
    EXPECT_EQ(line.Error.find('\n'), std::string::npos) << line.Error;
  }
}

TEST(CommandLine, HelpAndVersionTexts) {
  EXPECT_EQ(VersionText(), "vazazizi " VZ_VERSION "\n");
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with("Usage: vazazizi [OPTION]...\n"));
  EXPECT_TRUE(help.ends_with("\n"));
  // Both spellings, "--drive VALUE" and "--drive=VALUE", are kept in command-line order, as the
  // whole text after the option.
  EXPECT_EQ(Parse({"--drive", "D:=/srv/bbs", "--drive=C:=/x"}).Drives,
            (std::vector<std::string>{"D:=/srv/bbs", "C:=/x"}));
  for (const char* named : {"--drive X:=DIR", "VAZAZIZI_DRIVES", "--encoding=NAME", "--help", "--version", "GORVO.CFG", "IGM's directory"})
    EXPECT_NE(help.find(named), std::string::npos) << named;
  // The help text ends with '\n', so this split reaches every line, the last one included. Each
  // line must be at most 79 characters, so it fits an 80-column terminal without wrapping.
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);  // fits a terminal
}

TEST(TerminalProgram, TermsThatCannotShowTheScreen) {
  // A null TERM, an empty one and "dumb" are refused. "dumber" is accepted, which shows the match
  // is exact rather than by prefix.
  for (const char* term : {static_cast<const char*>(nullptr), "", "dumb"}) EXPECT_FALSE(TermShowsScreen(term));
  for (const char* term : {"xterm-256color", "linux", "syncterm", "screen", "dumber"}) EXPECT_TRUE(TermShowsScreen(term));
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(CommandLine, ActionsAndTheirOptions) {
  struct {
    std::vector<const char*> arguments;
    ScriptedAction action;
    std::optional<std::string> lord;
    bool announce, deleteFiles, dryRun;
    std::string fights;
  } const cases[] = {
      {{"status"}, ScriptedAction::Status, std::nullopt, false, false, false, ""},
      {{"install", "--lord", "/srv/lord", "--announce"}, ScriptedAction::Install, "/srv/lord", true, false, false, ""},
      {{"--drive=D:=/srv", "install", "--dry-run", "--lord=D:\\LORD\\"}, ScriptedAction::Install, "D:\\LORD\\", false,
       false, true, ""},
      {{"uninstall", "--delete-files"}, ScriptedAction::Uninstall, std::nullopt, false, true, false, ""},
      {{"fights", "42", "--dry-run"}, ScriptedAction::Fights, std::nullopt, false, false, true, "42"},
      {{"fights", "--", "7"}, ScriptedAction::Fights, std::nullopt, false, false, false, "7"},
      {{"--drives-from", "dosbox.conf"}, ScriptedAction::None, std::nullopt, false, false, false, ""},
  };
  // Global options may come before the action, as "--drive" and "--drives-from" do. "--lord" is
  // kept as written, trailing backslash included. ActionNamed is true exactly when an action word
  // was given.
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.Action, CommandAction::Run) << line.Error;
    EXPECT_EQ(line.Script.Action, c.action) << c.arguments[0];
    EXPECT_EQ(line.ActionNamed, c.action != ScriptedAction::None);
    EXPECT_EQ(line.Script.Lord, c.lord);
    EXPECT_EQ(line.Script.Announce, c.announce);
    EXPECT_EQ(line.Script.DeleteFiles, c.deleteFiles);
    EXPECT_EQ(line.Script.DryRun, c.dryRun);
    EXPECT_EQ(line.Script.Fights, c.fights);
  }
  EXPECT_EQ(Parse({"--drives-from", "dosbox.conf"}).DrivesFrom, "dosbox.conf");
  // Help outranks an action, just as it outranks other options.
  EXPECT_EQ(Parse({"status", "--help"}).Action, CommandAction::Help);  // help wins
}

TEST(CommandLine, WrongActionArgumentsNameWhatIsWrong) {
  struct {
    std::vector<const char*> arguments;
    const char* named;
    bool actionNamed;  // the usage error of an action (its own exit code)
  } const cases[] = {
      {{"instal"}, "unknown action 'instal'", false},
      {{"STATUS"}, "unknown action 'STATUS'", false},
      {{"fights"}, "'fights' needs", true},
      {{"fights", "1234"}, "'1234'", true},
      {{"fights", "-1"}, "'-1'", true},
      {{"fights", "1x"}, "'1x'", true},
      {{"fights", "5", "6"}, "unexpected argument '6'", true},
      {{"status", "now"}, "unexpected argument 'now'", true},
      {{"status", "--dry-run"}, "'--dry-run' belongs to", true},
      {{"--dry-run"}, "'--dry-run' belongs to", false},
      {{"install", "--delete-files"}, "'--delete-files' belongs to 'uninstall'", true},
      {{"uninstall", "--announce"}, "'--announce' belongs to 'install'", true},
      {{"fights", "5", "--lord", "/x"}, "'--lord' belongs to 'install'", true},
      {{"install", "--lord="}, "'--lord' needs LORD's directory", true},
      {{"install", "--dry-run=yes"}, "'--dry-run' takes no value", true},
      {{"--drives-from="}, "'--drives-from' needs a file name", false},
  };
  // ActionNamed tells an action's own usage errors apart from general ones. An unknown action
  // word, such as "instal" or "STATUS" (action names are case-sensitive), counts as general. The
  // fights count rejects "1234", "-1" and "1x" but accepts "42" and "7". Options that belong to
  // one action are refused after another action.
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.Action, CommandAction::Fail) << c.named;
    EXPECT_NE(line.Error.find(c.named), std::string::npos) << line.Error;
    EXPECT_EQ(line.ActionNamed, c.actionNamed) << c.named;
  }
}

}  // namespace
}  // namespace vz
