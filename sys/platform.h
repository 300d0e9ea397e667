// What differs between the systems the program is built for, in one place: the path separator,
// the POSIX names a Windows build lacks, and two questions only the platform can answer.
// The code above the FileSystem, Display and Clock interfaces uses these and nothing else.
#pragma once

#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <cerrno>
// Open flags that only mean something on POSIX: a Windows open never takes a controlling
// terminal, never leaks into children, never blocks on a name, and finds no symbolic links.
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x200000  // asks for a directory, opened only to be told apart and locked
#endif
#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) (((mode) & S_IFMT) == S_IFLNK)
#endif
#ifndef EDQUOT
#define EDQUOT 10069  // Winsock's number: no Windows call sets it
#endif
using uid_t = int;
using gid_t = int;
#endif

namespace vz {

#ifdef _WIN32
constexpr char PathSeparator = '\\';
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
constexpr bool FileNamesIgnoreCase = true;  // the system finds a name in any case itself
constexpr bool OpenFilesCanBeReplaced = false;  // a rename over a file open anywhere is refused
// A console window closed, or the system shutting down: the process is ended when its control
// handler returns, and 5 s after the event at the latest. The handler asks the program to stop
// and waits this long at most, so that the program unwinds (its temporary files removed) and
// ends itself first.
constexpr unsigned ClosingConsoleGraceMilliseconds = 4500;
#else
constexpr bool FileNamesIgnoreCase = false;
constexpr bool OpenFilesCanBeReplaced = true;
constexpr char PathSeparator = '/';
constexpr bool IsPathSeparator(char c) { return c == '/'; }
#endif

// True for a path that names its place from a root: "/srv" on POSIX; "C:\x", "C:/x" or
// "\\server\share" on Windows.
constexpr bool IsAbsolutePath(std::string_view path) {
  if (PathSeparator == '/') return !path.empty() && path.front() == '/';
  return (path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2])) ||
         (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]));
}

// True when two looks at a file saw the same modification time, as finely as the system keeps it.
#ifdef _WIN32
inline bool SameModificationTime(const struct stat& a, const struct stat& b) { return a.st_mtime == b.st_mtime; }
#else
inline bool SameModificationTime(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
#endif

// The full name of the running program's file, as the system reports it; false when it cannot.
bool RunningProgramPath(std::string& path);

// How a DOS program on this machine names `directory` (which ends in a separator): itself where
// every component is a valid 8.3 name, else with the system's short form of each component that
// is not. False when a component has no short form; `dosForm` is then unchanged.
bool DosFormOfDirectory(std::string_view directory, std::string& dosForm);

// Standard output passes its bytes as they are from here on: a diff's CR LF lines must reach
// `patch` unchanged (Windows' text mode would write LF as CR LF).
void KeepOutputBytes();

}  // namespace vz
