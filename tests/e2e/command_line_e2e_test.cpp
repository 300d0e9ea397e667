// The program as a Unix tool: its options, terminals it cannot serve, and BBS terminals that
// show code page 437 bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

// Code stays -1 when the temporary file or the pipe cannot be made, or when the program ends by a
// signal; Out and Err are then empty or partial.
struct Outcome {
  std::string Out, Err;
  int Code = -1;
};

// The program run without a terminal, standard output and standard error read apart.
Outcome RunPlain(const std::string& arguments) {
  Outcome outcome;
  char errName[] = "/tmp/vz-stderr-XXXXXX";
  // mkstemp turns the X's into a unique name and creates the file; its descriptor is closed at
  // once, for only the name is needed, by the shell's 2> redirection.
  const int errFile = mkstemp(errName);
  if (errFile < 0) return outcome;
  close(errFile);
  // The arguments are pasted into the shell command unquoted, so the shell splits them and expands
  // $(...) in them, which the refusal test needs to make its control bytes. Standard input is
  // /dev/null, standard output is the pipe, and standard error goes to the file.
  const std::string command = std::string(VZ_PROGRAM_PATH) + " " + arguments + " </dev/null 2>" + errName;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[512];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) outcome.Out.append(buffer, got);
  const int status = pclose(pipe);
  // pclose gives a wait status; a program killed by a signal is not WIFEXITED and is recorded as
  // -1.
  outcome.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* err = std::fopen(errName, "r")) {
    while (size_t got = fread(buffer, 1, sizeof buffer, err)) outcome.Err.append(buffer, got);
    std::fclose(err);
  }
  std::remove(errName);
  return outcome;
}

// Counts line ends only, so "a\nb" gives 1; a last line without '\n' is not counted.
int Lines(const std::string& text) { return static_cast<int>(std::ranges::count(text, '\n')); }

// Run on a terminal, the program printed its text and left the screen alone: no escape sequence,
// no second screen, the modes as they were.
void ExpectScreenNotTaken(PtySession& session, int code) {
  const ExitStatus status = session.WaitForExit();
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, code);
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << session.Output();
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.ModesAsAtStart());
}

Launch Program(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
  Launch launch;
  launch.Program = VZ_PROGRAM_PATH;
  launch.Arguments = std::move(arguments);
  launch.Environment = std::move(environment);
  // The tests expect the program's first line at RowText(2), the row after this prompt line.
  launch.ShownBefore = "$ ./vazazizi\r\n";
  return launch;
}

TEST(CommandLineEndToEnd, HelpPrintsUsageOnStandardOutput) {
  const Outcome plain = RunPlain("--help");
  EXPECT_EQ(plain.Code, 0);
  EXPECT_TRUE(plain.Out.starts_with("Usage: vazazizi [OPTION]...\n")) << plain.Out;
  EXPECT_NE(plain.Out.find("--encoding"), std::string::npos);
  EXPECT_EQ(plain.Err, "");

  Launch launch = Program({"-h"});
  launch.Rows = 50;  // the whole help, unscrolled
  PtySession session(launch);
  ExpectScreenNotTaken(session, 0);
  EXPECT_EQ(session.RowText(2), "Usage: vazazizi [OPTION]...");
}

TEST(CommandLineEndToEnd, VersionPrintsNameAndVersion) {
  const Outcome plain = RunPlain("--version");
  EXPECT_EQ(plain.Code, 0);
  // The literals join into one, so the output must match exactly, with one line end and nothing
  // else.
  EXPECT_EQ(plain.Out, "vazazizi " VZ_VERSION "\n");
  EXPECT_EQ(plain.Err, "");

  PtySession session(Program({"--version"}));
  ExpectScreenNotTaken(session, 0);
  EXPECT_EQ(session.RowText(2), "vazazizi " VZ_VERSION);
  EXPECT_EQ(session.RowText(3), "");
}

TEST(CommandLineEndToEnd, AWrongOptionIsOneLineOnStandardErrorAndExitCode2) {
  // An unknown long option, an unknown short one, a bad encoding value and a stray argument must
  // each give code 2, nothing on standard output and exactly one line on standard error.
  for (const char* arguments : {"--frobnicate", "-x", "--encoding=latin1", "stray"}) {
    const Outcome plain = RunPlain(arguments);
    EXPECT_EQ(plain.Code, 2) << arguments;
    EXPECT_EQ(plain.Out, "") << arguments;
    EXPECT_EQ(Lines(plain.Err), 1) << plain.Err;
    EXPECT_TRUE(plain.Err.starts_with("vazazizi: ")) << plain.Err;
  }
  EXPECT_NE(RunPlain("--frobnicate").Err.find("'--frobnicate'"), std::string::npos);

  PtySession session(Program({"--frobnicate"}));
  ExpectScreenNotTaken(session, 2);
  EXPECT_EQ(session.RowText(2), "vazazizi: unknown option '--frobnicate' (try 'vazazizi --help')");
}

