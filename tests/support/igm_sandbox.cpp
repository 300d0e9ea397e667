/*
 * Builds a throwaway tree for end-to-end runs. An igm directory holds a copy of the program and
 * its files, and a lord directory holds a few game files. The sandbox then hands out launch
 * settings and reads and writes files relative to the root. The destructor removes the whole tree,
 * ignoring errors.
 */
#include "tests/support/igm_sandbox.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vz::e2e {

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

IgmSandbox::IgmSandbox(const std::string& program, bool withConfig) {
  std::string pattern = (fs::temp_directory_path() / "vz-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = fs::canonical(pattern);  // the program shows its directory as a real path
  fs::create_directory(root_ / "igm");
  fs::create_directory(root_ / "lord");
  program_ = (root_ / "igm" / fs::path(program).filename()).string();
  fs::copy_file(program, program_);

  // GORVO.CFG is written only when withConfig is set and is skipped in the loop, so without it
  // there is no configuration file, while every other name in IgmFiles still gets a one-line
  // placeholder.
  if (withConfig) Write(root_ / "igm/GORVO.CFG", Config());
  for (const char* name : IgmFiles) {
    if (std::string(name) != "GORVO.CFG") Write(root_ / "igm" / name, "The IGM's " + std::string(name) + ".\r\n");
  }
  Write(root_ / "lord/LORD.EXE", "MZ");
  Write(root_ / "lord/3RDPARTY.DAT", OtherPlaces);
  Write(root_ / "lord/LOGNOW.TXT",
        "  `2Daily Happenings for the realm\r\n"
        "  `0Mira `2was seen buying a very large sword.\r\n"
        "  `0Tolvar `2lost a fight to a slime.  Again.\r\n");
  std::string bar;
  // With BarLines 3, bar.txt holds "  `%Patron 1" to "  `%Patron 3", each line ending in CR LF.
  for (int i = 1; i <= BarLines; ++i) bar += "  `%Patron " + std::to_string(i) + "\r\n";
  Write(root_ / "lord/bar.txt", bar);
}

IgmSandbox::~IgmSandbox() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

Launch IgmSandbox::InIgmDirectory(std::string shownBefore) const {
  Launch launch;
  launch.Program = program_;
  launch.WorkingDirectory = (root_ / "igm").string();
  launch.ShownBefore = std::move(shownBefore);
  return launch;
}

void IgmSandbox::LinkProgramIntoIgm() {
  fs::create_directory(root_ / "bin");
  const fs::path binary = root_ / "bin" / fs::path(program_).filename();
  // The binary moves to bin and its igm name becomes a symlink to it, so the program started from
  // igm resolves to another directory.
  fs::rename(program_, binary);
  fs::create_symlink(binary, program_);
}

void IgmSandbox::WriteFile(const std::string& relative, const std::string& bytes) const {
  // Missing parent directories are made first, so a nested path like "lord/data/x.txt" can be
  // written into a fresh sandbox.
  fs::create_directories((root_ / relative).parent_path());
  Write(root_ / relative, bytes);
}

std::string IgmSandbox::Read(const std::string& relative) const {
  // A missing file yields an empty string, not an error.
  std::ifstream in(root_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vz::e2e
