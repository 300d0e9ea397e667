// What the Windows tests share: a temporary directory that is the current one while it lives,
// and files as bytes. The file system that fails or stops at a chosen call is the Linux tests'
// (tests/support/faulty_file_system.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

#include "sys/windows/windows_file_system.h"

namespace vz::test {

class WindowsTempDirectory {
 public:
  WindowsTempDirectory();
  ~WindowsTempDirectory();
  WindowsTempDirectory(const WindowsTempDirectory&) = delete;
  WindowsTempDirectory& operator=(const WindowsTempDirectory&) = delete;
  const std::string& Path() const { return path_; }  // ends in "\"

 private:
  std::string path_;
  std::string previous_;
};

std::string ReadBytes(const std::string& path);   // empty when missing
void WriteBytes(const std::string& path, std::string_view bytes);
void AppendBytes(const std::string& path, std::string_view bytes);  // one write at the end
std::vector<std::string> EntriesHere();           // the current directory's names, sorted

// This test program again, as another process running the test `test` names, with environment
// `variables` added (its orders): started, and not waited for until Wait. Ended if it still runs
// when this goes.
class ChildRun {
 public:
  ChildRun(const std::string& test, const std::vector<std::pair<std::string, std::string>>& variables);
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;
  bool Started() const { return process_ != nullptr; }
  // Its exit code once it has ended, waiting at most `milliseconds`; none while it runs.
  std::optional<DWORD> Wait(DWORD milliseconds);

 private:
  HANDLE process_ = nullptr;
};

// Waits at most `milliseconds` for the file at `path` to hold `text`.
bool WaitForText(const std::string& path, std::string_view text, DWORD milliseconds);

}  // namespace vz::test
