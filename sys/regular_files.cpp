// Opening files in a directory that others may write: only regular files, symbolic links only
// from the running user or root, and files with more than one name written only when the
// running user owns them. Everything else is refused at once, never waited on.
#include <cerrno>

#include <fcntl.h>

#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/platform.h"
#include "sys/text_file_io.h"

namespace vz::text_file_io {

namespace {

constexpr int MostLinksFollowed = 40;

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == TheFileSystem().RunningUser(); }

std::string ForeignLink(const std::string& path) {
  return path + " is a symbolic link owned by another user: refused";
}

}  // namespace

int FollowOwnLinks(const std::string& start, FollowedName& followed, std::string& refusal) {
  FileSystem& fs = TheFileSystem();
  std::string path = start;
  for (int hop = 0; hop <= MostLinksFollowed; ++hop) {
    followed.Path = path;
    if (fs.LinkStatus(path, followed.Status) != 0) {
      if (errno != ENOENT) return errno;
      followed.Exists = false;
      return 0;
    }
    followed.Exists = true;
    if (!S_ISLNK(followed.Status.st_mode)) return 0;
    if (!TrustedOwner(followed.Status.st_uid)) {
      refusal = ForeignLink(path);
      return EACCES;
    }
    FileIdentity link;
    if (fs.LinkIdentity(path, link) != 0) return errno;
    std::string target;
    if (fs.ReadLink(path, target) != 0) return errno;
    // The link read must be the one whose owner was checked.
    struct stat again{};
    FileIdentity linkAgain;
    if (fs.LinkStatus(path, again) != 0 || fs.LinkIdentity(path, linkAgain) != 0 || linkAgain != link ||
        again.st_uid != followed.Status.st_uid) {
      refusal = ForeignLink(path);
      return EACCES;
    }
    path = IsAbsolutePath(target) ? target : DirectoryPart(path) + target;
  }
  return ELOOP;
}

int OpenRegular(const std::string& path, int flags, mode_t mode, struct stat& status, std::string& refusal) {
  FileSystem& fs = TheFileSystem();
  refusal.clear();
  FollowedName followed;
  if (int err = FollowOwnLinks(path, followed, refusal); err != 0) {
    errno = err;
    return -1;
  }
  if (followed.Exists && S_ISDIR(followed.Status.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (followed.Exists && !S_ISREG(followed.Status.st_mode)) {
    refusal = NotRegularFile(followed.Path);
    errno = EACCES;
    return -1;
  }
  // No write permission at all is the DOS read-only attribute: not written, not even by root.
  if (followed.Exists && (flags & (O_WRONLY | O_RDWR)) != 0 && (followed.Status.st_mode & 0222) == 0) {
    refusal = followed.Path + " is read-only";
    errno = EACCES;
    return -1;
  }
  const bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
  if (followed.Exists && writing && IsForeignHardLink(followed.Status)) {
    refusal = ForeignHardLink(followed.Path);
    errno = EACCES;
    return -1;
  }
  if (!followed.Exists && (flags & O_CREAT) == 0) {
    errno = ENOENT;
    return -1;
  }
  // O_NONBLOCK: should the name have become a FIFO meanwhile, the open does not wait for it
  // (on a regular file the flag changes nothing). O_NOFOLLOW: nor a planted link. O_TRUNC waits
  // until the file opened is known to be one that may be written.
  int handle = fs.Open(followed.Path, (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
  if (handle < 0) {
    if (errno == ELOOP) {
      refusal = ForeignLink(followed.Path);
      errno = EACCES;
    } else if (errno == ENXIO) {
      refusal = NotRegularFile(followed.Path);
      errno = EACCES;
    }
    return -1;
  }
  if (fs.HandleStatus(handle, status) != 0) {
    int err = errno;
    fs.Close(handle);
    errno = err;
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    fs.Close(handle);
    if (S_ISDIR(status.st_mode)) {
      errno = EISDIR;
    } else {
      refusal = NotRegularFile(followed.Path);
      errno = EACCES;
    }
    return -1;
  }
  // Linked meanwhile: the file opened is the one looked at.
  if (writing && IsForeignHardLink(status)) {
    fs.Close(handle);
    refusal = ForeignHardLink(followed.Path);
    errno = EACCES;
    return -1;
  }
  if ((flags & O_TRUNC) != 0 && status.st_size != 0) {
    if (fs.Truncate(handle, 0) != 0 || fs.HandleStatus(handle, status) != 0) {
      const int err = errno;
      fs.Close(handle);
      errno = err;
      return -1;
    }
  }
  return handle;
}

std::string NotRegularFile(const std::string& path) { return path + " is not a regular file: refused"; }

bool IsForeignHardLink(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink > 1 && status.st_uid != TheFileSystem().RunningUser();
}

std::string ForeignHardLink(const std::string& path) {
  return path + " has more than one name (a hard link) and belongs to another user: refused";
}

void FailOpen(int err, const std::string& refusal, bool directoryMissing) {
  if (!refusal.empty()) {
    Refuse(err, refusal);
  } else {
    Fail(err, directoryMissing);
  }
}

}  // namespace vz::text_file_io
