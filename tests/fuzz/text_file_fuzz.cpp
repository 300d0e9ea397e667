// Any bytes, as a text file: the line reader gives the lines of a simple model of the line rules
// (CR LF, CR or LF end a line, Ctrl-Z ends the data, 255 characters kept), the piecewise copy
// through a rewrite gives the same lines whole with CR LF, so does a filtered copy for the lines
// it keeps (and what follows a Ctrl-Z as it is), and GORVO.CFG read, written and read again gives the same configuration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/igm_config.h"
#include "sys/posix/posix_file_system.h"
#include "sys/runtime.h"
#include "sys/text_file.h"

namespace {

constexpr char CtrlZ = 26;

// What reaches the disk is not the question here: without flushes, many more inputs a second.
class UnflushedFileSystem : public vz::PosixFileSystem {
 public:
  int Sync(int) override { return 0; }
};

// The lines a reader that stops at the end of the data finds.
std::vector<std::string> ModelLines(std::string_view bytes) {
  const std::string_view data = bytes.substr(0, bytes.find(CtrlZ));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = data.size();
    lines.emplace_back(data.substr(at, end - at));
    if (end == data.size()) break;
    at = end + 1;
    if (data[end] == '\r' && at < data.size() && data[at] == '\n') ++at;
  }
  return lines;
}

