/*
 * Gives the terminal back on every path that leaves it (a crash, a stop, exit, an uncaught
 * exception) and turns the other handled signals into flags for the waiting loop. Flag handlers
 * only store into sig_atomic_t variables and write a byte to a non-blocking pipe; the loop polls
 * WakeFd, empties it with DrainWakes and reads each flag through its Take function, which also
 * clears it. Crash handlers are one-shot and run on their own stack. TerminalSignalBlock masks
 * every handled signal while it lives.
 */
#include "console/posix/terminal_signals.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"
#include "console/posix/terminal_modes.h"

namespace vz {

namespace {

// Doubles as the installed mark: its read end is 0 or more only after a successful pipe2.
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t terminationSignal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
// A plain int: only the normal code sets it, never a handler.
int endingSignal = 0;
std::terminate_handler previousTerminate = nullptr;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int FlagSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGWINCH, SIGCONT};

// A crash may come from a stack overflow: its handler runs on a stack of its own.
alignas(16) char alternateStack[64 * 1024];

void Wake() {
  if (wakePipe[1] < 0) return;
  const char byte = 1;
  // The write end is non-blocking, so a handler never stalls here; a byte already unread wakes the
  // loop just the same.
  [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe wakes anyway
}

void SetHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// SA_RESETHAND restored the default action before this ran, so the raise cannot re-enter it.
void OnFatalSignal(int signal) {
  GiveBackTerminal();
  raise(signal);  // the handler was reset: the default action ends the process
}

void OnFlagSignal(int signal) {
  // Wake's write may change errno under the code the signal interrupted.
  const int saved = errno;
  switch (signal) {
    case SIGINT: BreakRequested = 1; break;
    case SIGWINCH: resized = 1; break;
    case SIGCONT: continued = 1; break;
    default: terminationSignal = signal; break;
  }
  Wake();
  errno = saved;
}

void OnStopSignal(int) {
  const int saved = errno;
  GiveBackTerminal();
  // Without the default action, the raise would call this handler again instead of stopping.
  SetHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigset_t previous;
  // SIGTSTP stays blocked inside its own handler, so the raise above only left it pending;
  // unblocking delivers it.
  sigprocmask(SIG_UNBLOCK, &stop, &previous);  // the process stops here until continued
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  SetHandler(SIGTSTP, OnStopSignal, SA_RESTART);
  continued = 1;  // also when the stop was discarded (an orphaned process group)
  Wake();
  errno = saved;
}

void OnTerminate() {
  GiveBackTerminal();
  // Runs the earlier terminate handler; abort ends the process if that one returns.
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void GiveBackAtExit() { GiveBackTerminal(); }

}  // namespace

void InstallTerminalSignals() {
  if (TerminalSignalsInstalled()) return;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  // SA_ONSTACK makes these handlers use the stack set just above.
  for (int signal : FatalSignals) SetHandler(signal, OnFatalSignal, SA_RESETHAND | SA_ONSTACK);
  for (int signal : FlagSignals) SetHandler(signal, OnFlagSignal, SA_RESTART);
  SetHandler(SIGTSTP, OnStopSignal, SA_RESTART);

  std::atexit(GiveBackAtExit);
  previousTerminate = std::set_terminate(OnTerminate);
}

bool TerminalSignalsInstalled() { return wakePipe[0] >= 0; }

int WakeFd() { return wakePipe[0]; }

void DrainWakes() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

int TakeTerminationSignal() {
  const int signal = terminationSignal;
  terminationSignal = 0;
  return signal;
}

void KeepEndingSignal(int signal) { endingSignal = signal; }

// Example: SIGTERM kept by KeepEndingSignal wins over a SIGHUP still pending.
int EndingSignal() { return endingSignal != 0 ? endingSignal : TakeTerminationSignal(); }

bool TakeResized() {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

bool TakeContinued() {
  const bool was = continued != 0;
  continued = 0;
  return was;
}

void EndBySignal(int signal) {
  SetHandler(signal, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Example: SIGTERM (15) exits with 143, as a shell would report it.
  std::_Exit(128 + signal);  // a signal whose default is to be ignored
}

void SuspendProgram() {
  // Sends to the whole process group, reaching OnStopSignal here so the terminal is given back
  // before the stop.
  if (TerminalSignalsInstalled()) kill(0, SIGTSTP);
}

TerminalSignalBlock::TerminalSignalBlock() {
  sigset_t block;
  sigemptyset(&block);
  for (int signal : FlagSignals) sigaddset(&block, signal);
  for (int signal : FatalSignals) sigaddset(&block, signal);
  sigaddset(&block, SIGTSTP);
  // The old mask is kept whole, so a nested block restores exactly what the outer one set.
  sigprocmask(SIG_BLOCK, &block, &previous_);
}

TerminalSignalBlock::~TerminalSignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vz
