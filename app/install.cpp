#include "app/install.h"

#include <string>

#include "app/announce.h"
#include "app/igm_config.h"
#include "app/main_menu.h"
#include "app/messages.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/edit_field.h"
#include "console/pipe_codes.h"
#include "sys/clock.h"
#include "sys/platform.h"
#include "sys/probes.h"
#include "sys/text_file.h"
#include "sys/video.h"

namespace vz {

bool AlreadyInstalled = false;

namespace {

ShortText NewEntryCommand;
ShortText NewEntryName;
ShortText ProgramDosDirectory;  // ProgramDir as LORD, a DOS program, names it

// How Install recognises the IGM's entry: by its name line, upper-cased.
constexpr std::string_view IgmNameMark = "`@G`4ORVO `@W`4IXTEL";

}  // namespace

void ProgressDot() {
  WaitHundredths(10);
  WriteCoded(".");
}

void LoadLordDirectory() {
  if (!FileExists(ProgramDir + "GORVO.CFG")) return;
  TextFile file;
  BindFile(file, ProgramDir + "GORVO.CFG");
  OpenForReading(file);
  ReadLine(file, IgmConfig.LordDirectory);
  CloseFile(file);
}

void AskLordDirectory() {
  for (;;) {
    WriteCodedLine("");
    WriteCodedLine("  `8Please tell me where your LORD.EXE is.");
    WriteCoded("  Directory :");
    WriteCoded("`#");
    CursorOn();
    WritePiped("|B4|15");
    EditField(IgmConfig.LordDirectory, ' ', 45, 45);
    WritePiped("|B0");
    CursorOff();
    WriteCodedLine("");
    WriteCodedLine("");
    WriteCoded("  `9That path is.");
    for (int i = 0; i < 3; ++i) ProgressDot();
    // The directory is used as typed: without its trailing "/" the name tested is wrong.
    if (FileExists(IgmConfig.LordDirectory + "LORD.EXE")) return;
    WriteCodedLine("`bBAD`2!");
    WriteCodedLine("");
    WriteCodedLine("  `%DoH! LORD.EXE isn't in there.  Try again!");
  }
}

void FindOtherPlacesEntry() {
  TextFile file;
  BindFile(file, IgmConfig.LordDirectory + "3RDPARTY.DAT");
  OpenForReading(file);
  int16_t entryCount = 0;
  AlreadyInstalled = false;
  ShortText lineBuffer;
  do {
    ReadLine(file, lineBuffer);
    if (lineBuffer.empty() || lineBuffer[0] != ';') {
      ReadLine(file, lineBuffer);  // the entry's name
      ++entryCount;
      WriteCodedLine(Cut("  `2(`0" + IntToText(entryCount) + "`2) " + lineBuffer));
      if (UpperText(lineBuffer).find(IgmNameMark) != std::string::npos) {
        AlreadyInstalled = true;
        break;
      }
    }
  } while (!AtEndOfFile(file));
  CloseFile(file);
}

void AddOtherPlacesEntry() {
  WriteCodedLine("");
  TextFile file;
  BindFile(file, IgmConfig.LordDirectory + "3rdparty.dat");
  OpenForAppending(file);
  WriteCodedLine(Cut("  `0Adding Line 1: `%" + NewEntryCommand));
  WriteText(file, NewEntryCommand);
  WriteLineEnd(file);
  WaitHundredths(20);
  WriteCodedLine("  `0Adding Line 2: `%" + NewEntryName);
  WriteText(file, NewEntryName);
  WriteLineEnd(file);
  CloseFile(file);
  WaitHundredths(20);
}

bool InstallIgm() {
  MoveCursor(1, 10);
  LoadLordDirectory();
  AskLordDirectory();
  // GORVO.CFG and the list are read by DOS programs: they get the directories as DOS sees them.
  std::string lordDos;
  std::string programDos;
  const ShortText* unreachable = !DosFormOfDirectory(IgmConfig.LordDirectory, lordDos) ? &IgmConfig.LordDirectory
                                 : !DosFormOfDirectory(ProgramDir, programDos)       ? &ProgramDir
                                                                                      : nullptr;
  if (unreachable != nullptr) {
    WriteCodedLine("`bBAD`2!");
    WriteCodedLines({"", Cut("  `%DoH! `2" + *unreachable), "  `2has no short 8.3 name, so LORD could never reach it.  Turn 8.3",
                     "  `2names on for that drive, or use a directory with a short name.", ""});
    MorePrompt();
    return false;
  }
  IgmConfig.LordDirectory = Cut(lordDos);
  ProgramDosDirectory = programDos;
  WriteIgmConfig(ProgramDir + "GORVO.CFG");
  WriteCodedLine("`%VERIFIED`2!");
  WriteCodedLine("");
  WriteCoded("  `%Molesting the 3RDPARTY.DAT file.");
  ProgressDot();
  ProgressDot();
  WriteCodedLine("");
  WriteCodedLine("");

  if (!FileExists(IgmConfig.LordDirectory + "3rdparty.dat")) {
    WriteCodedLines({"  `4ERROR MAN!", "",
                "  `0No `%3RDPARTY.DAT `0file found in that dir.  Remember, LORD will",
                "  automatically create it, after your 1st user plays.  `2(actually, ",
                "  `%LORDBOOT.EXE `2does, and that is run in the START.BAT each time",
                "  LORD is played.", ""});
    MorePrompt();
    return false;
  }

  FindOtherPlacesEntry();
  WriteCodedLine("");
  if (AlreadyInstalled) {
    WriteCodedLines({"  `%WOAH BABY!`4", "", " Gorvo Wixtel seems to already be installed.  Please uninstall",
                " before using this option. `8DoH!", ""});
    MorePrompt();
    return false;
  }

  WriteCodedLine("  `%Everything looks good!");
  WaitHundredths(40);
  NewEntryCommand = Cut(ProgramDosDirectory + "GORVO.EXE *");
  NewEntryName = "`@G`4orvo `@W`4ixtel";
  WriteCodedLine(Cut("  `8Opening " + IgmConfig.LordDirectory + "3RDPARTY.DAT..."));

  if (!FileExists(IgmConfig.LordDirectory + "3rdparty.dat")) {  // gone since the first look
    WriteCodedLines({"", "  `%Doh!!", "", "  `2The 3RDPARTY.DAT file could not be found.  Please verify that it",
                "  is truly there.  It should come with your lord archive.", ""});
    MorePrompt();
    return false;
  }
  AddOtherPlacesEntry();

  WriteCodedLine("");
  WriteCodedLine("  `5Would you like Gorvo Wixtel announced in the Daily Happenings?");
  WriteCoded("  `8Choice `1[`9Y`1] `4: `%");
  MenuChoice = static_cast<uint8_t>(GetKey());
  if (MenuChoice == 13) MenuChoice = 'Y';
  const char answer = UpperText(std::string(1, static_cast<char>(MenuChoice)))[0];
  WriteCodedLine(std::string(1, answer));
  if (answer == 'Y') AnnounceIgm();

  WriteCodedLine("");
  WriteCodedLine("`r0`c  `9Successfully installed `4Gorvo Wixtel.`2");
  WriteCodedLine("");
  MorePrompt();
  return true;
}

}  // namespace vz