// An argument or a drive map written by someone else never acts on the sysop's terminal.
TEST(CommandLineEndToEnd, ARefusalShowsTheControlCharactersOfWhatItRepeats) {
  // The shell's printf makes the bytes: \033 is Esc, \007 BEL, \n a line end.
  const Outcome option = RunPlain(R"sh("$(printf -- '--\033]2;owned\007')")sh");
  EXPECT_EQ(option.Code, 2);
  // Esc is repeated as \e and BEL as \x07, so the terminal shows them as text instead of acting on
  // them.
  EXPECT_EQ(option.Err, "vazazizi: unknown option '--\\e]2;owned\\x07' (try 'vazazizi --help')\n");
  const Outcome drive = RunPlain(R"sh(--drive "$(printf 'D:=/srv\n\033]52;c;ZXZpbA==\007bbs')")sh");
  EXPECT_EQ(drive.Code, 2);
  // The newline is repeated as \n, keeping the refusal on one line, and the directory is shown
  // with a '/' after it.
  EXPECT_EQ(drive.Err, "vazazizi: drive D:=/srv\\n\\e]52;c;ZXZpbA==\\x07bbs/: no such directory\n");

  // No shell here: the Esc and BEL bytes reach the program directly as one argument.
  PtySession session(Program({"--drive", "D:=/x\x1b]2;owned\x07"}));
  ExpectScreenNotTaken(session, 2);
  EXPECT_EQ(session.RowText(2), "vazazizi: drive D:=/x\\e]2;owned\\x07/: no such directory");
}

TEST(CommandLineEndToEnd, ATerminalThatCannotShowTheScreenGetsOneLine) {
  // A dumb terminal, a bare TERM entry and an empty value must each give code 1.
  for (const char* term : {"TERM=dumb", "TERM", "TERM="}) {
    PtySession session(Program({}, {term}));
    ExpectScreenNotTaken(session, 1);
    EXPECT_TRUE(session.RowText(2).starts_with("vazazizi: ")) << term << ": " << session.ScreenText();
    EXPECT_NE(session.RowText(2).find("TERM"), std::string::npos) << session.ScreenText();
    EXPECT_EQ(session.RowText(3), "") << session.ScreenText();
    // The message ended with a line end, so the cursor waits on the row after it.
    EXPECT_EQ(session.CursorRow(), 3);
  }
}

// The title screen is drawn: its last row comes after the half blocks of the art.
bool WaitForTitle(PtySession& session) {
  // Row 13 holds the title screen's last row, which is drawn after the art.
  return session.WaitUntil([&] { return session.RowText(13).find("The IGM Config Program") != std::string::npos; });
}

TEST(CommandLineEndToEnd, BbsTerminalsGetCodePage437Bytes) {
  // The terminal type, the option and the locale each choose code page 437; an explicit utf-8
  // beats TERM=syncterm, and nothing set gives UTF-8.
  struct {
    std::vector<std::string> arguments, environment;
    bool cp437;
  } const cases[] = {
      {{}, {"TERM=syncterm"}, true},
      {{"--encoding=cp437"}, {}, true},
      {{}, {"LC_ALL=en_US.CP437"}, true},
      {{"--encoding", "utf-8"}, {"TERM=syncterm"}, false},
      {{}, {}, false},
  };
  // In code page 437 these two glyphs are the single bytes 0xDC and 0xDF, looked for just below.
  const std::string halfBlocksUtf8[] = {"\u2584", "\u2580"};  // ▄ ▀
  for (const auto& c : cases) {
    // A new sandbox per case, so that no case sees files changed by the one before.
    IgmSandbox sandbox(VZ_PROGRAM_PATH);
    Launch launch = sandbox.InIgmDirectory();
    launch.Arguments = c.arguments;
    launch.Environment = c.environment;
    PtySession session(launch);
    ASSERT_TRUE(WaitForTitle(session)) << session.ScreenText();
    const std::string& output = session.Output();
    const std::string label = c.environment.empty() ? "no environment" : c.environment[0];
    EXPECT_EQ(output.find('\xDC') != std::string::npos, c.cp437) << label;
    EXPECT_EQ(output.find('\xDF') != std::string::npos, c.cp437) << label;
    for (const std::string& glyph : halfBlocksUtf8) EXPECT_EQ(output.find(glyph) == std::string::npos, c.cp437) << label;
    for (char byte : output) {
      const auto value = static_cast<uint8_t>(byte);
      // Bytes of 0x80 and above pass, so both code page 437 bytes and UTF-8 sequences are allowed;
      // below 0x20 only Esc, CR and LF are.
      EXPECT_TRUE(value >= 0x20 || value == 0x1B || value == '\r' || value == '\n') << label << ": " << int(value);
    }
    // PageDown on the title screen must end the program with code 0 and the terminal modes put
    // back.
    session.Send(keys::PageDown);
    EXPECT_EQ(session.WaitForExit().Code, 0) << label;
    EXPECT_TRUE(session.ModesAsAtStart());
  }
}

}  // namespace
}  // namespace vz::e2e
