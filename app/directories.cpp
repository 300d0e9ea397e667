#include "app/directories.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "app/igm_config.h"
#include "base/visible_text.h"
#include "sys/emulator_drives.h"
#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/host_names.h"
#include "sys/platform.h"
#include "sys/probes.h"

namespace vz {

DriveMap Drives;
std::string InvokedAs;

namespace {

bool RootsExist(const DriveMap& map, std::string& error) {
  for (const auto& [letter, root] : map.Roots) {
    struct stat status{};
    if (TheFileSystem().Status(HostName(root), status) != 0 || !S_ISDIR(status.st_mode)) {
      error = std::string("drive ") + letter + ":=" + HostName(root) + ": no such directory";
      return false;
    }
  }
  return true;
}

// Without a map LORD runs on this machine, and a DOS program there names a directory by its short
// form where a component is no 8.3 name (Windows); one without a short form cannot be used.
DirectoryForms WithDosForm(DirectoryForms forms) {
  if (!Drives.Empty() || !forms.Refusal.empty() || forms.Text.empty()) return forms;
  std::string dosForm;
  if (DosFormOfDirectory(HostName(forms.Text), dosForm)) {
    forms.Text = TextOfHostName(dosForm);
    return forms;
  }
  struct stat status{};
  if (TheFileSystem().Status(HostName(forms.Host), status) != 0) return forms;  // nothing to find there
  forms.Refusal = forms.Text + " has no short 8.3 name, so LORD could never reach it: turn 8.3 names on "
                  "for that drive, or use a directory with a short name";
  return forms;
}

// An emulator's set-up file: a few kilobytes of text, read whole. Only a regular file is read,
// so a FIFO or a device given by mistake never blocks the start.
bool ReadSetUpFile(std::string_view name, std::string& text, std::string& error) {
  constexpr off_t Largest = 1 << 20;
  FileSystem& fs = TheFileSystem();
  const int handle = fs.Open(HostName(name), O_RDONLY | O_NOCTTY | O_NONBLOCK, 0);
  if (handle < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat status{};
  bool fine = fs.HandleStatus(handle, status) == 0;
  if (!fine) error = std::strerror(errno);
  else if (!S_ISREG(status.st_mode)) error = "not a regular file";
  else if (status.st_size > Largest) error = "too large for an emulator's set-up (over 1 MiB)";
  fine = fine && S_ISREG(status.st_mode) && status.st_size <= Largest;
  char buffer[4096];
  while (fine) {
    const ssize_t got = fs.Read(handle, buffer, sizeof buffer);
    if (got < 0) {
      error = std::strerror(errno);
      fine = false;
    } else if (got == 0 || text.size() > static_cast<size_t>(Largest)) {
      break;
    } else {
      text.append(buffer, static_cast<size_t>(got));
    }
  }
  fs.Close(handle);
  return fine;
}

// Under a map the DOS side finds a directory below the mapped one in any case: one named in two
// spellings there is refused, as two spellings of a file are.
DirectoryForms WithOneSpelling(DirectoryForms forms) {
  if (Drives.Empty() || !forms.Refusal.empty() || forms.Host.empty()) return forms;
  if (std::string both = TwoSpellingsBelow(HostName(forms.Root), HostName(forms.Host)); !both.empty())
    forms.Refusal = TextOfHostName(both);
  return forms;
}

}  // namespace

std::vector<std::string> DriveMapLines(const DriveMap& map) {
  std::vector<std::string> lines;
  for (const auto& [letter, root] : map.Roots) lines.push_back(std::string(1, letter) + ": = " + HostName(root));
  return lines;
}

bool ReadDriveMap(std::span<const std::string> driveValues, const char* environmentValue, DriveMap& map,
                  std::string& error, std::string_view drivesFrom, std::vector<std::string>* notes) {
  if (environmentValue != nullptr && !ParseDriveList(environmentValue, map, error)) {
    error = std::string(DriveMapVariable) + ": " + error;
    return false;
  }
  if (!drivesFrom.empty()) {
    const std::string origin = "--drives-from " + std::string(drivesFrom) + ": ";
    std::string text;
    EmulatorMounts mounts;
    const char* home = std::getenv("HOME");
    if (!ReadSetUpFile(drivesFrom, text, error) ||
        !ReadEmulatorMounts(text, map.Style, home != nullptr ? home : "", mounts, error)) {
      error = origin + error;
      return false;
    }
    for (const std::string& drive : mounts.Drives) {
      if (!ParseDriveArgument(drive, map, error)) {
        error = origin + error;
        return false;
      }
    }
    if (notes != nullptr)
      for (const std::string& note : mounts.Notes) notes->push_back(origin + note);
  }
  for (const std::string& value : driveValues) {
    if (!ParseDriveArgument(value, map, error)) {
      error = "--drive: " + error;
      return false;
    }
  }
  // The map holds code page 437 texts, as everything the program compares and shows.
  for (auto& [letter, root] : map.Roots) root = TextOfHostName(root);
  return RootsExist(map, error);
}

DirectoryForms LordDirectoryForms(std::string_view typed) {
  // Blanks typed at either end are no part of the directory (a DOS name never ends in one).
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  const std::string current = typed.empty() || IsAbsoluteHostPath(Drives, typed) ? std::string() : TextOfHostName(CurrentDirectory());
  return WithOneSpelling(WithDosForm(MapDirectory(Drives, typed, current)));
}

std::string LordFile(std::string_view name) {
  const DirectoryForms forms = LordDirectoryForms(IgmConfig.LordDirectory);
  // Only a directory that was accepted is used to open files; a refused one is kept as text.
  return HostName((forms.Refusal.empty() ? forms.Host : std::string(IgmConfig.LordDirectory)) + std::string(name));
}

bool LordFileExists(std::string_view name) {
  const DirectoryForms forms = LordDirectoryForms(IgmConfig.LordDirectory);
  return forms.Refusal.empty() && FileExists(HostName(forms.Host + std::string(name)));
}

DirectoryForms ProgramDirectoryForms() {
  const std::string text = TextOfHostName(ProgramDir);
  // The directory goes into LORD's list on a line of its own: a line end in its name would split
  // the entry (every later entry out of step), a Ctrl-Z would end the list there for LORD.
  if (std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
    return {text, text,
            VisibleText(text) + " has a control character in its name, which would break LORD's list: rename it.", ""};
  if (Drives.Empty()) return WithDosForm({text, text, "", ""});
  DirectoryForms forms = WithOneSpelling(MapDirectory(Drives, text, ""));
  if (!forms.Refusal.empty()) forms.Text = text;  // shown as it is; Install refuses it
  return forms;
}

std::string StartedElsewhereRefusal() {
  FileIdentity here;
  FileIdentity program;
  FileSystem& fs = TheFileSystem();
  if (fs.Identity(".", here) != 0 || fs.Identity(HostName(ProgramDir), program) != 0 || here == program) return "";
  if (FileExists(ProgramDir + "GORVO.CFG")) return "";  // an IGM's directory of its own
  return "started as " + InvokedAs + ", so LORD's list would run " + HostName(ProgramDir) +
         "GORVO.EXE, but the IGM's GORVO.CFG is in the current directory: start it there as ./vazazizi (a copy or "
         "a link), or through PATH.";
}

}  // namespace vz
