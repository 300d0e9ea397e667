// Run-time errors and the end of the program.
//
// A failure that the program does not test for ends it at once with a numbered run-time error.
// Ending the program throws ProgramHalt, so that every scope unwinds (the terminal is given back
// on every path); main() catches it, walks the exit-handler chain and writes the default report.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "sys/run_error_codes.h"

namespace vz {

// Where a check sits in the program. Default arguments of this type name the caller's place.
#if defined(__cpp_lib_source_location)
using Where = std::source_location;
#else
// Compilers whose library lacks std::source_location (clang 14 with libstdc++ 12, used for the
// fuzz targets) get the same two answers from the compiler's builtins.
struct Where {
  static constexpr Where current(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) {
    Where where;
    where.file_ = file;
    where.line_ = line;
    return where;
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

struct ErrorAddress {
  uint16_t Segment = 0;
  uint16_t Offset = 0;
  bool IsSet() const { return Segment != 0 || Offset != 0; }
};

// Thrown to end the program; carries nothing, the state below says how it ended.
struct ProgramHalt {};

// The exit code when the terminal went away (hung up, closed): what a shell reports for a
// program that a hang-up ended (128 + SIGHUP), so scripts see the same end either way.
constexpr int TerminalGoneExitCode = 129;
// The exit code after Ctrl-C (the program's Ctrl-Break), as DOS gave it.
constexpr int BreakExitCode = 255;

using ExitHandler = void (*)();

// The process-wide run-time state.
struct RuntimeState {
  int PendingError = 0;        // the pending I/O error code (a RunErrorCode), 0 = none
  int ExitCode = 0;
  ErrorAddress ErrorAddr;      // 0:0 = none
  ExitHandler ExitProc = nullptr;  // head of the exit-handler chain
  std::vector<std::string> UserNotes;  // see AddUserNote
};
extern RuntimeState Runtime;

// The fixed address naming a place in the program: the same in every run of the same build.
ErrorAddress AddressOf(const Where& where);

// Sets the pending code unless one is already pending (the first failure is the one reported).
void SetIoError(RunErrorCode code);
// Takes the pending code and clears it (0 = success): the tested form of an operation.
int TakeIoResult();
// Ends the program with run-time error `code`, its address naming `where`.
[[noreturn]] void RunError(RunErrorCode code, const Where& where = Where::current());

// The automatic form: a pending code ends the program with that run-time error here.
inline void CheckIo(const Where& where = Where::current()) {
  if (Runtime.PendingError != 0) RunError(static_cast<RunErrorCode>(TakeIoResult()), where);
}
// Ends the program with `exitCode` and no error address.
[[noreturn]] void Halt(int exitCode);

// Runs `body` until it ends: every way the program ends comes back here as ProgramHalt, and
// running out of memory is run-time error 203, as on DOS.
void RunGuarded(void (*body)());

// Walks the exit-handler chain once the program has halted. A handler that ends with a run-time
// error of its own ends there; the chain goes on with whatever head is then set.
void RunExitHandlers();
// "Runtime error 002 at 1A2B:0045." when the error address is still set; empty otherwise.
std::string DefaultErrorReport();
// A line telling the user why something was refused or is missing (a file and the reason). The
// screen may be gone when the program ends, so the notes are printed on standard error once the
// terminal is given back, each as "vazazizi: <note>".
void AddUserNote(std::string_view note);
// The notes as printed at the end: one line each, their control characters shown escaped
// (VisibleText); "" when there are none.
std::string UserNotesText();
// Long file operations call CheckStopRequests every so often (each 64 KiB read, each wait for a
// lock), so that Ctrl-C and termination signals end the program within a fraction of a second
// even in the middle of a huge file. The terminal program sets the check; it may end the program
// (throwing ProgramHalt). Keep it cheap: it polls, never waits.
using StopCheck = void (*)();
void SetStopCheck(StopCheck check);  // nullptr: none
void CheckStopRequests();
// Once the screen is given back: the default report on standard output, then the notes on
// standard error.
void WriteEndReports();
// The exit code the process ends with (its low byte).
int ProcessExitCode();

// Back to the state of a fresh program (for tests).
void ResetRuntime();

// The DOS run-time error number for a system errno value (0 for 0).
RunErrorCode DosErrorFromErrno(int err);

}  // namespace vz
