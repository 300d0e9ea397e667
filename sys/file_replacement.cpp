// Replacing a file so that a stop at any moment leaves either its old or its new content: the
// new content goes to a temporary file beside it, reaches the disk, and is renamed over it.
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/text_file.h"
#include "sys/text_file_io.h"

namespace vz {

using namespace text_file_io;

namespace {

constexpr int MostLinksFollowed = 40;

struct ReplacedFile {
  std::string Path;     // the file itself, symbolic links followed
  bool Exists = false;
  struct stat Status{};
};

// Follows symbolic links from `path` to the file they name (which may not exist yet).
int FollowLinks(std::string path, ReplacedFile& file) {
  FileSystem& fs = TheFileSystem();
  for (int hop = 0; hop <= MostLinksFollowed; ++hop) {
    if (fs.LinkStatus(path, file.Status) != 0) {
      if (errno != ENOENT) return errno;
      file.Path = path;
      file.Exists = false;
      return 0;
    }
    if (!S_ISLNK(file.Status.st_mode)) {
      file.Path = path;
      file.Exists = true;
      return 0;
    }
    std::string target;
    if (fs.ReadLink(path, target) != 0) return errno;
    path = !target.empty() && target.front() == '/' ? target : DirectoryPart(path) + target;
  }
  return ELOOP;
}

void CreateReplacementBody(TextFile& file, std::string_view targetName, std::string_view temporaryName) {
  if (Runtime.PendingError != 0) return;
  if (file.Mode != FileMode::Closed && !CloseOpenFile(file)) return;
  ResolvedName target = ResolveName(targetName);
  if (FailedLookUp(target)) return;
  ReplacedFile replaced;
  if (int err = FollowLinks(target.Path, replaced); err != 0) {
    Fail(err);
    return;
  }
  if (replaced.Exists && S_ISDIR(replaced.Status.st_mode)) {
    Fail(EISDIR);
    return;
  }
  // The temporary file sits beside the file replaced, so that the rename stays on its disk.
  const std::string directory = DirectoryPart(replaced.Path);
  std::string base = LastPart(temporaryName);
  if (base.empty() || SameNameIgnoringCase(base, LastPart(replaced.Path))) base = LastPart(replaced.Path) + ".tmp";
  ResolvedName temporary = ResolveName(directory + base);
  if (FailedLookUp(temporary)) return;

  FileSystem& fs = TheFileSystem();
  // A temporary file left by a stopped run is made afresh, never written through.
  if (fs.Unlink(temporary.Path) != 0 && errno != ENOENT) {
    Fail(errno);
    return;
  }
  // Private until it takes the target's permission bits; a new file gets the usual ones.
  int handle = fs.Open(temporary.Path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, replaced.Exists ? 0600 : 0666);
  if (handle < 0) {
    Fail(errno, temporary.DirectoryMissing || target.DirectoryMissing);
    return;
  }
  file.Name = std::string(targetName);
  file.Handle = handle;
  file.Mode = FileMode::Writing;
  file.Appending = false;
  file.Buffer.clear();
  file.Buffer.reserve(BufferSize);
  file.ReplaceTarget = replaced.Path;
  file.TemporaryPath = temporary.Path;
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

bool FailAndAbandon(TextFile& file, int err) {
  Fail(err);
  Abandon(file);
  return false;
}

}  // namespace

namespace text_file_io {

bool Commit(TextFile& file) {
  FileSystem& fs = TheFileSystem();
  if (!WriteOut(file)) {
    Abandon(file);
    return false;
  }
  struct stat target{};
  if (fs.Status(file.ReplaceTarget, target) == 0) {
    // Owner and group where the system allows it (a file of root's stays root's only for root),
    // then the permission bits, which a change of owner may have cleared.
    if (fs.ChangeOwner(file.Handle, target.st_uid, target.st_gid) != 0)
      fs.ChangeOwner(file.Handle, static_cast<uid_t>(-1), target.st_gid);
    if (fs.ChangeMode(file.Handle, target.st_mode & 07777) != 0) return FailAndAbandon(file, errno);
  } else if (errno != ENOENT) {
    return FailAndAbandon(file, errno);
  }
  if (fs.Sync(file.Handle) != 0) return FailAndAbandon(file, errno);
  const int handle = file.Handle;
  file.Handle = -1;
  if (fs.Close(handle) != 0) return FailAndAbandon(file, errno);
  if (fs.Rename(file.TemporaryPath, file.ReplaceTarget) != 0) return FailAndAbandon(file, errno);
  const std::string directory = DirectoryPart(file.ReplaceTarget);
  Release(file);
  SyncDirectory(directory);
  return Runtime.PendingError == 0;
}

void Abandon(TextFile& file) {
  const std::string temporary = file.TemporaryPath;
  Release(file);
  if (!temporary.empty()) TheFileSystem().Unlink(temporary);
}

}  // namespace text_file_io

void CreateReplacement(TextFile& file, std::string_view targetName, std::string_view temporaryName,
                       const Where& where) {
  CreateReplacementBody(file, targetName, temporaryName);
  CheckIo(where);
}

void CommitReplacement(TextFile& file, const Where& where) {
  if (Runtime.PendingError != 0) {
    // The new content is incomplete: the target stays as it was.
    if (!file.TemporaryPath.empty()) Abandon(file);
  } else if (file.Mode == FileMode::Closed) {
    SetIoError(103);
  } else {
    CloseOpenFile(file);
  }
  CheckIo(where);
}

}  // namespace vz
