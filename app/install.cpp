#include "app/install.h"

#include <cstdint>
#include <string>

#include "app/announce.h"
#include "app/dialogue.h"
#include "app/directories.h"
#include "app/igm_config.h"
#include "app/listed_entries.h"
#include "app/other_places_entry.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/scrolling_listing.h"
#include "sys/clock.h"
#include "sys/file_lock.h"
#include "sys/host_names.h"
#include "sys/probes.h"
#include "sys/text_file.h"

namespace vz {

// Every file Install changes from here on is checked before the first change, so that a file
// it cannot change stops it with nothing changed rather than half installed.
void CheckInstallCanChange(bool announcing) {
  CheckChangeable(LordFile("3rdparty.dat"), "");
  if (!announcing) return;
  if (LordFileExists("LOGNOW.TXT")) CheckChangeable(LordFile("LOGNOW.TXT"), "");
  if (LordFileExists("bar.txt")) CheckChangeable(LordFile("bar.txt"), LordFile("GORVO.BAK"));
}

FileChange NewEntryChange(std::string_view programDirectoryText) {
  FileChange change;
  change.Kind = ChangeKind::Append;
  change.Name = LordFile("3rdparty.dat");
  const ShortText command = IgmEntryCommand(programDirectoryText);  // a line of the list
  change.Lines = {std::string(command), std::string(IgmEntryName)};
  return change;
}

// Without a drive map the paths written are this system's, right for a LORD that runs here. A
// LORD.EXE that is a DOS program ("MZ") can only run here through an emulator, which needs DOS
// paths: the sysop is told how to give the map.
void NoteDosProgramWithoutADriveMap() {
  if (!Drives.Empty() || SystemHostPaths != HostPaths::Posix || !FileStartsWith(LordFile("LORD.EXE"), "MZ")) return;
  AddUserNote("LORD.EXE in " + HostName(IgmConfig.LordDirectory) +
              " is a DOS program, but GORVO.CFG and 3RDPARTY.DAT now hold this system's paths: if LORD runs "
              "under dosemu2 or DOSBox, uninstall and install again with the emulator's drives, as in "
              "--drive D:=/srv/bbs (see --help)");
}

bool AskLordDirectory() {
  for (;;) {
    const bool entered = AskDirectory("  `8Please tell me where your LORD.EXE is.", IgmConfig.LordDirectory);
    if (!entered) return false;  // Esc on the empty field: back to the menu
    WriteCodedLine("");
    WriteCodedLine("");
    ShowPathCheck();
    // The field keeps the text as typed; the directory is stored with its trailing separator,
    // absolute, in DOS form under a map.
    const DirectoryForms forms = LordDirectoryForms(IgmConfig.LordDirectory);
    if (forms.Refusal.empty() && LordFileExists("LORD.EXE")) {
      IgmConfig.LordDirectory = forms.Text;
      return true;
    }
    ShowBadPath(forms.Refusal, "  `%DoH! LORD.EXE isn't in there.  Try again!");
  }
}

bool FindOtherPlacesEntry() {
  TextFile file;
  BindFile(file, LordFile("3RDPARTY.DAT"));
  OpenForReading(file);
  IgmEntryRecogniser recogniser = OwnEntryRecogniser();
  int64_t entryCount = 0;
  bool installed = false;
  ShortText lineBuffer;
  {
    ScrollingListing listing("  `2(`0", "`2) ");
    do {
      ReadLine(file, lineBuffer);
      if (recogniser.Next(lineBuffer) == ListLine::Comment) continue;
      ReadLine(file, lineBuffer);  // the entry's name
      const ListLine name = recogniser.Next(lineBuffer);
      listing.WriteLine(++entryCount, lineBuffer);
      if (name == ListLine::IgmName) {
        installed = true;
        break;
      }
    } while (!AtEndOfFile(file));
  }
  CloseFile(file);
  return installed;
}

void AddOtherPlacesEntry(std::string_view entryDirectory) {
  WriteCodedLine("");
  const FileChange change = NewEntryChange(entryDirectory);
  ChangeInProgress files;
  BeginChange(files, change);
  WriteCodedLine(ShortText("  `0Adding Line 1: `%", change.Lines[0]));
  WaitHundredths(20);
  WriteCodedLine("  `0Adding Line 2: `%" + change.Lines[1]);
  WriteChange(files, change);
  EndChange(files, change);
  WaitHundredths(20);
}

bool InstallIgm() {
  MoveCursor(1, 10);
  // LORD's list gets the program's directory: the IGM's own (where GORVO.CFG was read), and under
  // a drive map with a DOS form.
  const DirectoryForms programDirectory = ProgramDirectoryForms();
  std::string refusal = StartedElsewhereRefusal();
  if (refusal.empty()) refusal = programDirectory.Refusal;
  if (!refusal.empty()) {
    WriteCodedLine("");
    WriteRefusal(refusal);
    WriteCodedLine("");
    MorePrompt();
    return false;
  }
  LoadLordDirectory();
  if (!AskLordDirectory()) return false;
  WriteIgmConfig(ProgramDir + "GORVO.CFG");
  WriteCodedLine("`%VERIFIED`2!");
  WriteCodedLine("");
  WriteCoded("  `%Molesting the 3RDPARTY.DAT file.");
  ProgressDot();
  ProgressDot();
  WriteCodedLine("");
  WriteCodedLine("");

  if (!LordFileExists("3rdparty.dat")) {
    WriteCodedLines({"  `4ERROR MAN!", "",
                "  `0No `%3RDPARTY.DAT `0file found in that dir.  Remember, LORD will",
                "  automatically create it, after your 1st user plays.  `2(actually, ",
                "  `%LORDBOOT.EXE `2does, and that is run in the START.BAT each time",
                "  LORD is played.", ""});
    MorePrompt();
    return false;
  }

  // Held from the scan to the append: a second Install at the same time waits, then finds the
  // entry this one added. Never held while waiting for a key: every other run would wait as long.
  DirectoryLock listLock = LockDirectoryOf(LordFile("3RDPARTY.DAT"));
  const bool installed = FindOtherPlacesEntry();
  WriteCodedLine("");
  if (installed) {
    listLock.Release();
    WriteCodedLines({"  `%WOAH BABY!`4", "", " Gorvo Wixtel seems to already be installed.  Please uninstall",
                " before using this option. `8DoH!", ""});
    MorePrompt();
    return false;
  }

  WriteCodedLine("  `%Everything looks good!");
  WaitHundredths(40);
  WriteCodedLine(ShortText("  `8Opening ", IgmConfig.LordDirectory, "3RDPARTY.DAT..."));

  if (!LordFileExists("3rdparty.dat")) {  // gone since the first look
    listLock.Release();
    WriteCodedLines({"", "  `%Doh!!", "", "  `2The 3RDPARTY.DAT file could not be found.  Please verify that it",
                "  is truly there.  It should come with your lord archive.", ""});
    MorePrompt();
    return false;
  }
  CheckInstallCanChange(/*announcing=*/true);  // the question comes after the entry
  AddOtherPlacesEntry(programDirectory.Text);
  listLock.Release();
  NoteDosProgramWithoutADriveMap();

  WriteCodedLine("");
  WriteCodedLine("  `5Would you like Gorvo Wixtel announced in the Daily Happenings?");
  WriteCoded("  `8Choice `1[`9Y`1] `4: `%");
  uint8_t key = static_cast<uint8_t>(GetKey());
  if (key == KeyEnter) key = 'Y';
  const char answer = UpperText(std::string(1, static_cast<char>(key)))[0];
  WriteCodedLine(std::string(1, answer));
  if (answer == 'Y') AnnounceIgm();

  WriteCodedLine("");
  WriteCodedLine("`r0`c  `9Successfully installed `4Gorvo Wixtel.`2");
  WriteCodedLine("");
  MorePrompt();
  return true;
}

}  // namespace vz
