#include "sys/runtime.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string_view>

#include "base/visible_text.h"
#include "sys/platform.h"

namespace vz {

RuntimeState Runtime;

ErrorAddress AddressOf(const Where& where) {
  // Segment: a hash of the source file's base name; offset: the line. Both are fixed at build
  // time, so a failure reports the same address in every run.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (char c : file) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  ErrorAddress address;
  address.Segment = static_cast<uint16_t>(0x1000 + (hash ^ (hash >> 16)) % 0xE000);
  address.Offset = static_cast<uint16_t>(where.line());
  return address;
}

void SetIoError(RunErrorCode code) {
  if (Runtime.PendingError == 0) Runtime.PendingError = code;
}

int TakeIoResult() {
  int code = Runtime.PendingError;
  Runtime.PendingError = 0;
  return code;
}

void RunError(RunErrorCode code, const Where& where) {
  Runtime.ExitCode = code;
  Runtime.ErrorAddr = AddressOf(where);
  throw ProgramHalt{};
}

void Halt(int exitCode) {
  Runtime.ExitCode = exitCode;
  Runtime.ErrorAddr = {};
  throw ProgramHalt{};
}

void RunGuarded(void (*body)()) {
  try {
    body();
  } catch (const ProgramHalt&) {
  } catch (const std::bad_alloc&) {
    try {
      RunError(run_error::HeapOverflow);
    } catch (const ProgramHalt&) {
    }
  }
}

void RunExitHandlers() {
  while (Runtime.ExitProc != nullptr) {
    ExitHandler handler = Runtime.ExitProc;
    Runtime.ExitProc = nullptr;
    Runtime.PendingError = 0;
    try {
      handler();
    } catch (const ProgramHalt&) {
      // The handler failed; its own error is now the program's.
    }
  }
}

std::string DefaultErrorReport() {
  if (!Runtime.ErrorAddr.IsSet()) return {};
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\n", Runtime.ExitCode & 0xFF,
                Runtime.ErrorAddr.Segment, Runtime.ErrorAddr.Offset);
  return text;
}

void AddUserNote(std::string_view note) {
  // A refusal met again (an open tried several times) is said once.
  for (const std::string& said : Runtime.UserNotes)
    if (said == note) return;
  Runtime.UserNotes.emplace_back(note);
}

std::string UserNotesText() {
  std::string text;
  // Notes repeat names that others may have written: never a byte the terminal would act on.
  for (const std::string& note : Runtime.UserNotes) text += "vazazizi: " + VisibleText(note) + "\n";
  return text;
}

namespace {
StopCheck stopCheck = nullptr;
}  // namespace

void SetStopCheck(StopCheck check) { stopCheck = check; }

void CheckStopRequests() {
  if (stopCheck != nullptr) stopCheck();
}

void WriteEndReports() {
  const std::string report = DefaultErrorReport();
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
  const std::string notes = UserNotesText();
  std::fwrite(notes.data(), 1, notes.size(), stderr);
}

int ProcessExitCode() { return Runtime.ExitCode & 0xFF; }

void ResetRuntime() { Runtime = RuntimeState{}; }

RunErrorCode DosErrorFromErrno(int err) {
  using namespace run_error;
  switch (err) {
    case 0: return Code{0};
    case ENOENT: return FileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return PathNotFound;
    case EMFILE: case ENFILE: return TooManyOpenFiles;
    // A name that exists already or is in use is refused as DOS refuses it: access denied.
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: case EEXIST: case ENOTEMPTY: case EBUSY:
      return FileAccessDenied;
    case EBADF: return BadFileHandle;
    case EXDEV: return CantRenameAcrossDrives;
    case ENOSPC: case EDQUOT: case EFBIG: return DiskWriteError;
    case EROFS: return DiskIsWriteProtected;
    case EIO: return HardwareFailure;
    default: return HardwareFailure;
  }
}

}  // namespace vz
