#include "app/scripted_actions.h"


#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/announce.h"
#include "app/directories.h"
#include "app/igm_config.h"
#include "app/install.h"
#include "app/listed_entries.h"
#include "app/minimum_fights.h"
#include "app/uninstall.h"
#include "base/visible_text.h"
#include "errors/error_report.h"
#include "sys/change_diff.h"
#include "sys/file_change.h"
#include "sys/file_lock.h"
#include "sys/file_names.h"
#include "sys/file_system.h"
#include "sys/host_names.h"
#include "sys/platform.h"
#include "sys/probes.h"
#include "sys/runtime.h"
#include "sys/stop_signals.h"
#include "sys/text_file.h"

namespace vz {

namespace {

ScriptedRequest Request;
std::string FileInHand;  // named by a run-time error's message

void Say(std::string_view line) {
  const std::string text = VisibleText(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// Ends the action with `exitCode` after one line on standard error.
[[noreturn]] void Refuse(std::string_view message, int exitCode) {
  const std::string text = "vazazizi: " + VisibleText(message) + "\n";
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  Halt(exitCode);
}

// A file as this system reaches it, absolute, "." and ".." folded as text (`patch` refuses a
// name with ".."), in the spelling it has on disk: what a diff names.
std::string DiskName(std::string_view name) {
  std::string path = ResolveName(name).Path;
  if (!IsAbsoluteHostPath(DriveMap{}, path)) path = HostName(CurrentDirectory()) + path;
  if (PathSeparator != '/') return path;
  std::vector<std::string> parts;
  for (size_t start = 1; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string folded;
  for (const std::string& part : parts) folded += "/" + part;
  return folded.empty() ? "/" : folded;
}

// A list's line as LORD shows it: backtick colour codes left out ("`r" takes two characters).
std::string Shown(std::string_view text) {
  std::string shown;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '`') at += at + 1 < text.size() && text[at + 1] == 'r' ? 2 : 1;
    else shown += text[at];
  }
  return shown;
}

// The change's diff on standard output.
void ShowChange(const FileChange& change) {
  FileInHand = change.Name;
  WriteChangeDiff(change, DiskName(change.Name), [](std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  });
}

void Apply(const FileChange& change) {
  FileInHand = change.Name;
  ApplyChange(change);
  CheckIo();
}

// GORVO.CFG of the current directory, as every pass of the menu reads it first.
void ReadConfig() {
  FileInHand = "GORVO.CFG";
  ReadIgmConfig();  // a missing one: error 2, with a note saying where it was looked for
}

void SayDriveMap() {
  const std::vector<std::string> lines = DriveMapLines(Drives);
  if (lines.empty()) Say("drive map: none (LORD runs on this system)");
  for (const std::string& line : lines) Say("drive map: " + line);
}

void SayEntries(const std::vector<ListedEntry>& entries) {
  for (const ListedEntry& entry : entries)
    Say("entry at lines " + std::to_string(entry.CommandLine) + "-" + std::to_string(entry.CommandLine + 1) + ": " +
        entry.Command + " / " + Shown(entry.Name));
}

void Status() {
  ReadConfig();
  const DirectoryForms program = ProgramDirectoryForms();
  Say("program directory: " + HostName(ProgramDir) +
      (program.Text != TextOfHostName(ProgramDir) ? " (LORD's list names it " + program.Text + ")" : ""));
  SayDriveMap();
  Say("minimum fights: " + IgmConfig.MinimumFights);
  LoadLordDirectory();
  Say("LORD's directory: " + IgmConfig.LordDirectory);
  if (!LordFileExists("3rdparty.dat")) {
    Say("3RDPARTY.DAT: not found in LORD's directory");
    Say("not installed");
    Halt(NotInstalledExitCode);
  }
  const std::string list = LordFile("3RDPARTY.DAT");
  FileInHand = list;
  Say("3RDPARTY.DAT: " + DiskName(list));
  const std::vector<ListedEntry> entries = FindListedEntries(list);
  SayEntries(entries);
  Say(entries.empty() ? "not installed" : "installed");
  Halt(entries.empty() ? NotInstalledExitCode : 0);
}

// LORD's directory for an install: --lord, or GORVO.CFG's; LORD.EXE must be there.
void SettleLordDirectory() {
  LoadLordDirectory();
  if (Request.Lord) IgmConfig.LordDirectory = *Request.Lord;
  if (IgmConfig.LordDirectory.empty()) Refuse("install: GORVO.CFG names no LORD directory: give --lord DIR", UsageExitCode);
  const DirectoryForms forms = LordDirectoryForms(IgmConfig.LordDirectory);
  if (!forms.Refusal.empty()) Refuse("install: " + forms.Refusal, UsageExitCode);
  IgmConfig.LordDirectory = forms.Text;
  if (!LordFileExists("LORD.EXE"))
    Refuse("install: no LORD.EXE in " + HostName(forms.Host.empty() ? "./" : forms.Host) +
               (Request.Lord ? " (--lord)" : " (GORVO.CFG)"),
           UsageExitCode);
}

void Install() {
  ReadConfig();
  if (const std::string refusal = StartedElsewhereRefusal(); !refusal.empty())
    Refuse("install: " + refusal, UsageExitCode);
  const DirectoryForms program = ProgramDirectoryForms();
  if (!program.Refusal.empty()) Refuse("install: " + program.Refusal, UsageExitCode);
  SettleLordDirectory();
  if (!LordFileExists("3rdparty.dat"))
    Refuse("install: no 3RDPARTY.DAT in " + IgmConfig.LordDirectory +
               ": LORD makes it when its first player plays (LORDBOOT.EXE, run by START.BAT)",
           2);
  const std::string list = LordFile("3RDPARTY.DAT");
  FileInHand = list;
  // Held from the scan to the append: a second install at the same time waits, then finds the
  // entry this one added.
  DirectoryLock listLock = LockDirectoryOf(list);
  const std::vector<ListedEntry> entries = FindListedEntries(list);
  if (!entries.empty()) {
    SayEntries(entries);
    Say("already installed: nothing changed");
    Halt(AlreadyInstalledExitCode);
  }
  FileInHand = list;
  CheckInstallCanChange(Request.Announce);
  std::vector<FileChange> changes = {IgmConfigChange(ProgramDir + "GORVO.CFG"), NewEntryChange(program.Text)};
  if (Request.Announce) {
    for (FileChange change : {DailyNewsChange(), BarChange()})
      if (FileExists(change.Name)) changes.push_back(std::move(change));
  }
  if (Request.DryRun) {
    for (const FileChange& change : changes) ShowChange(change);
    return;
  }
  for (size_t i = 0; i < changes.size(); ++i) {
    Apply(changes[i]);
    if (i == 1) listLock.Release();
    Say((i == 0 ? "wrote " : i == 1 ? "added the entry to " : "announced in ") + DiskName(changes[i].Name));
  }
  const std::vector<std::string>& entry = changes[1].Lines;
  Say("entry: " + entry[0] + " / " + Shown(entry[1]));
  Say("installed");
  NoteDosProgramWithoutADriveMap();
}

void Uninstall() {
  ReadConfig();
  LoadLordDirectory();
  if (!LordFileExists("3rdparty.dat"))
    Refuse("uninstall: no 3RDPARTY.DAT in " + (IgmConfig.LordDirectory.empty() ? "./" : IgmConfig.LordDirectory) +
               " (GORVO.CFG)",
           2);
  const FileChange change = EntryRemovalChange();
  // The lock of the list's directory from the look to the rewrite.
  FileInHand = change.Name;
  DirectoryLock listLock = LockDirectoryOf(change.Name);
  const std::vector<ListedEntry> entries = FindListedEntries(change.Name);
  if (entries.empty()) {
    Say("not installed: 3RDPARTY.DAT holds no entry of Gorvo Wixtel; nothing changed");
    Halt(NotInstalledExitCode);
  }
  if (Request.DryRun) {
    ShowChange(change);
  } else {
    Apply(change);
    for (const ListedEntry& entry : entries)
      Say("removed lines " + std::to_string(entry.CommandLine) + "-" + std::to_string(entry.CommandLine + 1) +
          " from " + DiskName(change.Name));
  }
  listLock.Release();
  if (Request.DeleteFiles) {
    for (const DeletedFile& file : AutoDeletionFiles()) {
      if (!FileExists(file.Name)) continue;
      const std::string name = DiskName(file.Name);
      if (Request.DryRun) {
        Say("would erase " + name);
        continue;
      }
      FileChange erase;
      erase.Kind = ChangeKind::Erase;
      erase.Name = file.Name;
      Apply(erase);
      Say("erased " + name);
    }
  }
  if (!Request.DryRun) Say("uninstalled");
}

void Fights() {
  ReadConfig();
  IgmConfig.MinimumFights = Request.Fights;
  const FileChange change = MinimumFightsChange();
  if (Request.DryRun) {
    ShowChange(change);
    return;
  }
  Apply(change);
  Say("minimum fights " + IgmConfig.MinimumFights + ": wrote " + DiskName(change.Name));
}

void RunRequest() {
  ProgramDir = ProgramDirectory(InvokedAs);
  switch (Request.Action) {
    case ScriptedAction::Status: Status(); break;
    case ScriptedAction::Install: Install(); break;
    case ScriptedAction::Uninstall: Uninstall(); break;
    case ScriptedAction::Fights: Fights(); break;
    case ScriptedAction::None: break;
  }
  Halt(0);
}

// A wait for the lock of LORD's directory is said once on standard error (again when another
// process holds it), so a script that seems to hang says why.
void SayLockWait(const LockWait& wait) {
  static int saidFor = -1;
  if (!wait.Waiting) {
    saidFor = -1;
    return;
  }
  if (saidFor == wait.HolderPid) return;
  saidFor = wait.HolderPid;
  std::string text =
      "waiting: another program is changing the files in " + (wait.Directory.empty() ? "./" : HostName(wait.Directory));
  if (wait.HolderPid > 0) {
    text += " (process " + std::to_string(wait.HolderPid);
    if (!wait.HolderProgram.empty()) text += ", " + wait.HolderProgram;
    text += ")";
  }
  text = "vazazizi: " + VisibleText(text) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// A run-time error as one line: the notes that say why, or the file in hand and the cause.
void ReportError() {
  if (!Runtime.ErrorAddr.IsSet()) return;
  std::string text = UserNotesText();
  if (text.empty()) {
    const std::string cause = DescribeError(static_cast<int16_t>(Runtime.ExitCode)).substr(15);
    text = "vazazizi: " + VisibleText(DiskName(FileInHand)) + ": " + cause + " (run-time error " +
           std::to_string(Runtime.ExitCode) + ")\n";
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

int RunScripted(const ScriptedRequest& request) {
  Request = request;
  if (request.DryRun) KeepOutputBytes();
  InstallStopSignals();
  SetStopCheck(CheckStopSignals);
  SetLockWaitNotice(SayLockWait);
  RunGuarded(RunRequest);
  RunGuarded(CheckStopSignals);  // one that came after the last check still ends the process
  SetStopCheck(nullptr);
  SetLockWaitNotice(nullptr);
  const bool written = std::fflush(stdout) == 0;
  if (const int signal = StopSignalTaken(); signal != 0) EndByStopSignal(signal);
  if (Runtime.ErrorAddr.IsSet()) {
    ReportError();
  } else {
    const std::string notes = UserNotesText();
    std::fwrite(notes.data(), 1, notes.size(), stderr);
  }
  // A report that could not be written (a full disk, a closed pipe) is a failure of its own.
  if (!written && ProcessExitCode() == 0) {
    std::fputs("vazazizi: standard output: cannot write the report\n", stderr);
    return 162;
  }
  return ProcessExitCode();
}

}  // namespace vz
