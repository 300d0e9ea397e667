// The signals of a program that holds the terminal.
//
// Crashes (SEGV, BUS, FPE, ILL, ABRT) give the terminal back in the handler and die by the same
// signal. TERM, HUP, QUIT and INT only set a flag and wake the waiting loop through a pipe; the
// loop acts on them (INT, sent by kill, is the program's Ctrl-Break). TSTP gives the terminal
// back and stops; after CONT the loop takes it again. WINCH asks for a repaint. std::atexit and
// std::set_terminate give the terminal back too.
#pragma once

#include <csignal>

namespace vz {

// Installs all of it once per process.
void InstallTerminalSignals();
bool TerminalSignalsInstalled();

// The read end of the wake-up pipe, -1 before InstallTerminalSignals; and emptying it.
int WakeFd();
void DrainWakes();

int TakeTerminationSignal();  // TERM, HUP or QUIT received since the last call; 0 none
// A termination signal taken while the program runs ends it by unwinding first (a file half
// written is removed on the way): the signal is kept here meanwhile, for EndBySignal at the end.
void KeepEndingSignal(int signal);
int EndingSignal();  // the signal kept, else one received since; 0 none
bool TakeResized();
bool TakeContinued();         // resumed after a stop: the terminal needs taking again

// Ends the process by `signal` with its default action (the terminal already given back).
[[noreturn]] void EndBySignal(int signal);
// Stops the program's process group as the shell's Ctrl-Z would.
void SuspendProgram();

// Holds back the handled signals while it lives, crashes sent from outside too: a frame is never
// cut by a handler, and the bytes that give the terminal back always match what it was sent.
class TerminalSignalBlock {
 public:
  TerminalSignalBlock();
  ~TerminalSignalBlock();
  TerminalSignalBlock(const TerminalSignalBlock&) = delete;
  TerminalSignalBlock& operator=(const TerminalSignalBlock&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vz
