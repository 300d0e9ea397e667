/*
 * Takes the module's entry out of LORD's 3RDPARTY.DAT for the menu's uninstall action and, on
 * request, erases the module's own files. UninstallIgm looks for the list in GORVO.CFG's LORD
 * directory and asks for another directory with AskListDirectory when it is not there.
 * RemoveOtherPlacesEntry then copies the list through 3RDPARTY.HOL under EntryRemovalRule, showing
 * each line. Only after an entry was removed does AutoDelete offer Auto Deletion, which erases the
 * files AutoDeletionFiles names and halts. EntryRemovalChange and AutoDeletionFiles also serve the
 * scripted uninstall.
 */
#include "app/uninstall.h"

#include <cstdint>
#include <string>

#include "app/dialogue.h"
#include "app/directories.h"
#include "app/igm_config.h"
#include "app/listed_entries.h"
#include "app/other_places_entry.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/screen_save.h"
#include "console/scrolling_listing.h"
#include "sys/clock.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"

namespace vz {

bool AskListDirectory() {
  const bool entered =
      AskDirectory("  `8Could you like tell me the directory 3RDPARTY.DAT is in?", IgmConfig.LordDirectory);
  if (!entered) return false;  // Esc on the empty field: back to the menu
  WriteCodedLine("");
  ShowPathCheck();
  const DirectoryForms forms = LordDirectoryForms(IgmConfig.LordDirectory);
  // A refused directory or one without 3RDPARTY.DAT ends the prompt with false after a key press,
  // and UninstallIgm goes back to the menu.
  if (!forms.Refusal.empty() || !LordFileExists("3rdparty.dat")) {
    ShowBadPath(forms.Refusal, "  `%DoH! 3RDPARTY.DAT isn't in there.  Try again.");
    MorePrompt();
    return false;
  }
  // The directory is kept in the form LordDirectoryForms checked, not as typed.
  IgmConfig.LordDirectory = forms.Text;
  WriteCodedLine("`%VERIFIED`2!");
  WriteCodedLine("");
  return true;
}

LineRule EntryRemovalRule() {
  // A command line waits for its name line, which may show the entry to be the module's.
  return [recogniser = OwnEntryRecogniser(), previous = ListLine::Name](std::string_view line) mutable {
    const ListLine kind = recogniser.Next(line);
    const bool found = kind == ListLine::IgmCommand || (kind == ListLine::IgmName && previous == ListLine::Command);
    previous = kind;
    switch (kind) {
      case ListLine::Command: return LineVerdict{LineFate::Hold, found};
      case ListLine::IgmCommand: return LineVerdict{LineFate::Drop, found};
      case ListLine::IgmName: return LineVerdict{LineFate::DropWithHeld, found};
      // Every other line is kept and is not Found.
      default: return LineVerdict{LineFate::Keep, found};
    }
  };
}

FileChange EntryRemovalChange() {
  FileChange change;
  change.Kind = ChangeKind::Filter;
  change.Name = LordFile("3RDPARTY.DAT");
  change.TemporaryName = LordFile("3RDPARTY.HOL");
  change.Rule = EntryRemovalRule();
  return change;
}

bool RemoveOtherPlacesEntry() {
  const FileChange change = EntryRemovalChange();
  ChangeInProgress files;
  BeginChange(files, change);
  int64_t entryCount = 0;
  bool found = false;
  // Every line is shown and numbered by its first 255 characters, which are also what is
  // matched; the copy carries the others over whole. A command line waits for its name line,
  // which may show the entry to be the module's.
  {
    // The braces end the listing before EndChange runs.
    ScrollingListing listing("  `2(`0", "`2) ");
    WriteChange(files, change, [&](std::string_view line, const LineVerdict& verdict) {
      listing.WriteLine(++entryCount, line);
      // Each module entry in the list shows the note once; found stays true once set.
      if (verdict.Found) {
        listing.WriteLine("  `4** `%RADD!  I found it... `4**");
        found = true;
      }
    });
  }
  EndChange(files, change);
  return found;
}

std::vector<DeletedFile> AutoDeletionFiles() {
  std::vector<DeletedFile> files;
  for (const char* name : {"gorvo.exe", "gorvo.doc", "file_id.diz", "3rdparty.txt", "gorvo.cfg"})
    files.push_back({name, name});
  // gorvo.dat is shown with LORD's directory in front but reached through LordFile.
  files.push_back({IgmConfig.LordDirectory + "gorvo.dat", LordFile("gorvo.dat")});
  return files;
}

void DeleteWithNotice(std::string_view fileName, std::string_view systemName) {
  WriteCoded(ShortText("  `9Deleting `%\"", fileName, "\"...."));
  // A tenth of a second between notices.
  WaitHundredths(10);
  FileChange erase;
  erase.Kind = ChangeKind::Erase;
  // The default, empty systemName, erases by the shown name.
  erase.Name = systemName.empty() ? fileName : systemName;
  ApplyChange(erase);
  WriteCodedLine("`9Spanked!");
}

void AutoDelete() {
  WriteCodedLines({"`c  `8Would you also like to use the `4Auto Deletion`8 option?  It will",
              "  carefully delete all files associated with Gorvo Wixtel. Got this from",
              "  Tobrans program", "", "  `8(If you have your Gorvo Wixtel files in your LORD dir, only say",
              "   yes if you don't mind losing your 3rdparty.txt file)", ""});
  CursorOn();
  WriteCoded(" `5Press \"`#*`5\" to delete.  Any other key to abort this option: ");
  const char answer = static_cast<char>(GetKey());
  WriteCodedLine(std::string(1, answer));
  WriteCodedLine("");
  // Any key but '*' returns to UninstallIgm, which then returns true.
  if (answer != '*') return;
  for (const DeletedFile& file : AutoDeletionFiles()) DeleteWithNotice(file.Shown, file.Name);
  WriteCodedLine("");
  WriteCodedLine("  `%Thanks for nuthing. `2(`0jerk`2) =p");
  WriteCodedLine("");
  CursorOn();
  Halt(0);  // the last messages stay on the screen: no shut-down
}

bool UninstallIgm() {
  MoveCursor(1, 10);
  LoadLordDirectory();
  WriteCodedLine("");
  WriteCoded("  `9Attempting to locate your 3RDPARTY.DAT file.");
  ProgressDot();
  ProgressDot();
  WriteCodedLine("");
  // The prompt comes only when the list is not in GORVO.CFG's LORD directory; backing out of it
  // returns false.
  if (!LordFileExists("3rdparty.dat") && !AskListDirectory()) return false;
  WriteCodedLine("");
  WriteCoded("  `%Molesting your 3RDPARTY.DAT file.");
  ProgressDot();
  ProgressDot();
  WriteCodedLine("");
  WriteCodedLine("");
  // False when the list held no entry of the module; Auto Deletion is then not offered.
  if (!RemoveOtherPlacesEntry()) {
    WriteCodedLines({"", "  `4Crap!  We have an ERROR!", "", "  `%Gorvo Wixtel `2has not been installed yet! Dammm Did",
                "  you even install the game? DoH!", ""});
    MorePrompt();
    return false;
  }
  WriteCodedLines({"", " `4Gorvo Wixtel is successfully un-installed.  ", "",
              "  `8Why do you treat me so bad?  You are no fun at all", ""});
  MorePrompt();
  AutoDelete();
  return true;
}

}  // namespace vz
