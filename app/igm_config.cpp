#include "app/igm_config.h"

#include "app/directories.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"

namespace vz {

IgmConfiguration IgmConfig;
ShortText ProgramDir;
uint8_t MenuChoice = 0;
int16_t SelectedItem = 1;

void ReadIgmConfig() {
  TextFile file;
  BindFile(file, "GORVO.CFG");
  TryOpenForReading(file);
  // The error screen says only "File not found"; the note, once the screen is given back, says
  // which file, where, and what to do.
  if (Runtime.PendingError == 2)
    AddUserNote("GORVO.CFG is not in " + CurrentDirectory() +
                ": start me from the IGM's directory, the one that holds GORVO.CFG");
  CheckIo();
  ReadLine(file, IgmConfig.LordDirectory);
  ReadLine(file, IgmConfig.MinimumFights);
  ReadLine(file, IgmConfig.Line3Text);
  ReadInteger(file, IgmConfig.Line4Value);
  CloseFile(file);  // no file stays open from one menu pass to the next
}

void WriteIgmConfig(std::string_view fileName) {
  TextFile file;
  CreateReplacement(file, fileName, "");
  WriteText(file, IgmConfig.LordDirectory);
  WriteLineEnd(file);
  WriteText(file, IgmConfig.MinimumFights);
  WriteLineEnd(file);
  WriteText(file, IgmConfig.Line3Text);
  WriteLineEnd(file);
  WriteInteger(file, IgmConfig.Line4Value);
  WriteLineEnd(file);
  CommitReplacement(file);
}

void ResetInstallerState() {
  IgmConfig = IgmConfiguration{};
  ProgramDir.clear();
  MenuChoice = 0;
  SelectedItem = 1;
  Drives = DriveMap{};
}

}  // namespace vz
