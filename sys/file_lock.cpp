/*
 * Implements directory locks with one process-wide table of held locks. Each slot holds a
 * directory's identity, its open handle and a count. Acquire opens the directory and reuses a slot
 * that already holds the same identity. Otherwise it polls TryLock every LockRetry, telling the
 * registered notice who holds the lock and checking stop requests, then records the handle in a
 * free slot. A DirectoryLock stores only its slot index, and Release closes the handle once the
 * count reaches zero.
 */
#include "sys/file_lock.h"

#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include <fcntl.h>

#include "sys/clock.h"
#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/platform.h"
#include "sys/text_file_io.h"

namespace vz {

namespace {

constexpr auto LockRetry = std::chrono::milliseconds(50);
constexpr int HolderLookEvery = 10;  // tries: who holds the lock is looked up twice a second

LockWaitNotice lockWaitNotice = nullptr;

struct HeldLock {
  FileIdentity Directory;
  int Handle = -1;  // -1: the slot is free
  // The number of live DirectoryLock objects sharing this slot; the handle is closed when it drops
  // to zero.
  int Count = 0;
};

// Locks this process holds, by directory.
std::vector<HeldLock>& HeldLocks() {
  static std::vector<HeldLock> locks;
  return locks;
}

}  // namespace

// The moved-from lock is left with slot -1, so its destructor releases nothing.
DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

DirectoryLock::~DirectoryLock() { Release(); }

void DirectoryLock::Release() {
  if (slot_ < 0) return;
  // slot_ is cleared before the count drops, so a second Release on the same object does nothing.
  HeldLock& held = HeldLocks()[static_cast<size_t>(std::exchange(slot_, -1))];
  if (--held.Count > 0) return;
  TheFileSystem().Close(held.Handle);
  held.Handle = -1;
}

bool DirectoryLock::Acquire(const std::string& directory) {
  Release();
  FileSystem& fs = TheFileSystem();
  int handle = fs.Open(directory.empty() ? std::string(".") : directory, O_RDONLY | O_DIRECTORY | O_NOCTTY, 0);
  if (handle < 0) {
    if (errno == EACCES) return true;  // a directory that cannot be listed is used unlocked
    text_file_io::Fail(errno, true);   // a missing directory is 3
    return false;
  }
  FileIdentity identity;
  // Slots are matched by the identity reported for the open handle, not by the name that was
  // given.
  if (fs.HandleIdentity(handle, identity) != 0) {
    text_file_io::Fail(errno);
    fs.Close(handle);
    return false;
  }
  auto& locks = HeldLocks();
  for (size_t i = 0; i < locks.size(); ++i) {
    if (locks[i].Handle >= 0 && locks[i].Directory == identity) {
      fs.Close(handle);  // closing another descriptor of it keeps a flock
      ++locks[i].Count;
      slot_ = static_cast<int>(i);
      return true;
    }
  }
  try {
    LockWait wait;
    for (int tries = 0; fs.TryLock(handle) != 0; ++tries) {
      if (errno != EWOULDBLOCK) break;  // no locks here: go on unlocked
      // Try 0 counts, so the first failed try sends a notice at once. Later notices go out only
      // when the holder differs from the one last reported.
      if (lockWaitNotice != nullptr && tries % HolderLookEvery == 0) {
        LockWait now{true, directory, 0, {}};
        if (!LockHolderOf(identity, now.HolderPid, now.HolderProgram)) now.HolderPid = 0;
        if (!wait.Waiting || now.HolderPid != wait.HolderPid || now.HolderProgram != wait.HolderProgram) {
          wait = now;
          lockWaitNotice(wait);
        }
      }
      CheckStopRequests();
      Clock& clock = TheClock();
      clock.SleepUntil(clock.SteadyNow() + LockRetry);
    }
    // The closing notice is sent only if a waiting notice was sent, which requires a notice to be
    // set.
    if (wait.Waiting) {
      wait.Waiting = false;
      lockWaitNotice(wait);
    }
  } catch (...) {  // stopped while waiting
    fs.Close(handle);
    throw;
  }
  // A freed slot is reused before the table grows. Locks hold indices rather than references, so
  // growing the vector leaves them valid.
  size_t slot = 0;
  while (slot < locks.size() && locks[slot].Handle >= 0) ++slot;
  if (slot == locks.size()) locks.emplace_back();
  locks[slot] = HeldLock{identity, handle, 1};
  slot_ = static_cast<int>(slot);
  return true;
}

void SetLockWaitNotice(LockWaitNotice notice) { lockWaitNotice = notice; }

DirectoryLock LockDirectoryOf(std::string_view fileName, const Where& where) {
  DirectoryLock lock;
  // With an error already pending, nothing is looked up or locked, and CheckIo reports that error.
  if (Runtime.PendingError == 0) {
    ResolvedName name = ResolveName(fileName);
    if (!text_file_io::FailedLookUp(name)) {
      // The directory of the file itself, as a rewrite of it locks it.
      text_file_io::FollowedName followed;
      std::string refusal;
      // When following links fails, the resolved name itself decides which directory is locked.
      if (text_file_io::FollowOwnLinks(name.Path, followed, refusal) != 0) followed.Path = name.Path;
      lock.Acquire(DirectoryPart(followed.Path));
    }
  }
  CheckIo(where);
  return lock;
}

}  // namespace vz
