// A made-up installation to run the program in, as a sysop's disk would hold it:
//   igm/   the IGM's directory: a copy of the program, GORVO.CFG and the IGM's own files
//   lord/  LORD's directory: LORD.EXE, 3RDPARTY.DAT with three other modules, LOGNOW.TXT, bar.txt
// The program takes its own directory from where its file is, so it runs as the copy in igm/.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/pty_session.h"

namespace vz::e2e {

class IgmSandbox {
 public:
  // `program` is copied into igm/; without a config, igm/ holds no GORVO.CFG.
  explicit IgmSandbox(const std::string& program, bool withConfig = true);
  ~IgmSandbox();  // removes everything
  IgmSandbox(const IgmSandbox&) = delete;
  IgmSandbox& operator=(const IgmSandbox&) = delete;

  // Directories with their trailing "/", as the program shows and stores them.
  std::string IgmDir() const { return (root_ / "igm").string() + "/"; }
  std::string LordDir() const { return (root_ / "lord").string() + "/"; }

  // The sandbox itself, with its trailing "/" (a DOS drive can be mapped onto it).
  std::string RootDir() const { return root_.string() + "/"; }

  // Puts the program into bin/ and a symbolic link to it into igm/, as a sysop who links the
  // binary into the IGM's directory has it.
  void LinkProgramIntoIgm();

  // The program started from igm/, its current directory, on a terminal that shows `shownBefore`.
  Launch InIgmDirectory(std::string shownBefore = "") const;

  void WriteFile(const std::string& relative, const std::string& bytes) const;
  // A file's bytes by its path below the sandbox ("lord/bar.txt"); empty when it is not there.
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const { return std::filesystem::exists(root_ / relative); }

  // What the sandbox is made with.
  static constexpr const char* OtherPlaces =
      "; Other places, as LORD lists them: a command line, then the name shown.\r\n"
      "/bbs/igms/fishing/FISHING.EXE *\r\n`2Gone `0Fishing\r\n"
      "/bbs/igms/tower/TOWER.EXE *\r\n`8The `7Old `%Tower\r\n"
      "/bbs/igms/market/MARKET.EXE *\r\n`6Night `$Market\r\n";
  static constexpr int NewsLines = 3;
  static constexpr int BarLines = 20;
  static constexpr const char* IgmFiles[] = {"GORVO.EXE", "GORVO.DOC", "FILE_ID.DIZ", "3RDPARTY.TXT", "GORVO.CFG"};
  std::string Config() const { return LordDir() + "\r\n5\r\n\r\n0\r\n"; }

 private:
  std::filesystem::path root_;
  std::string program_;
};

}  // namespace vz::e2e
