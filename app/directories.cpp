#include "app/directories.h"

#include <sys/stat.h>

#include "app/igm_config.h"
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

}  // namespace

bool ReadDriveMap(int argc, const char* const* argv, const char* environmentValue, DriveMap& map,
                  std::string& error) {
  if (environmentValue != nullptr && !ParseDriveList(environmentValue, map, error)) {
    error = std::string(DriveMapVariable) + ": " + error;
    return false;
  }
  constexpr std::string_view Option = "--drive";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::string_view value;
    if (argument == Option) {
      if (i + 1 >= argc) {
        error = "--drive needs a value, as in --drive D:=/srv/bbs";
        return false;
      }
      value = argv[++i];
    } else if (argument.starts_with(Option) && argument.size() > Option.size() && argument[Option.size()] == '=') {
      value = argument.substr(Option.size() + 1);
    } else {
      continue;  // not ours
    }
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
  return WithDosForm(MapDirectory(Drives, typed, Drives.Empty() ? std::string() : TextOfHostName(CurrentDirectory())));
}

std::string LordFile(std::string_view name) {
  const DirectoryForms forms = LordDirectoryForms(IgmConfig.LordDirectory);
  // Only a directory that was accepted is used to open files; a refused one is kept as text.
  return HostName((forms.Refusal.empty() ? forms.Host : IgmConfig.LordDirectory) + std::string(name));
}

bool LordFileExists(std::string_view name) {
  const DirectoryForms forms = LordDirectoryForms(IgmConfig.LordDirectory);
  return forms.Refusal.empty() && FileExists(HostName(forms.Host + std::string(name)));
}

DirectoryForms ProgramDirectoryForms() {
  const std::string text = TextOfHostName(ProgramDir);
  if (Drives.Empty()) return WithDosForm({text, text, ""});
  DirectoryForms forms = MapDirectory(Drives, text, "");
  if (!forms.Refusal.empty()) forms.Text = text;  // shown as it is; Install refuses it
  return forms;
}

}  // namespace vz
