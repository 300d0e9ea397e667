#include "app/igm_config.h"

#include <string>

#include "app/directories.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"

namespace vz {

IgmConfiguration IgmConfig;
std::string ProgramDir;

void ReadIgmConfig() {
  TextFile file;
  BindFile(file, "GORVO.CFG");
  TryOpenForReading(file);
  // The error screen says only "File not found"; the note, once the screen is given back, says
  // which file, where, and what to do.
  if (Runtime.PendingError == run_error::FileNotFound)
    AddUserNote("GORVO.CFG is not in " + CurrentDirectory() +
                ": start me from the IGM's directory, the one that holds GORVO.CFG");
  CheckIo();
  ReadLine(file, IgmConfig.LordDirectory);
  ReadLine(file, IgmConfig.MinimumFights);
  ReadLine(file, IgmConfig.Line3Text);
  ReadInteger(file, IgmConfig.Line4Value);
  CloseFile(file);  // no file stays open from one menu pass to the next
}

void LoadLordDirectory() {
  if (!FileExists(ProgramDir + "GORVO.CFG")) return;  // ProgramDir is this system's own name
  TextFile file;
  BindFile(file, ProgramDir + "GORVO.CFG");
  OpenForReading(file);
  ReadLine(file, IgmConfig.LordDirectory);
  CloseFile(file);
}

FileChange IgmConfigChange(std::string_view fileName) {
  FileChange change;
  change.Kind = ChangeKind::WriteWhole;
  change.Name = fileName;
  change.Lines = {std::string(IgmConfig.LordDirectory), std::string(IgmConfig.MinimumFights),
                  std::string(IgmConfig.Line3Text), std::to_string(IgmConfig.Line4Value)};
  return change;
}

void WriteIgmConfig(std::string_view fileName) { ApplyChange(IgmConfigChange(fileName)); }

void ResetInstallerState() {
  IgmConfig = IgmConfiguration{};
  ProgramDir.clear();
  Drives = DriveMap{};
}

}  // namespace vz
