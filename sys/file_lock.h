// Advisory locks between runs of the program (and other programs that lock the same way): a run
// that rewrites or appends to a list holds the lock of the list's directory, so two runs at
// once take turns. The directory is locked, not the list: a rewrite renames a new file over
// the list, and a lock on the old one would stay behind on it. Nothing is left on disk (POSIX: a
// flock of the directory; Windows: a named mutex, see FileSystem::TryLock).
#pragma once

#include <string>
#include <string_view>

#include "sys/runtime.h"

namespace vz {

// Holds the lock of one directory while it lives (moved, not copied). The same process may
// lock a directory again while holding it: the lock is counted, not taken twice.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

  bool Held() const { return slot_ >= 0; }
  void Release();

  // Waits for the lock of `directory` ("" is the current one); stop requests are honoured
  // while waiting. False with a code pending when the directory cannot be opened. A file
  // system without locks, or a directory that cannot be read, is used unlocked.
  bool Acquire(const std::string& directory);

 private:
  int slot_ = -1;
};

// Locks the directory of `fileName` (resolved as the program resolves names), automatically.
DirectoryLock LockDirectoryOf(std::string_view fileName, const Where& where = Where::current());

// A wait for a lock that another process holds, so that the user can be told.
struct LockWait {
  bool Waiting = false;     // true while waiting; false once, when the lock was taken
  std::string Directory;    // the directory locked, as given
  int HolderPid = 0;        // the process that holds it, 0 when the system does not tell
  std::string HolderProgram;  // its program's name, printable ASCII, "" when not known
};
// Called when a wait begins, when the holder it names changes, and when the wait ends (not when
// a stop request ends the program while waiting). nullptr: nobody is told.
using LockWaitNotice = void (*)(const LockWait& wait);
void SetLockWaitNotice(LockWaitNotice notice);

}  // namespace vz
