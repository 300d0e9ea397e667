// Replacing a file so that a stop at any moment leaves either its old or its new content: the
// new content goes to a temporary file beside it, reaches the disk, and is renamed over it.
#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/platform.h"
#include "sys/text_file.h"
#include "sys/text_file_io.h"

namespace vz {

using namespace text_file_io;

namespace {

constexpr int MostCarryOvers = 8;  // a list still growing after this many is refused

std::string ChangedMeanwhile(const std::string& path) {
  return path + " was changed by another program while it was being rewritten: left as it was, try again";
}

// Follows `path` again: 0 when it still leads to the file of `identity`; EACCES with `refusal`
// saying so when it leads elsewhere or nowhere; else the errno of the failure (with `refusal`
// set when a link was refused).
int StillLeadsTo(const std::string& path, const FileIdentity& identity, FollowedName& followed,
                 std::string& refusal) {
  if (int err = FollowOwnLinks(path, followed, refusal); err != 0) return err;
  FileIdentity named;
  if (followed.Exists && TheFileSystem().LinkIdentity(followed.Path, named) != 0) {
    if (errno != ENOENT) return errno;
    followed.Exists = false;  // gone since it was looked at
  }
  if (followed.Exists && named == identity) return 0;
  refusal = ChangedMeanwhile(path);
  return EACCES;
}

void CreateReplacementBody(TextFile& file, std::string_view targetName, std::string_view temporaryName) {
  if (Runtime.PendingError != 0) return;
  if (file.Mode != FileMode::Closed && !CloseOpenFile(file)) return;
  ResolvedName target = ResolveName(targetName);
  if (FailedLookUp(target)) return;
  FileSystem& fs = TheFileSystem();

  // Where the name leads, to find the directory to lock; looked at again once it is locked.
  FollowedName followed;
  std::string refusal;
  if (int err = FollowOwnLinks(target.Path, followed, refusal); err != 0) {
    FailOpen(err, refusal);
    return;
  }
  if (followed.Exists && !S_ISREG(followed.Status.st_mode)) {
    const bool directory = S_ISDIR(followed.Status.st_mode);
    FailOpen(directory ? EISDIR : EACCES, directory ? std::string() : NotRegularFile(followed.Path));
    return;
  }
  if (!file.Lock.Acquire(DirectoryPart(followed.Path))) return;

  // The file replaced, opened once: its permissions and owner, and the check before the rename,
  // come from this handle, not from whatever the name leads to later.
  struct stat original{};
  FileIdentity originalIdentity;
  int originalHandle = OpenRegular(target.Path, O_RDONLY, 0, original, refusal);
  if (originalHandle < 0) {
    if (errno != ENOENT || !refusal.empty()) {
      FailOpen(errno, refusal, target.DirectoryMissing);
      file.Lock.Release();
      return;
    }
    if (int err = FollowOwnLinks(target.Path, followed, refusal); err != 0 || followed.Exists) {
      FailOpen(err != 0 ? err : EACCES, refusal);
      file.Lock.Release();
      return;
    }
  } else {
    const int err = fs.HandleIdentity(originalHandle, originalIdentity) != 0
                        ? errno
                        : StillLeadsTo(target.Path, originalIdentity, followed, refusal);
    if (err != 0) {
      fs.Close(originalHandle);
      FailOpen(err, refusal);
      file.Lock.Release();
      return;
    }
  }
  // No write permission is the DOS read-only attribute: such a file is not replaced. Nor is
  // another user's file with more than one name: its content would be copied to a new one.
  if (originalHandle >= 0 && ((original.st_mode & 0222) == 0 || IsForeignHardLink(original))) {
    fs.Close(originalHandle);
    FailOpen(EACCES, (original.st_mode & 0222) == 0 ? followed.Path + " is read-only" : ForeignHardLink(followed.Path));
    file.Lock.Release();
    return;
  }
  const std::string replacedPath = followed.Path;

  // The temporary file sits beside the file replaced, so that the rename stays on its disk.
  const std::string directory = DirectoryPart(replacedPath);
  std::string base = LastPart(temporaryName);
  if (base.empty() || SameNameIgnoringCase(base, LastPart(replacedPath))) base = LastPart(replacedPath) + ".tmp";
  ResolvedName temporary = ResolveName(directory + base);
  auto giveUp = [&](int err, const std::string& note) {
    if (originalHandle >= 0) fs.Close(originalHandle);
    FailOpen(err, note, temporary.DirectoryMissing || target.DirectoryMissing);
    file.Lock.Release();
  };
  if (temporary.Error != 0) return giveUp(temporary.Error, temporary.Conflict);
  // Under the lock no other run is writing it: a file there was left by a stopped run, and is
  // removed (a link too: removing it removes the link itself, never what it points to). Anything
  // else under the name was put there by someone else: refused, naming it.
  struct stat leftover{};
  if (fs.LinkStatus(temporary.Path, leftover) == 0) {
    if (!S_ISREG(leftover.st_mode) && !S_ISLNK(leftover.st_mode)) return giveUp(EACCES, NotRegularFile(temporary.Path));
    if (fs.Unlink(temporary.Path) != 0) return giveUp(errno, {});
  }
  // Private until it takes the target's permission bits; a new file gets the usual ones.
  // O_APPEND: what is carried over after the rename goes to the end, whatever came meanwhile.
  int handle = fs.Open(temporary.Path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY,
                       originalHandle >= 0 ? 0600 : 0666);
  if (handle < 0) {
    int err = errno;
    return giveUp(err, err == EEXIST || err == ELOOP ? temporary.Path + " was created by another program: refused"
                                                     : std::string());
  }
  file.Name = std::string(targetName);
  file.Handle = handle;
  file.Mode = FileMode::Writing;
  file.Appending = false;
  file.Buffer.clear();
  file.Buffer.reserve(BufferSize);
  file.ReplaceTarget = replacedPath;
  file.TemporaryPath = temporary.Path;
  file.OriginalHandle = originalHandle;
  file.Original = original;
  file.OriginalIdentity = originalIdentity;
}

// The rename is on disk only once its directory is. A directory that cannot be opened or
// synced on this file system is left as it is; only a failing disk is reported.
void SyncDirectory(const std::string& directory) {
  FileSystem& fs = TheFileSystem();
  int handle = fs.Open(directory.empty() ? std::string(".") : directory, O_RDONLY | O_DIRECTORY | O_NOCTTY, 0);
  if (handle < 0) return;
  if (fs.Sync(handle) != 0 && errno == EIO) Fail(EIO);
  fs.Close(handle);
}

bool FailAndAbandon(TextFile& file, int err, const std::string& note = {}) {
  if (!note.empty()) {
    Refuse(err, note);
  } else {
    Fail(err);
  }
  Abandon(file);
  return false;
}

// Lines another program appended to the file replaced since `carried` (its size when the
// replacement began, at first) go to the end of the new content. Any other change is refused,
// unless `settled` (the new file has taken its place: then only an append is carried).
// False when the new content could not be completed (code pending; abandoned unless settled).
bool CarryOverAppended(TextFile& file, off_t& carried, bool settled) {
  FileSystem& fs = TheFileSystem();
  auto fail = [&](int err, const std::string& note = {}) {
    if (!settled) return FailAndAbandon(file, err, note);
    Fail(err);
    return false;
  };
  for (int round = 0; round < MostCarryOvers; ++round) {
    struct stat now{};
    if (fs.HandleStatus(file.OriginalHandle, now) != 0) return fail(errno);
    const bool untouched = now.st_size == file.Original.st_size && SameModificationTime(now, file.Original);
    if (now.st_size == carried && (carried != file.Original.st_size || untouched)) return true;
    if (now.st_size <= carried) {
      if (settled) return true;  // changed in place after the rename: not this file any more
      break;                     // cut or changed in place: not an append
    }
    while (carried < now.st_size) {
      file.Buffer.resize(static_cast<size_t>(std::min<off_t>(now.st_size - carried, static_cast<off_t>(BufferSize))));
      ssize_t got = fs.ReadAt(file.OriginalHandle, file.Buffer.data(), file.Buffer.size(), carried);
      if (got <= 0) {
        file.Buffer.clear();
        if (got < 0) return fail(errno);
        break;
      }
      file.Buffer.resize(static_cast<size_t>(got));
      carried += static_cast<off_t>(got);
      if (!WriteOut(file)) return settled ? false : (Abandon(file), false);
    }
  }
  return fail(EACCES, ChangedMeanwhile(file.ReplaceTarget));
}

}  // namespace

namespace text_file_io {

bool Commit(TextFile& file) {
  FileSystem& fs = TheFileSystem();
  if (!WriteOut(file)) {
    Abandon(file);
    return false;
  }
  // The name must still lead to the file the replacement began with (or still to none), and the
  // temporary name to the file written (not one that another program put there).
  FollowedName now;
  std::string refusal;
  const bool hadOriginal = file.OriginalHandle >= 0;
  if (int err = FollowOwnLinks(file.ReplaceTarget, now, refusal); err != 0)
    return FailAndAbandon(file, err, refusal);
  FileIdentity written, temporary, named;
  if (fs.HandleIdentity(file.Handle, written) != 0) return FailAndAbandon(file, errno);
  bool temporaryKept = false;
  if (fs.LinkIdentity(file.TemporaryPath, temporary) == 0) {
    temporaryKept = temporary == written;
  } else if (errno != ENOENT) {
    return FailAndAbandon(file, errno);
  }
  if (now.Exists && fs.LinkIdentity(now.Path, named) != 0) {
    if (errno != ENOENT) return FailAndAbandon(file, errno);
    now.Exists = false;  // gone since it was looked at
  }
  if (!temporaryKept || now.Exists != hadOriginal || (hadOriginal && named != file.OriginalIdentity))
    return FailAndAbandon(file, EACCES, ChangedMeanwhile(file.ReplaceTarget));
  off_t carried = file.Original.st_size;
  if (hadOriginal) {
    if (!CarryOverAppended(file, carried, false)) return false;
    // Owner and group where the system allows it (a file of root's stays root's only for root),
    // then the permission bits, which a change of owner may have cleared. Never the set-user-ID,
    // set-group-ID or sticky bits: the new content is not the program that had them.
    const struct stat& original = file.Original;
    if (fs.ChangeOwner(file.Handle, original.st_uid, original.st_gid) != 0)
      fs.ChangeOwner(file.Handle, static_cast<uid_t>(-1), original.st_gid);
    if (fs.ChangeMode(file.Handle, original.st_mode & 0777) != 0) return FailAndAbandon(file, errno);
  }
  if (fs.Sync(file.Handle) != 0) return FailAndAbandon(file, errno);
  // Where an open file cannot be renamed over, the look after the rename is given up, and the
  // name is looked at once more instead, now that nothing holds the file it led to.
  if (!OpenFilesCanBeReplaced && hadOriginal) {
    fs.Close(std::exchange(file.OriginalHandle, -1));
    const bool found = fs.LinkIdentity(file.ReplaceTarget, named) == 0;
    if (!found && errno != ENOENT) return FailAndAbandon(file, errno);
    if (!found || named != file.OriginalIdentity)
      return FailAndAbandon(file, EACCES, ChangedMeanwhile(file.ReplaceTarget));
  }
  if (fs.Rename(file.TemporaryPath, file.ReplaceTarget) != 0) {
    // The temporary file gone since the check: another program took it away.
    if (errno == ENOENT) return FailAndAbandon(file, EACCES, ChangedMeanwhile(file.ReplaceTarget));
    return FailAndAbandon(file, errno);
  }
  file.TemporaryPath.clear();  // the name is the target's now: never removed
  // A line appended to the old file in the moment before the rename is carried over still.
  bool complete = !hadOriginal || !OpenFilesCanBeReplaced || CarryOverAppended(file, carried, true);
  if (complete && carried != file.Original.st_size && fs.Sync(file.Handle) != 0) {
    Fail(errno);
    complete = false;
  }
  const int handle = std::exchange(file.Handle, -1);
  if (fs.Close(handle) != 0 && complete) {
    Fail(errno);
    complete = false;
  }
  SyncDirectory(DirectoryPart(file.ReplaceTarget));
  Release(file);  // the lock goes last
  return complete && Runtime.PendingError == 0;
}

void Abandon(TextFile& file) {
  FileSystem& fs = TheFileSystem();
  const std::string temporary = file.TemporaryPath;
  // Removed only while the name is still the file written: another program's is left alone.
  bool ours = true;
  FileIdentity written, named;
  if (!temporary.empty() && file.Handle >= 0 && fs.HandleIdentity(file.Handle, written) == 0 &&
      fs.LinkIdentity(temporary, named) == 0)
    ours = written == named;
  if (file.Handle >= 0) fs.Close(file.Handle);
  file.Handle = -1;
  if (!temporary.empty() && ours) fs.Unlink(temporary);
  Release(file);
}

}  // namespace text_file_io

void CreateReplacement(TextFile& file, std::string_view targetName, std::string_view temporaryName,
                       const Where& where) {
  CreateReplacementBody(file, targetName, temporaryName);
  CheckIo(where);
}

void OpenRewrite(TextFile& source, TextFile& copy, std::string_view targetName, std::string_view temporaryName,
                 const Where& where) {
  if (Runtime.PendingError == 0 && source.Mode != FileMode::Closed) CloseOpenFile(source);
  CreateReplacementBody(copy, targetName, temporaryName);
  if (Runtime.PendingError == 0 && copy.OriginalHandle < 0) {
    Abandon(copy);
    Fail(ENOENT);  // a rewrite needs the file it rewrites
  }
  if (Runtime.PendingError == 0) {
    FileSystem& fs = TheFileSystem();
    struct stat status{};
    FileIdentity identity;
    std::string refusal;
    int handle = OpenRegular(copy.ReplaceTarget, O_RDONLY, 0, status, refusal);
    if (handle >= 0 && fs.HandleIdentity(handle, identity) != 0) {
      const int err = errno;
      fs.Close(handle);
      handle = -1;
      errno = err;
    }
    if (handle < 0) {
      FailOpen(errno, refusal);
      Abandon(copy);
    } else if (identity != copy.OriginalIdentity) {
      fs.Close(handle);
      FailOpen(EACCES, ChangedMeanwhile(copy.ReplaceTarget));
      Abandon(copy);
    } else {
      BindFile(source, targetName);
      source.Handle = handle;
      source.Mode = FileMode::Reading;
      source.Buffer.clear();
      source.Buffer.reserve(BufferSize);
      source.Position = 0;
      source.EndOfData = false;
      source.ReadLimit = copy.Original.st_size;
      source.BytesRead = 0;
      source.LineOpen = false;
    }
  }
  CheckIo(where);
}

void CommitReplacement(TextFile& file, const Where& where) {
  if (Runtime.PendingError != 0) {
    // The new content is incomplete: the target stays as it was.
    if (!file.TemporaryPath.empty()) Abandon(file);
  } else if (file.Mode == FileMode::Closed) {
    SetIoError(run_error::FileNotOpen);
  } else {
    CloseOpenFile(file);
  }
  CheckIo(where);
}

}  // namespace vz
