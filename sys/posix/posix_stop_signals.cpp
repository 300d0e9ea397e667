/*
 * Turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into a deferred stop: the handler records only the
 * first signal, and CheckStopSignals, run from ordinary code, halts once with exit code 128 plus
 * that signal. EndByStopSignal later restores the default action and raises that signal again.
 */
#include "sys/stop_signals.h"

#include <csignal>
#include <cstdlib>

#include "sys/runtime.h"

namespace vz {

namespace {

volatile sig_atomic_t requested = 0;
int taken = 0;
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnStopSignal(int signal) {
  if (requested == 0) requested = signal;
}

}  // namespace

void InstallStopSignals() {
  for (int signal : StopSignals) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

void CheckStopSignals() {
  if (requested == 0 || taken != 0) return;
  taken = requested;
  Halt(128 + taken);
}

int StopSignalTaken() { return taken; }

void EndByStopSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Should the raised signal not end the process, the exit code still tells which signal stopped
  // it, as 128 plus its number.
  std::_Exit(128 + signal);
}

}  // namespace vz
