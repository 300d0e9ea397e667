#include "console/posix/terminal_modes.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace vz {

namespace {

int inputFd = -1;
int outputFd = -1;
termios foundModes{};
termios rawModes{};
// Lock-free, so a signal handler may exchange it: giving back acts exactly once.
std::atomic<bool> taken{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Two buffers, so a signal handler always finds a complete one: the new bytes are written into
// the one not in use, then `activeBuffer` switches in one store.
constexpr size_t RestoreCapacity = 128;
char restoreBuffers[2][RestoreCapacity];
size_t restoreLengths[2] = {0, 0};
volatile sig_atomic_t activeBuffer = 0;

void WriteFully(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the terminal is gone or stuck: nothing more to do here
    data += written;
    length -= static_cast<size_t>(written);
  }
}

void SetModes(int fd, int when, const termios& modes) {
  while (tcsetattr(fd, when, &modes) != 0 && errno == EINTR) {
  }
}

}  // namespace

termios RawModeOf(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool TakeTerminal(int input, int output, std::string_view restoreBytes) {
  termios found{};
  if (tcgetattr(input, &found) != 0) return false;
  inputFd = input;
  outputFd = output;
  foundModes = found;
  rawModes = RawModeOf(found);
  SetRestoreBytes(restoreBytes);
  // TCSANOW keeps what was typed ahead while the program started.
  if (tcsetattr(input, TCSANOW, &rawModes) != 0) return false;
  taken = true;
  return true;
}

bool TakeTerminalAgain() {
  if (inputFd < 0) return false;
  SetModes(inputFd, TCSANOW, rawModes);
  taken = true;
  return true;
}

bool TerminalTaken() { return taken; }

void SetRestoreBytes(std::string_view bytes) {
  const int next = 1 - activeBuffer;
  const size_t length = bytes.size() < RestoreCapacity ? bytes.size() : RestoreCapacity;
  std::memcpy(restoreBuffers[next], bytes.data(), length);
  restoreLengths[next] = length;
  activeBuffer = next;
}

void GiveBackTerminal() {
  if (!taken.exchange(false)) return;
  const int saved = errno;
  // The modes first: if the write below blocks or fails, the shell still gets a sane terminal.
  SetModes(inputFd, TCSAFLUSH, foundModes);
  const int active = activeBuffer;
  WriteFully(outputFd, restoreBuffers[active], restoreLengths[active]);
  errno = saved;
}

}  // namespace vz