void WriteBytes(const char* name, std::string_view bytes) {
  int handle = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (handle < 0) __builtin_trap();
  if (!bytes.empty() && write(handle, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) __builtin_trap();
  close(handle);
}

std::string ReadBytes(const char* name) {
  std::string bytes;
  int handle = open(name, O_RDONLY);
  if (handle < 0) __builtin_trap();
  char buffer[65536];
  ssize_t got;
  while ((got = read(handle, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  close(handle);
  return bytes;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void ReadsTheModelsLines(std::string_view bytes, const std::vector<std::string>& model) {
  WriteBytes("list.txt", bytes);
  vz::TextFile file;
  vz::BindFile(file, "list.txt");
  vz::OpenForReading(file);
  vz::ShortText line;
  for (const std::string& expected : model) {
    Check(!vz::AtEndOfFile(file));
    vz::ReadLine(file, line);
    Check(line == vz::ShortText(expected));
  }
  Check(vz::AtEndOfFile(file));
  vz::ReadLine(file, line);  // past the end: empty, no error
  Check(line.empty());
  vz::CloseFile(file);
}

void CopiesTheModelsLinesWhole(std::string_view bytes, const std::vector<std::string>& model) {
  WriteBytes("list.txt", bytes);
  vz::TextFile list;
  vz::TextFile copy;
  vz::OpenRewrite(list, copy, "list.txt", "list.hol");
  vz::ShortText start;
  std::string expected;
  for (const std::string& line : model) {
    Check(!vz::AtEndOfFile(list));
    vz::ReadLineStart(list, start);
    Check(start == vz::ShortText(line));
    vz::WriteText(copy, start);
    vz::CopyRestOfLine(list, copy);
    expected += line + "\r\n";
  }
  Check(vz::AtEndOfFile(list));
  vz::CommitReplacement(copy);
  vz::CloseFile(list);
  Check(ReadBytes("list.txt") == expected);
}

// A filtered copy looks at the model's lines (an empty file has one empty line) and holds the
// kept ones whole with CR LF, a held one unless the next line takes it back; which fate each
// gets follows the lines' places and first bytes. What follows a Ctrl-Z comes after, as it is.
void FiltersTheModelsLines(std::string_view bytes, std::vector<std::string> model) {
  if (model.empty()) model.emplace_back();
  WriteBytes("list.txt", bytes);
  vz::TextFile list;
  vz::TextFile copy;
  vz::OpenRewrite(list, copy, "list.txt", "list.hol");
  size_t looked = 0;
  std::string expected;
  const std::string* held = nullptr;
  auto keep = [&](std::string_view line) {
    Check(looked < model.size() && line == vz::ShortText(model[looked]));
    constexpr vz::LineFate Fates[] = {vz::LineFate::Keep, vz::LineFate::Hold, vz::LineFate::DropWithHeld,
                                      vz::LineFate::Drop, vz::LineFate::Hold};
    const vz::LineFate fate = Fates[(looked + (line.empty() ? 0 : static_cast<uint8_t>(line[0]))) % 5];
    if (held != nullptr && fate != vz::LineFate::DropWithHeld) expected += *held + "\r\n";
    held = fate == vz::LineFate::Hold ? &model[looked] : nullptr;
    if (fate == vz::LineFate::Keep) expected += model[looked] + "\r\n";
    ++looked;
    return fate;
  };
  vz::FilterLines(list, copy, keep);
  Check(looked == model.size());
  if (held != nullptr) expected += *held + "\r\n";
  if (const size_t end = bytes.find(CtrlZ); end != std::string_view::npos) expected += bytes.substr(end);
  vz::CommitReplacement(copy);
  vz::CloseFile(list);
  Check(ReadBytes("list.txt") == expected);
}

void ConfigurationSurvivesItsOwnRoundTrip(std::string_view bytes) {
  WriteBytes("GORVO.CFG", bytes);
  vz::ResetInstallerState();
  try {
    vz::ReadIgmConfig();
  } catch (const vz::ProgramHalt&) {
    Check(vz::Runtime.ExitCode == 106);  // only the number can be wrong
    vz::ResetRuntime();
    return;
  }
  const vz::IgmConfiguration read = vz::IgmConfig;
  const std::vector<std::string> model = ModelLines(bytes);
  for (size_t i = 0; i < 3; ++i) {
    const std::string expected = i < model.size() ? std::string(vz::ShortText(model[i])) : std::string();
    const std::string& got = i == 0 ? read.LordDirectory : i == 1 ? read.MinimumFights : read.Line3Text;
    Check(got == expected);
  }
  vz::WriteIgmConfig("GORVO.CFG");
  vz::ResetInstallerState();
  vz::ReadIgmConfig();
  Check(vz::IgmConfig.LordDirectory == read.LordDirectory && vz::IgmConfig.MinimumFights == read.MinimumFights &&
        vz::IgmConfig.Line3Text == read.Line3Text && vz::IgmConfig.Line4Value == read.Line4Value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The files live in a directory of their own; the fuzzer's own relative paths stay valid, as
  // the current directory is given back after each input.
  static const std::string directory = [] {
    // In memory where the system has it: creating and renaming files is much cheaper there.
    std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vz-text-file-fuzz-XXXXXX";
    return std::string(mkdtemp(path.data()) != nullptr ? path.c_str() : "");
  }();
  static const bool removedAtExit = std::atexit([] {
    for (const char* name : {"list.txt", "list.hol", "GORVO.CFG", "GORVO.CFG.tmp"})
      unlink((directory + "/" + name).c_str());
    rmdir(directory.c_str());
  }) == 0;
  Check(removedAtExit);
  static const std::string original = [] {
    char path[4096];
    return std::string(getcwd(path, sizeof path) != nullptr ? path : "");
  }();
  static UnflushedFileSystem fileSystem;
  vz::SetFileSystem(&fileSystem);
  Check(!directory.empty() && !original.empty() && chdir(directory.c_str()) == 0);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> model = ModelLines(bytes);
  vz::ResetRuntime();
  try {
    ReadsTheModelsLines(bytes, model);
    CopiesTheModelsLinesWhole(bytes, model);
    FiltersTheModelsLines(bytes, model);
    ConfigurationSurvivesItsOwnRoundTrip(bytes);
  } catch (const vz::ProgramHalt&) {
    __builtin_trap();  // nothing here may fail but a bad number, caught above
  }
  Check(chdir(original.c_str()) == 0);
  return 0;
}
