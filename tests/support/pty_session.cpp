/*
 * Runs a program on a pseudo-terminal created by openpty and started with fork and execve.
 * Everything read from the master side is appended to a raw output log and fed into a libvterm
 * screen. Static callbacks record cursor properties and bells, and write the emulator's replies
 * back to the program. The waits pump the master until a condition, some text or the program's
 * exit. After the exit, Drain writes a marker to the slave side to learn where the remaining
 * output ends. Screen queries turn libvterm's 0-based cells and ANSI colours into 1-based
 * positions and PC colours.
 */
#include "tests/support/pty_session.h"

#include "base/cp437_glyphs.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vterm.h>

// The test's own environment, copied into the child's environment in the constructor.
extern char** environ;

namespace vz::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// ANSI colour index 0-15 to the PC colour: the two orders differ in bits 0 and 2.
int PcColour(const VTermColor& colour) {
  // Default, non-indexed and 256-colour values give -1.
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -1;
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  const int ansi = colour.indexed.idx;
  // Swaps bits 0 and 2: ANSI 1 (red) becomes PC 4, and ANSI 9 becomes 8|4 = 12.
  return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
}

bool SameModes(const termios& a, const termios& b) {
  // The line speeds and other termios fields are left out of the comparison.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

// Static functions that libvterm calls with the session as its user pointer; being a friend lets
// them set the session's private fields.
struct VTermCallbacks {
  static int SetTermProp(VTermProp property, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    switch (property) {
      case VTERM_PROP_CURSORVISIBLE: session->cursorVisible_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: session->cursorShape_ = value->number; break;
      case VTERM_PROP_CURSORBLINK: session->cursorBlink_ = value->boolean != 0; break;
      case VTERM_PROP_ALTSCREEN: session->alternateScreen_ = value->boolean != 0; break;
      default: break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // Replies of the emulator (to queries) go back to the program as a terminal's would.
  static void Reply(const char* bytes, size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    // Written to the master side, so the program reads the reply as terminal input; a failed write
    // is ignored.
    [[maybe_unused]] ssize_t ignored = write(session->master_, bytes, length);
  }
};

namespace {
// Only the settermprop and bell slots are filled; libvterm gets null for every other screen
// callback.
const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, nullptr, &VTermCallbacks::SetTermProp, &VTermCallbacks::Bell, nullptr, nullptr, nullptr,
};
}  // namespace

int ScreenCell::Attribute() const {
  // A PC background has 3 bits, so a bright background cannot be expressed. With foreground 14,
  // background 1 and blink, the result is 0x9E.
  if (Foreground < 0 || Background < 0 || Background > 7) return -1;
  return Foreground | (Background << 4) | (Blink ? 0x80 : 0);
}

PtySession::PtySession(const Launch& launch) : columns_(launch.Columns), rows_(launch.Rows) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VTermCallbacks::Reply, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  if (!launch.ShownBefore.empty()) {
    // Goes only into the emulator, before the child exists, so it neither reaches the program nor
    // appears in Output().
    vterm_input_write(vterm_, launch.ShownBefore.data(), launch.ShownBefore.size());
  }

  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  // The size is set on the pseudo-terminal from the start, so the program sees it at its first
  // query.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  // Read before the child can change anything, for ModesAsAtStart to compare against.
  tcgetattr(slave_, &modesAtStart_);

  // Everything the child needs is made before fork().
  std::vector<std::string> arguments = {launch.Program};
  arguments.insert(arguments.end(), launch.Arguments.begin(), launch.Arguments.end());
  // The test's environment with the launch's entries put over it (TERM first, as a default).
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  // TERM is applied first, so a TERM entry in the launch removes it and takes its place.
  std::vector<std::string> overrides = {"TERM=xterm-256color"};
  overrides.insert(overrides.end(), launch.Environment.begin(), launch.Environment.end());
  for (const std::string& entry : overrides) {
    const size_t equals = entry.find('=');
    // For a bare NAME, `equals` is npos and substr takes the whole entry, so "NAME=" entries are
    // removed and nothing is added.
    const std::string name = entry.substr(0, equals) + "=";
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    if (equals != std::string::npos) environment.push_back(entry);  // a bare NAME unsets it
  }
  std::vector<char*> argv, envp;
  // argv and envp point into `arguments` and `environment`, which stay alive in the child up to
  // execve.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string directory = launch.WorkingDirectory;
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : launch.BlockedSignals) sigaddset(&blocked, signal);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The pseudo-terminal becomes the child's controlling terminal, as a shell's would be.
    setsid();
    const rlimit noCore{0, 0};  // the crash tests leave no core files behind
    setrlimit(RLIMIT_CORE, &noCore);
    // Only after setsid, which has left the child without a controlling terminal, can the slave
    // become its controlling terminal.
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    // The original slave descriptor is closed unless it already is one of 0-2, which would have
    // been closed by the dup2 calls.
    if (slave_ > STDERR_FILENO) close(slave_);
    close(master_);
    // Exit code 126 for a failed chdir and 127 for a failed execve, so WaitForExit's Code tells
    // them apart.
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    // Blocked just before execve, whose new image keeps the signal mask.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  // A child already reaped by WaitForExit is not killed again.
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtySession::Take(std::string_view bytes) {
  output_.append(bytes);
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  // Flushing makes the damage appear on the screen at once, for the next query.
  vterm_screen_flush_damage(screen_);
}

void PtySession::Pump(std::chrono::milliseconds timeout) {
  if (master_ < 0) {
    // After HangUp there is nothing to read, but the sleep keeps the callers' timing.
    std::this_thread::sleep_for(timeout);
    return;
  }
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return;
  char buffer[8192];
  for (;;) {
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return;
    Take(std::string_view(buffer, static_cast<size_t>(got)));
    ready.revents = 0;
    // Keeps reading while more bytes are ready at once, so one pump empties what the program has
    // written.
    if (poll(&ready, 1, 0) <= 0) return;
  }
}

// After the program has ended: a marker written behind its output shows where that output ends.
void PtySession::Drain() {
  if (master_ < 0) return;
  const std::string marker = "\x1b]vz-end\x07";  // an OSC: the emulator would ignore it anyway
  // The marker is written into the slave, behind everything the program wrote. Reading the master
  // up to it therefore collects all remaining output.
  [[maybe_unused]] ssize_t ignored = write(slave_, marker.data(), marker.size());
  std::string tail;
  const auto deadline = Clock::now() + DefaultTimeout;
  while (tail.find(marker) == std::string::npos && Clock::now() < deadline) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[8192];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) tail.append(buffer, static_cast<size_t>(got));
  }
  // Only the bytes before the marker are taken. If the deadline passes with no marker, find gives
  // npos and the whole tail is kept.
  Take(std::string_view(tail).substr(0, tail.find(marker)));
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Partial writes are continued and EINTR is retried; any other failure, or a write of 0 bytes,
    // ends the send silently.
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void PtySession::SendSignal(int signal) {
  // Once reaped, the pid could belong to another process.
  if (!ended_) kill(pid_, signal);
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  // A master of -1 makes Pump sleep, Drain return at once and Resize's ioctl fail.
  master_ = -1;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

int PtySession::InputWaiting() const {
  int waiting = 0;
  // FIONREAD on the slave counts the bytes queued towards the program. The result is 0 after
  // HangUp or on error.
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

bool PtySession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // The condition is checked before each pump, so it is checked at least once even with a zero
    // timeout; each pump waits at most 50 ms.
    if (condition()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    Pump(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now), 50ms));
  }
}

