#include "console/posix/terminal_program.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "console/posix/terminal_display.h"
#include "console/posix/terminal_signals.h"
#include "console/program_shell.h"
#include "sys/clock.h"

namespace vz {

bool TermShowsScreen(const char* term) {
  const std::string_view name = term != nullptr ? term : "";
  return !name.empty() && name != "dumb";
}

int RunOnTerminal(void (*program)(), std::optional<GlyphEncoding> encoding) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("vazazizi: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  const char* term = std::getenv("TERM");
  if (!TermShowsScreen(term)) {
    // Escape sequences would show as garbage there: say so before sending any.
    if (term == nullptr || *term == '\0') {
      std::fputs("vazazizi: TERM is not set; run it in a terminal such as xterm\n", stderr);
    } else {
      std::fprintf(stderr, "vazazizi: TERM=%s cannot show the screen; run it in a terminal such as xterm\n", term);
    }
    return 1;
  }
  TerminalFeatures features = FeaturesForTerm(term);
  features.Glyphs = ChooseGlyphEncoding(
      encoding, term, LocaleCharset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  // A descriptor of our own: its modes and flags are not shared with the shell's.
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  const int input = tty >= 0 ? tty : STDIN_FILENO;
  const int output = tty >= 0 ? tty : STDOUT_FILENO;

  SystemClock systemClock;
  TerminalDisplay display(input, output, systemClock, features);
  InstallTerminalSignals();
  const int exitCode = RunProgramOn(display, program);
  if (tty >= 0) close(tty);
  // A termination signal ends the process as it asked, also one that came when nothing waited
  // any more.
  if (int signal = EndingSignal(); signal != 0) EndBySignal(signal);
  return exitCode;
}

}  // namespace vz
