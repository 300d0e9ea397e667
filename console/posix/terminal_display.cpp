#include "console/posix/terminal_display.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/posix/terminal_modes.h"
#include "console/posix/terminal_signals.h"
#include "sys/runtime.h"

namespace vz {

namespace {

constexpr std::string_view AutowrapOff = "\x1b[?7l";
constexpr std::string_view AlternateScreenOn = "\x1b[?1049h";
constexpr std::string_view AlternateScreenOff = "\x1b[?1049l";

}  // namespace

TerminalDisplay::TerminalDisplay(int input, int output, Clock& clock, TerminalFeatures features)
    : input_(input), output_(output), clock_(clock), features_(features), renderer_(features),
      decoder_(features.Glyphs) {}

TerminalDisplay::~TerminalDisplay() {
  if (entered_) GiveBackTerminal();
}

bool TerminalDisplay::Enter() {
  if (!TakeTerminal(input_, output_, RestoreBytes())) return false;
  entered_ = true;
  QuerySize();
  pending_ += AutowrapOff;
  return true;
}

std::string TerminalDisplay::RestoreBytes() const {
  std::string bytes;
  if (onProgramScreen_ && features_.AlternateScreen) bytes += AlternateScreenOff;
  bytes += "\x1b[0m";
  // Without an alternate screen the program's screen stays; the shell goes on below it (the
  // colours reset first, or the Linux console fills the new line with them).
  if (onProgramScreen_ && !features_.AlternateScreen) bytes += "\x1b[25H\r\n";
  bytes += "\x1b[?25h";
  if (features_.CursorShape) bytes += "\x1b[0 q";
  bytes += "\x1b[?7h";
  return bytes;
}

void TerminalDisplay::Leave(const ConsoleState& console) {
  if (!entered_) return;
  entered_ = false;
  if (!gone_ && onProgramScreen_) {
    if (features_.AlternateScreen) {
      // The user's screen comes back with the program's last screen written onto it.
      pending_ += AlternateScreenOff;
      AppendColouredRows(console.ScreenCells, pending_, features_.Glyphs);
    } else {
      // The screen stays as it is; the shell goes on below its last line.
      if (columns_ >= ScreenColumns && rows_ >= ScreenRows)
        renderer_.Render(console.ScreenCells, console.Column, console.Row, console.CursorVisible, pending_);
      const int below = LastVisibleRow(console.ScreenCells) + 1;
      pending_ += below > ScreenRows ? "\x1b[0m\x1b[25H\r\n" : "\x1b[" + std::to_string(below) + "H";
    }
    onProgramScreen_ = false;
  }
  if (!gone_) pending_.append(static_cast<size_t>(bells_), '\a');  // rung since the last frame
  bells_ = 0;
  TerminalSignalBlock block;
  if (!gone_ && !pending_.empty()) WriteAll(pending_);
  pending_.clear();
  SetRestoreBytes(RestoreBytes());
  GiveBackTerminal();
  last_ = nullptr;
}

void TerminalDisplay::QuerySize() {
  winsize size{};
  if (ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  } else {
    columns_ = ScreenColumns;  // a terminal that does not tell is taken to fit
    rows_ = ScreenRows;
  }
}

void TerminalDisplay::EnterProgramScreen() {
  if (features_.AlternateScreen) pending_ += AlternateScreenOn;
  onProgramScreen_ = true;
  tooSmallShown_ = false;
  renderer_.Invalidate();
}

void TerminalDisplay::LeaveProgramScreen() {
  if (features_.AlternateScreen) {
    pending_ += AlternateScreenOff;
  } else {
    // One screen only: the user's comes back as far as the program knows it.
    pending_ += "\x1b[0m\x1b[H\x1b[2J";
    pending_ += userRows_;
  }
  onProgramScreen_ = false;
  renderer_.Invalidate();
}

void TerminalDisplay::Present(const ConsoleState& console) {
  last_ = &console;
  if (gone_ || !entered_) return;
  ServiceEvents(false);
  Draw(console);
}

bool TerminalDisplay::TooSmall() const { return columns_ < ScreenColumns || rows_ < ScreenRows; }

void TerminalDisplay::Draw(const ConsoleState& console) {
  if (!onProgramScreen_) EnterProgramScreen();
  if (TooSmall()) {
    DrawTooSmall();
  } else {
    tooSmallShown_ = false;
    renderer_.SetTerminalSize(columns_, rows_);
    renderer_.Render(console.ScreenCells, console.Column, console.Row, console.CursorVisible, pending_);
  }
  pending_.append(static_cast<size_t>(bells_), '\a');  // each one rings
  bells_ = 0;
  Flush();
}

void TerminalDisplay::DrawTooSmall() {
  if (tooSmallShown_) return;
  pending_ += "\x1b[0m\x1b[?25l\x1b[2J";
  // The request, wrapped at the terminal's width, each line at the start of its row.
  int row = 1;
  for (const std::string& line : EnlargeRequestLines(Name(), columns_, rows_))
    pending_ += "\x1b[" + std::to_string(row++) + "H" + line;
  tooSmallShown_ = true;
  renderer_.Invalidate();
}

void TerminalDisplay::Bell() {
  if (!gone_) ++bells_;
}

void TerminalDisplay::SaveUserScreen(const ConsoleState& console) {
  if (gone_ || !entered_) return;
  if (onProgramScreen_) LeaveProgramScreen();  // the rows belong on the user's screen
  userRows_.clear();
  AppendPlainRows(console.ScreenCells, 1, console.Row - 1, userRows_, features_.Glyphs);
  pending_ += userRows_;
  EnterProgramScreen();
}

void TerminalDisplay::RestoreUserScreen(const ConsoleState&) {
  if (gone_ || !entered_) return;
  if (onProgramScreen_) LeaveProgramScreen();
}

void TerminalDisplay::Flush() {
  if (gone_ || pending_.empty()) return;
  {
    // An escape sequence cut in half can lock up a terminal; and the bytes that give it back
    // must change together with what it was sent.
    TerminalSignalBlock block;
    if (WriteAll(pending_)) {
      pending_.clear();
      SetRestoreBytes(RestoreBytes());
      return;
    }
  }
  TerminalGone();
}

bool TerminalDisplay::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(output_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{output_, POLLOUT, 0};
      poll(&ready, 1, -1);
    } else {
      if (written == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

void TerminalDisplay::TerminalGone() {
  // No one is there to read a report: the program ends quietly, as a hang-up would end it.
  gone_ = true;
  pending_.clear();
  Halt(TerminalGoneExitCode);
}

void TerminalDisplay::ServiceEvents(bool drawNow) {
  if (int signal = TakeTerminationSignal(); signal != 0) {
    // The terminal back at once; then the program unwinds, so that a list being rewritten keeps
    // no temporary copy beside it, and the signal ends the process at the end (RunOnTerminal).
    GiveBackTerminal();
    KeepEndingSignal(signal);
    TerminalGone();
  }
  bool repaint = false;
  if (TakeContinued()) {
    if (!TerminalTaken()) {
      // Back from a suspend: the modes and screen were given back, so take them again.
      TakeTerminalAgain();
      pending_ += AutowrapOff;
      if (onProgramScreen_ && features_.AlternateScreen) pending_ += AlternateScreenOn;
    } else {
      TakeTerminalAgain();  // stopped from outside: someone else may have used the terminal
    }
    QuerySize();
    repaint = true;
  }
  if (TakeResized()) {
    QuerySize();
    repaint = true;
  }
  if (!repaint) return;
  renderer_.Invalidate();
  tooSmallShown_ = false;
  if (drawNow && onProgramScreen_ && last_ != nullptr) {
    Draw(*last_);
  } else if (drawNow) {
    Flush();
  }
}

void TerminalDisplay::Deliver() {
  for (const InputEvent& event : events_) {
    switch (event.Kind) {
      case InputKind::Key:
        // Keys typed while the screen cannot be seen would act on a screen no one has seen.
        if (!TooSmall()) keys_.push_back(event.Pressed);
        break;
      case InputKind::Break: BreakRequested = 1; break;
      case InputKind::Suspend: SuspendProgram(); break;
    }
  }
  events_.clear();
}

void TerminalDisplay::PollInput(int timeoutMilliseconds) {
  pollfd watched[2];
  nfds_t count = 0;
  const int terminal = gone_ ? -1 : static_cast<int>(count);
  if (!gone_) watched[count++] = {input_, POLLIN, 0};
  const int wake = WakeFd() >= 0 ? static_cast<int>(count) : -1;
  if (WakeFd() >= 0) watched[count++] = {WakeFd(), POLLIN, 0};

  const int ready = poll(watched, count, timeoutMilliseconds);
  if (ready == 0) quietAt_ = std::chrono::steady_clock::now();
  if (ready <= 0) return;  // timed out, or a signal came
  if (wake >= 0 && (watched[wake].revents & POLLIN) != 0) {
    // A signal first (a resize decides whether keys count): the input waits for the next poll.
    DrainWakes();
    return;
  }
  if (terminal < 0 || watched[terminal].revents == 0) return;

  if ((watched[terminal].revents & POLLIN) != 0) {
    char buffer[256];
    ssize_t got = read(input_, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(got)), clock_.SteadyNow(), events_);
      Deliver();
      return;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    TerminalGone();  // end of input: the terminal hung up
  }
  TerminalGone();  // POLLHUP, POLLERR or POLLNVAL without input
}

void TerminalDisplay::Wait(std::optional<SteadyTime> deadline, bool forKey) {
  for (;;) {
    ServiceEvents(true);
    if (forKey && gone_) TerminalGone();
    const SteadyTime now = clock_.SteadyNow();
    decoder_.TimePassed(now, events_);
    Deliver();
    if (forKey && (!keys_.empty() || BreakRequested != 0)) return;
    if (deadline && now >= *deadline) return;

    std::optional<SteadyTime> wakeAt = deadline;
    if (auto escape = decoder_.Deadline(); escape && (!wakeAt || *escape < *wakeAt)) wakeAt = escape;
    int timeout = -1;
    if (wakeAt) {
      // Rounded up: waking a little early would only poll again at once.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count();
      timeout = static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX));
    }
    PollInput(timeout);
  }
}

void TerminalDisplay::WaitUntil(SteadyTime deadline) {
  if (!entered_) {
    clock_.SleepUntil(deadline);
    return;
  }
  Wait(deadline, false);
}

Key TerminalDisplay::ReadKey() {
  if (!entered_) TerminalGone();
  Wait(std::nullopt, true);
  if (keys_.empty()) return Key{};  // Ctrl-Break: the console acts on it
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

namespace {
constexpr auto QuietLookAhead = std::chrono::microseconds(500);
}  // namespace

bool TerminalDisplay::KeyAvailable() {
  if (!entered_ || gone_) return false;
  ServiceEvents(true);
  // The prompt's frames look for a key right after their timed wait found none: one system
  // call a frame fewer. A key that comes in between is seen at the next look.
  if (std::chrono::steady_clock::now() - quietAt_ > QuietLookAhead) PollInput(0);
  decoder_.TimePassed(clock_.SteadyNow(), events_);
  Deliver();
  // A pending Ctrl-Break counts, so that a loop waiting for a key reads it and ends.
  return !keys_.empty() || BreakRequested != 0;
}

}  // namespace vz
