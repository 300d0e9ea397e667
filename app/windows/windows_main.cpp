// The program's entry on Windows: the command line (as UTF-8, from the system's UTF-16), then the
// installer's main procedure in the console. The glyph encoding does not apply to a console.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>
#include <shellapi.h>

#include "app/directories.h"
#include "app/program_start.h"
#include "app/start_up.h"
#include "console/windows/windows_program.h"
#include "sys/windows/windows_file_system.h"

namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count); wide != nullptr) {
    for (int i = 0; i < count; ++i) arguments.push_back(vz::NarrowName(wide[i]));
    LocalFree(wide);
  }
  return arguments;
}

std::optional<std::string> Variable(const char* name) {
  const std::wstring wideName = vz::WideName(name);
  const wchar_t* value = _wgetenv(wideName.c_str());
  if (value == nullptr) return std::nullopt;
  return vz::NarrowName(value);
}

}  // namespace

int main() {
  const std::vector<std::string> arguments = Arguments();
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  const std::optional<std::string> drives = Variable(vz::DriveMapVariable);
  return vz::RunStart(pointers, drives ? drives->c_str() : nullptr,
                      [](const vz::StartRequest&) { return vz::RunOnWindowsConsole(vz::RunInstaller); });
}
