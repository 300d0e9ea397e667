#include "app/uninstall.h"

#include <charconv>
#include <string>

#include "app/igm_config.h"
#include "app/install.h"
#include "app/main_menu.h"
#include "app/messages.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/edit_field.h"
#include "console/pipe_codes.h"
#include "sys/clock.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/text_file.h"
#include "sys/video.h"

namespace vz {

bool EntryFound = false;

namespace {

// How Uninstall recognises the IGM's entry: by its program name, upper-cased.
constexpr std::string_view IgmProgramMark = "GORVO.EXE";

// UpperText(text) contains `upperMark`, without building the upper-cased copy.
bool ContainsUpperCased(std::string_view text, std::string_view upperMark) {
  if (text.size() < upperMark.size()) return false;
  for (size_t at = 0; at + upperMark.size() <= text.size(); ++at) {
    size_t matched = 0;
    while (matched < upperMark.size()) {
      char c = text[at + matched];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != upperMark[matched]) break;
      ++matched;
    }
    if (matched == upperMark.size()) return true;
  }
  return false;
}

// WriteCodedLine("  `2(`0" + count + "`2) " + line), cut to 255 characters, without building
// that text and reading its colour codes again for every line of a long list.
void ShowNumberedLine(int16_t count, std::string_view line) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, count);
  const auto length = static_cast<size_t>(end.ptr - digits);
  WriteText("  ");
  SetForeground(2);
  WriteText("(");
  SetForeground(10);
  WriteText(std::string_view(digits, length));
  SetForeground(2);
  WriteText(") ");
  const size_t codedLength = std::string_view("  `2(`0`2) ").size() + length;
  WriteCodedLine(line.substr(0, ShortTextCapacity - codedLength));
}

}  // namespace

bool AskListDirectory() {
  WriteCodedLine("");
  WriteCodedLine("  `8Could you like tell me the directory 3RDPARTY.DAT is in?");
  WriteCoded("  Directory :");
  WritePiped("|B4|15");
  CursorOn();
  EditField(IgmConfig.LordDirectory, ' ', 45, 45);
  CursorOff();
  WritePiped("|B0");
  WriteCodedLine("");
  WriteCoded("  `9That path is.");
  for (int i = 0; i < 3; ++i) ProgressDot();
  if (!FileExists(IgmConfig.LordDirectory + "3rdparty.dat")) {
    WriteCodedLine("`bBAD`2!");
    WriteCodedLine("");
    WriteCodedLine("  `%DoH! 3RDPARTY.DAT isn't in there.  Try again.");
    MorePrompt();
    return false;
  }
  WriteCodedLine("`%VERIFIED`2!");
  WriteCodedLine("");
  return true;
}

void RemoveOtherPlacesEntry() {
  TextFile list;
  BindFile(list, IgmConfig.LordDirectory + "3RDPARTY.DAT");
  OpenForReading(list);
  TextFile copy;
  CreateReplacement(copy, IgmConfig.LordDirectory + "3rdparty.dat", IgmConfig.LordDirectory + "3RDPARTY.HOL");
  bool skipNextLine = false;
  int16_t entryCount = 0;
  EntryFound = false;
  // Every line is shown and numbered by its first 255 characters, which are also what is
  // matched; the copy carries each line over whole.
  std::string wholeLine;
  do {
    ReadWholeLine(list, wholeLine);
    const std::string_view lineBuffer = std::string_view(wholeLine).substr(0, ShortTextCapacity);
    ++entryCount;
    ShowNumberedLine(entryCount, lineBuffer);
    if (ContainsUpperCased(lineBuffer, IgmProgramMark)) {
      WriteCodedLine("  `4** `%RADD!  I found it... `4**");
      EntryFound = true;
      skipNextLine = true;
    } else {
      if (!skipNextLine) {
        WriteText(copy, wholeLine);
        WriteLineEnd(copy);
      }
      skipNextLine = false;
    }
  } while (!AtEndOfFile(list));
  CloseFile(list);
  // The copy replaces the list in one step: the list is never erased first.
  CommitReplacement(copy);
}

void DeleteWithNotice(std::string_view fileName) {
  WriteCoded(Cut("  `9Deleting `%\"" + std::string(fileName) + "\"...."));
  WaitHundredths(10);
  EraseIfExists(fileName);
  WriteCodedLine("`9Spanked!");
}

void AutoDelete() {
  WriteCodedLines({"`c  `8Would you also like to use the `4Auto Deletion`8 option?  It will",
              "  carefully delete all files associated with Gorvo Wixtel. Got this from",
              "  Tobrans program", "", "  `8(If you have your Gorvo Wixtel files in your LORD dir, only say",
              "   yes if you don't mind losing your 3rdparty.txt file)", ""});
  CursorOn();
  WriteCoded(" `5Press \"`#*`5\" to delete.  Any other key to abort this option: ");
  MenuChoice = static_cast<uint8_t>(GetKey());
  WriteCodedLine(std::string(1, static_cast<char>(MenuChoice)));
  WriteCodedLine("");
  if (MenuChoice != '*') return;
  for (std::string_view name : {"gorvo.exe", "gorvo.doc", "file_id.diz", "3rdparty.txt", "gorvo.cfg"})
    DeleteWithNotice(name);
  DeleteWithNotice(IgmConfig.LordDirectory + "gorvo.dat");
  WriteCodedLine("");
  WriteCodedLine("  `%Thanks for nuthing. `2(`0jerk`2) =p");
  WriteCodedLine("");
  CursorOn();
  Halt(0);  // the last messages stay on the screen: no shut-down
}

void UninstallIgm() {
  MoveCursor(1, 10);
  LoadLordDirectory();
  WriteCodedLine("");
  WriteCoded("  `9Attempting to locate your 3RDPARTY.DAT file.");
  ProgressDot();
  ProgressDot();
  WriteCodedLine("");
  if (!FileExists(IgmConfig.LordDirectory + "3rdparty.dat") && !AskListDirectory()) return;
  WriteCodedLine("");
  WriteCoded("  `%Molesting your 3RDPARTY.DAT file.");
  ProgressDot();
  ProgressDot();
  WriteCodedLine("");
  WriteCodedLine("");
  RemoveOtherPlacesEntry();
  if (!EntryFound) {
    WriteCodedLines({"", "  `4Crap!  We have an ERROR!", "", "  `%Gorvo Wixtel `2has not been installed yet! Dammm Did",
                "  you even install the game? DoH!", ""});
    MorePrompt();
    return;
  }
  WriteCodedLines({"", " `4Gorvo Wixtel is successfully un-installed.  ", "",
              "  `8Why do you treat me so bad?  You are no fun at all", ""});
  MorePrompt();
  AutoDelete();
}

}  // namespace vz