bool PtySession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeout);
}

ExitStatus PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  // The status of the first reap is kept and returned by every later call.
  if (ended_) return status_;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      status_.Exited = WIFEXITED(status);
      // Code is -1 when the program did not exit normally, for example when a signal killed it.
      status_.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      status_.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      Drain();
      return status_;
    }
    if (Clock::now() >= deadline) {
      // A fresh status marked TimedOut; nothing is stored, so a later call can still reap the
      // child.
      ExitStatus running;
      running.TimedOut = true;
      return running;
    }
    Pump(10ms);  // keeps the program from blocking on a full terminal
  }
}

std::string PtySession::RowText(int row) const {
  std::string text;
  // Each cell contributes its glyph as UTF-8, and the trailing spaces are then cut.
  for (int column = 1; column <= columns_; ++column) AppendUtf8(CellAt(column, row).Glyph, text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

ScreenCell PtySession::CellAt(int column, int row) const {
  VTermScreenCell raw{};
  VTermPos position{row - 1, column - 1};
  ScreenCell cell;
  // For a cell libvterm cannot give, the result is a blank with both colours -1.
  if (vterm_screen_get_cell(screen_, position, &raw) == 0) return cell;
  // Only the cell's first code point is kept; an empty cell counts as a space.
  cell.Glyph = raw.chars[0] != 0 ? raw.chars[0] : U' ';
  cell.Foreground = PcColour(raw.fg);
  cell.Background = PcColour(raw.bg);
  cell.Blink = raw.attrs.blink != 0;
  return cell;
}

int PtySession::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  // libvterm's cursor is 0-based, so 1 is added to match the other 1-based positions.
  return position.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

termios PtySession::ModesNow() const {
  termios now{};
  // Read through the test's own slave descriptor, which stays open after the program has ended,
  // until HangUp.
  tcgetattr(slave_, &now);
  return now;
}

bool PtySession::ModesAsAtStart() const { return SameModes(ModesNow(), modesAtStart_); }

}  // namespace vz::e2e
