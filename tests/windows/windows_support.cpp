/*
 * Implements the Windows test helpers: a temporary directory made current for its lifetime and
 * removed with its contents afterwards, whole-file reads and writes through CreateFileW, a rerun
 * of this test program as a child steered by environment variables, polling for text, and a sorted
 * listing of the current directory.
 */
#include "tests/windows/windows_support.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <windows.h>

namespace vz::test {

WindowsTempDirectory::WindowsTempDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH, buffer);
  // The starting directory is kept so the destructor can return to it.
  previous_ = NarrowName(buffer);
  GetTempPathW(MAX_PATH, buffer);
  const std::string base = NarrowName(buffer);
  // Each try takes the counter modulo 1000000, e.g. 12345678 gives "vz-test-345678\"; an existing
  // name moves on to the next number, any other failure throws.
  for (unsigned attempt = GetTickCount() ^ GetCurrentProcessId();; ++attempt) {
    path_ = base + "vz-test-" + std::to_string(attempt % 1000000) + "\\";
    if (CreateDirectoryW(WideName(path_).c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a temporary directory");
  }
  SetCurrentDirectoryW(WideName(path_).c_str());
}

namespace {
// The directory must end in a backslash, since names are appended to it directly.
void RemoveTree(const std::string& directory) {
  WindowsFileSystem fs;
  std::vector<std::string> names;
  fs.ListDirectory(directory, names);
  for (const std::string& name : names) {
    const std::string path = directory + name;
    const DWORD attributes = GetFileAttributesW(WideName(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      RemoveTree(path + "\\");
    } else {
      // Clearing the attributes first lets a file a test marked read-only be deleted.
      SetFileAttributesW(WideName(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(WideName(path).c_str());
    }
  }
  RemoveDirectoryW(WideName(directory).c_str());
}
}  // namespace

WindowsTempDirectory::~WindowsTempDirectory() {
  // The process leaves the directory first, as Windows does not remove a process's current
  // directory.
  SetCurrentDirectoryW(WideName(previous_).c_str());
  RemoveTree(path_);
}

std::string ReadBytes(const std::string& path) {
  // The share flags let it read a file another handle holds open for writing or deleting.
  HANDLE file = CreateFileW(WideName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  // A missing file reads the same as an empty one.
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  HANDLE file = CreateFileW(WideName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
  DWORD wrote = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(file);
}

void AppendBytes(const std::string& path, std::string_view bytes) {
  // With FILE_APPEND_DATA as the only access each write goes to the current end; OPEN_ALWAYS
  // creates a missing file.
  HANDLE file = CreateFileW(WideName(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot append to " + path);
  DWORD wrote = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(file);
}

ChildRun::ChildRun(const std::string& test, const std::vector<std::pair<std::string, std::string>>& variables) {
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + WideName(test);
  // Set here so the child, started with no environment of its own, inherits them; cleared again
  // once it has started.
  for (const auto& [name, value] : variables) SetEnvironmentVariableW(WideName(name).c_str(), WideName(value).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = startup.hStdInput = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION child{};
  // The thread handle is closed at once; if the start fails process_ stays null, Started reports
  // false and Wait and the destructor do nothing.
  if (CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    CloseHandle(child.hThread);
    process_ = child.hProcess;
  }
  for (const auto& variable : variables) SetEnvironmentVariableW(WideName(variable.first).c_str(), nullptr);
}

ChildRun::~ChildRun() {
  if (process_ == nullptr) return;
  // A zero wait only tests whether it has ended; a child still running is ended with code 9 and
  // waited for, so it no longer runs once the destructor returns.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 9);
    WaitForSingleObject(process_, INFINITE);
  }
  CloseHandle(process_);
}

std::optional<DWORD> ChildRun::Wait(DWORD milliseconds) {
  // A timeout, or any other wait result than the process ending, gives no code.
  if (process_ == nullptr || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

bool WaitForText(const std::string& path, std::string_view text, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  // Polls every 20 ms, reading the whole file each time; the deadline is checked only after a
  // miss.
  while (ReadBytes(path).find(text) == std::string::npos) {
    if (GetTickCount64() > end) return false;
    Sleep(20);
  }
  return true;
}

std::vector<std::string> EntriesHere() {
  std::vector<std::string> names;
  WindowsFileSystem().ListDirectory(".", names);
  // Sorting by byte value puts uppercase names before lowercase ones, the order the tests compare
  // against.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vz::test
