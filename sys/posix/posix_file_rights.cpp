// Taking a directory owner's rights for file access. On Linux only the file-system user and
// group change (setfsuid, setfsgid) and the supplementary groups (setgroups): the process stays
// root for everything else, so no other user can signal or trace it, and the rights come back
// at once when a test asks. Elsewhere the effective user and group change, the real and saved
// ones staying root's. The program does its file work on one thread, the one that took them.
#include "sys/file_rights.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/fsuid.h>
#endif

namespace vz {

namespace {

constexpr gid_t NoGroup = 65534;  // the kernel's overflow group: no one's

struct Borrowed {
  bool Taken = false;
  uid_t User = 0;
  gid_t Group = 0;
  std::string UserName;      // "bbs", or "uid 4242" without a passwd entry
  std::string Directory;     // the directory whose owner it is, as a full path
  gid_t StartingGroup = 0;
  std::vector<gid_t> StartingGroups;
};

Borrowed borrowed;

std::string UserNameOf(uid_t user, gid_t& group, std::vector<gid_t>& groups, gid_t directoryGroup) {
  if (const passwd* entry = getpwuid(user); entry != nullptr) {
    const std::string name = entry->pw_name;
    group = entry->pw_gid;
    int count = 32;
    for (;;) {
      groups.resize(static_cast<size_t>(count));
      int asked = count;
      if (getgrouplist(name.c_str(), group, groups.data(), &asked) >= 0) {
        groups.resize(static_cast<size_t>(asked));
        break;
      }
      count = asked > count ? asked : count * 2;
    }
    return name;
  }
  // No passwd entry: no groups are known but the directory's own, never root's group.
  group = directoryGroup != 0 ? directoryGroup : NoGroup;
  groups.assign(1, group);
  return "uid " + std::to_string(user);
}

#ifdef __linux__
// setfsuid and setfsgid report no failure: the value they give back afterwards tells.
bool SetFileUser(uid_t user) {
  setfsuid(user);
  return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == user;
}
bool SetFileGroup(gid_t group) {
  setfsgid(group);
  return static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == group;
}
#else
bool SetFileUser(uid_t user) { return seteuid(user) == 0; }
bool SetFileGroup(gid_t group) { return setegid(group) == 0; }
#endif

}  // namespace

bool TakeDirectoryOwnersRights(const std::string& directory, std::string& reason) {
  if (borrowed.Taken || geteuid() != 0) return true;
  struct stat status{};
  // A directory that cannot be looked at holds no file to work on: its first open says so.
  if (stat(directory.c_str(), &status) != 0 || status.st_uid == 0) return true;

  Borrowed next;
  next.User = status.st_uid;
  std::vector<gid_t> groups;
  next.UserName = UserNameOf(next.User, next.Group, groups, status.st_gid);
  next.Directory = directory;
  if (char* full = realpath(directory.c_str(), nullptr); full != nullptr) {
    next.Directory = full;
    std::free(full);
  }
  if (next.Directory.empty() || next.Directory.back() != '/') next.Directory += '/';
  next.StartingGroup = getegid();
  const int count = getgroups(0, nullptr);
  next.StartingGroups.resize(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0 && getgroups(count, next.StartingGroups.data()) < 0) next.StartingGroups.clear();

  const auto failed = [&](const char* step) {
    const int err = errno;
    SetFileUser(0);
    SetFileGroup(next.StartingGroup);
    setgroups(next.StartingGroups.size(), next.StartingGroups.data());
    reason = "cannot take the " + std::string(step) + " of " + next.UserName + ", who owns " + next.Directory +
             ", to work with them rather than root's: " + std::strerror(err != 0 ? err : EPERM);
    return false;
  };
  errno = 0;
  if (setgroups(groups.size(), groups.data()) != 0) return failed("groups");
  if (!SetFileGroup(next.Group)) return failed("group");
  if (!SetFileUser(next.User)) return failed("rights");
  next.Taken = true;
  borrowed = std::move(next);
  return true;
}

void RestoreStartingRights() {
  if (!borrowed.Taken) return;
  SetFileUser(0);
  SetFileGroup(borrowed.StartingGroup);
  setgroups(borrowed.StartingGroups.size(), borrowed.StartingGroups.data());
  borrowed = Borrowed{};
}

uid_t FileAccessUser() { return borrowed.Taken ? borrowed.User : geteuid(); }

std::string WorkingAsOwnerNote() {
  if (!borrowed.Taken) return {};
  const std::string& name = borrowed.UserName;
  return "run by root, it works with the rights of " + name + ", who owns " + borrowed.Directory + ", and " +
         name + " was refused access: give " + name +
         " read and write access to LORD's directory and its files (chown -R, or chmod -R g+rw with " + name +
         " in their group)";
}

}  // namespace vz
