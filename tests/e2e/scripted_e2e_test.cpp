// The actions for scripts, run as a provisioning script runs them: no terminal, standard output
// and standard error read apart. Each writes the bytes the menu's action writes for the same
// answers; a dry run's diff applied with patch gives exactly what the action then writes; a second
// install or uninstall changes nothing and says so with its exit code.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string Out, Err;
  int Code = -1;
};

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file)) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

// The program in the IGM's directory, as `cd igm && ./vazazizi ARGUMENTS` in a script.
Outcome RunAction(const IgmSandbox& sandbox, const std::string& arguments, const std::string& environment = "") {
  const std::string err = sandbox.RootDir() + "stderr";
  const std::string out = sandbox.RootDir() + "stdout";
  const std::string command = "cd '" + sandbox.IgmDir() + "' && " + environment + " ./vazazizi " + arguments +
                              " </dev/null >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.Out = ReadAll(out);
  outcome.Err = ReadAll(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

// Every file of the IGM's and LORD's directories, by its path below the sandbox.
using Files = std::map<std::string, std::string>;

Files Snapshot(const IgmSandbox& sandbox) {
  Files files;
  for (const char* directory : {"igm", "lord"})
    for (const auto& entry : fs::directory_iterator(sandbox.RootDir() + directory))
      if (entry.path().filename() != "vazazizi")
        files[std::string(directory) + "/" + entry.path().filename().string()] = sandbox.Read(
            std::string(directory) + "/" + entry.path().filename().string());
  return files;
}

void Restore(const IgmSandbox& sandbox, const Files& files) {
  for (const auto& [name, bytes] : Snapshot(sandbox))
    if (!files.contains(name)) fs::remove(sandbox.RootDir() + name);
  for (const auto& [name, bytes] : files) sandbox.WriteFile(name, bytes);
}

std::string FirstDifference(const Files& a, const Files& b) {
  for (const auto& [name, bytes] : a) {
    auto other = b.find(name);
    if (other == b.end()) return name + " only in the first";
    if (other->second != bytes) return name + " differs:\n" + bytes + "\n----\n" + other->second;
  }
  for (const auto& [name, bytes] : b)
    if (!a.contains(name)) return name + " only in the second";
  return "";
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// What the menu's Install writes for: LORD's directory as stored (Enter), announced (Enter).
Files InteractiveInstall(const IgmSandbox& sandbox) {
  PtySession session(sandbox.InIgmDirectory());
  EXPECT_TRUE(session.WaitForText("smack enter key")) << session.ScreenText();
  session.Send(keys::Enter);
  EXPECT_TRUE(session.WaitForText("(Q)uit To Dos")) << session.ScreenText();
  session.Send("i");
  EXPECT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
  session.Send(keys::Enter);
  EXPECT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
  session.Send(keys::Enter);
  EXPECT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
  session.Send(" ");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  return Snapshot(sandbox);
}

// What the menu's Uninstall writes with Auto Deletion ("*").
Files InteractiveUninstall(const IgmSandbox& sandbox) {
  PtySession session(sandbox.InIgmDirectory());
  EXPECT_TRUE(session.WaitForText("smack enter key")) << session.ScreenText();
  session.Send(keys::Enter);
  EXPECT_TRUE(session.WaitForText("(Q)uit To Dos")) << session.ScreenText();
  session.Send("u");
  EXPECT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
  session.Send(" ");
  EXPECT_TRUE(session.WaitForText("Any other key to abort this option:")) << session.ScreenText();
  session.Send("*");
  EXPECT_EQ(session.WaitForExit().Code, 0);
  return Snapshot(sandbox);
}

TEST(ScriptedEndToEnd, StatusDryRunInstallStatusUninstallWriteWhatTheMenuWrites) {
  if (std::system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "patch is not installed";
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const Files before = Snapshot(sandbox);
  const Files menuInstalled = InteractiveInstall(sandbox);
  Restore(sandbox, before);

  Outcome status = RunAction(sandbox, "status");
  EXPECT_EQ(status.Code, 1) << status.Out << status.Err;
  EXPECT_TRUE(HasLine(status.Out, "not installed")) << status.Out;
  EXPECT_TRUE(HasLine(status.Out, "LORD's directory: " + sandbox.LordDir())) << status.Out;
  EXPECT_TRUE(HasLine(status.Out, "minimum fights: 5")) << status.Out;
  EXPECT_TRUE(HasLine(status.Out, "program directory: " + sandbox.IgmDir())) << status.Out;
  EXPECT_TRUE(HasLine(status.Out, "drive map: none (LORD runs on this system)")) << status.Out;
  EXPECT_EQ(status.Err, "");

  // The dry run changes nothing; its diff, applied, is the install.
  const Outcome preview = RunAction(sandbox, "install --announce --dry-run");
  EXPECT_EQ(preview.Code, 0) << preview.Err;
  EXPECT_EQ(preview.Out.find('\x1b'), std::string::npos);
  // GORVO.CFG already holds what the install writes: no diff for it.
  EXPECT_TRUE(preview.Out.starts_with("--- " + sandbox.LordDir() + "3RDPARTY.DAT\n+++ " + sandbox.LordDir() +
                                      "3RDPARTY.DAT\n@@ -5,3 +5,5 @@\n"))
      << preview.Out;
  EXPECT_NE(preview.Out.find("+++ " + sandbox.LordDir() + "bar.txt\n@@ -1,5 +1,3 @@\n"), std::string::npos)
      << preview.Out;
  EXPECT_EQ(FirstDifference(Snapshot(sandbox), before), "");
  sandbox.WriteFile("change.diff", preview.Out);
  ASSERT_EQ(std::system(("cd / && patch -s -p1 < '" + sandbox.RootDir() + "change.diff'").c_str()), 0);
  const Files patched = Snapshot(sandbox);
  Restore(sandbox, before);

  const Outcome install = RunAction(sandbox, "install --announce");
  EXPECT_EQ(install.Code, 0) << install.Err;
  EXPECT_TRUE(HasLine(install.Out, "installed")) << install.Out;
  EXPECT_EQ(install.Out.find('`'), std::string::npos) << install.Out;  // no colour codes
  // LORD.EXE is a DOS program and no drive map was given: the menu's note, as one line.
  EXPECT_TRUE(install.Err.starts_with("vazazizi: LORD.EXE in " + sandbox.LordDir() + " is a DOS program")) << install.Err;
  EXPECT_EQ(std::count(install.Err.begin(), install.Err.end(), '\n'), 1) << install.Err;
  const Files installed = Snapshot(sandbox);
  EXPECT_EQ(FirstDifference(installed, patched), "");
  EXPECT_EQ(FirstDifference(installed, menuInstalled), "");

  // Twice: nothing changes, and the exit code says why.
  const Outcome again = RunAction(sandbox, "install --announce");
  EXPECT_EQ(again.Code, 65) << again.Out << again.Err;
  EXPECT_TRUE(HasLine(again.Out, "already installed: nothing changed")) << again.Out;
  EXPECT_EQ(FirstDifference(Snapshot(sandbox), installed), "");
  EXPECT_EQ(RunAction(sandbox, "install --dry-run").Code, 65);

  status = RunAction(sandbox, "status");
  EXPECT_EQ(status.Code, 0) << status.Out << status.Err;
  EXPECT_TRUE(HasLine(status.Out, "entry at lines 8-9: " + sandbox.IgmDir() + "GORVO.EXE * / Gorvo Wixtel")) << status.Out;
  EXPECT_TRUE(HasLine(status.Out, "installed")) << status.Out;

  // Uninstall: the dry run names what it would erase, and changes nothing.
  const Outcome dryUninstall = RunAction(sandbox, "uninstall --delete-files --dry-run");
  EXPECT_EQ(dryUninstall.Code, 0) << dryUninstall.Err;
  EXPECT_NE(dryUninstall.Out.find("@@ -5,5 +5,3 @@\n"), std::string::npos) << dryUninstall.Out;
  EXPECT_TRUE(HasLine(dryUninstall.Out, "would erase " + sandbox.IgmDir() + "GORVO.CFG")) << dryUninstall.Out;
  EXPECT_EQ(FirstDifference(Snapshot(sandbox), installed), "");

  const Files menuUninstalled = InteractiveUninstall(sandbox);
  Restore(sandbox, installed);
  const Outcome uninstall = RunAction(sandbox, "uninstall --delete-files");
  EXPECT_EQ(uninstall.Code, 0) << uninstall.Err;
  EXPECT_TRUE(HasLine(uninstall.Out, "erased " + sandbox.IgmDir() + "GORVO.CFG")) << uninstall.Out;
  EXPECT_TRUE(HasLine(uninstall.Out, "uninstalled")) << uninstall.Out;
  EXPECT_EQ(FirstDifference(Snapshot(sandbox), menuUninstalled), "");
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
}

TEST(ScriptedEndToEnd, UninstallTwiceChangesNothingTheSecondTime) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  ASSERT_EQ(RunAction(sandbox, "install").Code, 0);
  const Outcome first = RunAction(sandbox, "uninstall");
  EXPECT_EQ(first.Code, 0) << first.Err;
  EXPECT_TRUE(HasLine(first.Out, "removed lines 8-9 from " + sandbox.LordDir() + "3RDPARTY.DAT")) << first.Out;
  const Files after = Snapshot(sandbox);
  const Outcome second = RunAction(sandbox, "uninstall --delete-files");
  EXPECT_EQ(second.Code, 1) << second.Err;
  EXPECT_NE(second.Out.find("not installed"), std::string::npos) << second.Out;
  EXPECT_EQ(FirstDifference(Snapshot(sandbox), after), "");
  EXPECT_EQ(RunAction(sandbox, "uninstall --dry-run").Code, 1);
}

TEST(ScriptedEndToEnd, FightsAreStoredAsTheFieldStoresThem) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const Outcome preview = RunAction(sandbox, "fights 42 --dry-run");
  EXPECT_EQ(preview.Code, 0) << preview.Err;
  EXPECT_EQ(preview.Out, "--- " + sandbox.IgmDir() + "GORVO.CFG\n+++ " + sandbox.IgmDir() +
                             "GORVO.CFG\n@@ -1,4 +1,4 @@\n " + sandbox.LordDir() + "\r\n-5\r\n+42\r\n \r\n 0\r\n");
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.Config());
  EXPECT_EQ(RunAction(sandbox, "fights 42").Code, 0);
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), sandbox.LordDir() + "\r\n42\r\n\r\n0\r\n");
}

// Bad input: one line on standard error naming what is wrong, the documented code, nothing written.
TEST(ScriptedEndToEnd, BadInputIsOneLineAndChangesNothing) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  sandbox.WriteFile("empty/README", "no LORD here\r\n");
  sandbox.WriteFile("nomount.conf", "[autoexec]\nmount d /media/cdrom -t cdrom\n");
  const Files before = Snapshot(sandbox);
  struct {
    std::string arguments;
    int code;
    std::string named;
  } const cases[] = {
      {"instal", 2, "unknown action 'instal'"},
      {"fights", 64, "'fights' needs"},
      {"fights 1000", 64, "'1000'"},
      {"fights x", 64, "'x'"},
      {"status --dry-run", 64, "'--dry-run'"},
      {"uninstall --lord /x", 64, "'--lord' belongs to 'install'"},
      {"install --delete-files", 64, "'--delete-files'"},
      {"install extra", 64, "'extra'"},
      {"install --lord " + sandbox.RootDir() + "empty", 64, "no LORD.EXE in " + sandbox.RootDir() + "empty/"},
      {"install --lord", 64, "'--lord' needs a value"},
      {"status --drives-from " + sandbox.RootDir() + "gone.conf", 64, "gone.conf: No such file"},
      {"status --drives-from " + sandbox.RootDir() + "nomount.conf", 64, "nomount.conf: no drive is mounted"},
      {"install --drive D:relative", 64, "--drive"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunAction(sandbox, c.arguments);
    EXPECT_EQ(outcome.Code, c.code) << c.arguments << ": " << outcome.Err;
    EXPECT_EQ(outcome.Out, "") << c.arguments;
    EXPECT_TRUE(outcome.Err.starts_with("vazazizi: ")) << c.arguments << ": " << outcome.Err;
    EXPECT_EQ(std::count(outcome.Err.begin(), outcome.Err.end(), '\n'), 1) << c.arguments << ": " << outcome.Err;
    EXPECT_NE(outcome.Err.find(c.named), std::string::npos) << c.arguments << ": " << outcome.Err;
    EXPECT_EQ(FirstDifference(Snapshot(sandbox), before), "") << c.arguments;
  }
  // Started by its path from another directory (an installed program): LORD's list would get that
  // directory, which holds no IGM.
  const std::string err = sandbox.RootDir() + "stderr";
  const int status = std::system(("cd '" + sandbox.IgmDir() + "' && '" + std::string(VZ_PROGRAM_PATH) +
                                  "' install </dev/null >/dev/null 2>'" + err + "'").c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 64);
  EXPECT_NE(ReadAll(err).find("install: started as " + std::string(VZ_PROGRAM_PATH)), std::string::npos)
      << ReadAll(err);
  EXPECT_EQ(FirstDifference(Snapshot(sandbox), before), "");
  // A file the action cannot change: the run-time error's code, one line naming the file.
  fs::permissions(sandbox.RootDir() + "lord/3RDPARTY.DAT", fs::perms::owner_read | fs::perms::group_read);
  const Outcome readOnly = RunAction(sandbox, "install");
  EXPECT_EQ(readOnly.Code, 5) << readOnly.Out << readOnly.Err;
  EXPECT_NE(readOnly.Err.find(sandbox.LordDir() + "3RDPARTY.DAT"), std::string::npos) << readOnly.Err;
  EXPECT_EQ(std::count(readOnly.Err.begin(), readOnly.Err.end(), '\n'), 1) << readOnly.Err;
  EXPECT_FALSE(sandbox.Exists("igm/ERROR.LOG"));
  EXPECT_EQ(FirstDifference(Snapshot(sandbox), before), "");
  // No GORVO.CFG in the current directory: error 2, naming it.
  fs::remove(sandbox.RootDir() + "igm/GORVO.CFG");
  const Outcome noConfig = RunAction(sandbox, "status");
  EXPECT_EQ(noConfig.Code, 2);
  EXPECT_TRUE(noConfig.Err.starts_with("vazazizi: GORVO.CFG is not in " + sandbox.IgmDir())) << noConfig.Err;
  EXPECT_EQ(std::count(noConfig.Err.begin(), noConfig.Err.end(), '\n'), 1) << noConfig.Err;
}

TEST(ScriptedEndToEnd, TheMapFromADosboxConfigurationWritesDosPaths) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  sandbox.WriteFile("dosbox.conf", "[sdl]\nfullscreen=false\n[autoexec]\nmount d \"" + sandbox.RootDir() +
                                       "\"\nmount e /media/cdrom -t cdrom\nd:\n");
  const std::string from = "--drives-from " + sandbox.RootDir() + "dosbox.conf";
  const Outcome status = RunAction(sandbox, "status " + from);
  EXPECT_EQ(status.Code, 1) << status.Err;
  EXPECT_TRUE(HasLine(status.Out, "drive map: D: = " + sandbox.RootDir())) << status.Out;
  EXPECT_NE(status.Err.find("line 5: E: is a CD-ROM"), std::string::npos) << status.Err;
  EXPECT_EQ(RunAction(sandbox, "install " + from).Code, 0);
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), "D:\\LORD\\\r\n5\r\n\r\n0\r\n");
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"),
            IgmSandbox::OtherPlaces + std::string("D:\\IGM\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n"));
  // --drive wins for the same letter: here it maps D: elsewhere, so the entry is not found.
  sandbox.WriteFile("other/x", "");
  EXPECT_EQ(RunAction(sandbox, "uninstall " + from + " --drive D:=" + sandbox.RootDir() + "other").Code, 2);
  EXPECT_EQ(RunAction(sandbox, "uninstall " + from).Code, 0);
}

// A terminal attached: the action still takes no screen.
TEST(ScriptedEndToEnd, AnActionOnATerminalTakesNoScreen) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  Launch launch = sandbox.InIgmDirectory("$ ./vazazizi status\r\n");
  launch.Arguments = {"status"};
  PtySession session(launch);
  const ExitStatus status = session.WaitForExit();
  EXPECT_EQ(status.Code, 1);
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << session.Output();
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.ModesAsAtStart());
  EXPECT_NE(session.ScreenText().find("not installed"), std::string::npos) << session.ScreenText();
}

// Stopped by a signal in the middle of a long rewrite: no temporary file stays, the list is
// whole, and the process ends by that signal.
TEST(ScriptedEndToEnd, ASignalMidRewriteLeavesTheListWholeAndNoTemporaryFile) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  std::string list = IgmSandbox::OtherPlaces;
  for (int i = 0; i < 2000000; ++i) list += "/bbs/door" + std::to_string(i) + ".exe *\r\n`2Door\r\n";
  const std::string entry = sandbox.IgmDir() + "GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
  list += entry;
  sandbox.WriteFile("lord/3RDPARTY.DAT", list);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(sandbox.IgmDir().c_str()) != 0) _exit(99);
      execl("./vazazizi", "./vazazizi", "uninstall", static_cast<char*>(nullptr));
      _exit(98);
    }
    // The list is first read whole (is the entry there?), then copied: wait for the copy.
    const std::string temporary = sandbox.LordDir() + "3RDPARTY.HOL";
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(temporary) && !ended && std::chrono::steady_clock::now() < deadline) {
      ended = waitpid(child, &status, WNOHANG) == child;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const bool seen = fs::exists(temporary);
    if (!ended) {
      kill(child, signal);
      waitpid(child, &status, 0);
    }
    if (!seen) {
      ADD_FAILURE() << "the rewrite ended before the signal: " << signal;
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
    EXPECT_FALSE(fs::exists(temporary)) << signal;
    const size_t size = sandbox.Read("lord/3RDPARTY.DAT").size();
    EXPECT_TRUE(size == list.size() || size == list.size() - entry.size()) << signal << ": " << size;
    if (size != list.size()) sandbox.WriteFile("lord/3RDPARTY.DAT", list);  // the signal came after the rename
  }
}

}  // namespace
}  // namespace vz::e2e

namespace vz::e2e {
namespace {

TEST(ScriptedEndToEnd, TheMenuTakesTheMapFromADosemu2BatchFileToo) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  sandbox.WriteFile("autoexec.bat", "@echo off\r\nlredir2 d: linux\\fs" + sandbox.RootDir() + "\r\n");
  Launch launch = sandbox.InIgmDirectory();
  launch.Arguments = {"--drives-from", sandbox.RootDir() + "autoexec.bat"};
  PtySession session(launch);
  ASSERT_TRUE(session.WaitForText("smack enter key")) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(session.WaitForText("  Your Current Directory be D:\\IGM\\.")) << session.ScreenText();
  session.Send("q");
  EXPECT_EQ(session.WaitForExit().Code, 0);
}

}  // namespace
}  // namespace vz::e2e

namespace vz::e2e {
namespace {

// An entry known only by its name line (a batch file that starts the module): status lists it,
// the dry run and the uninstall take out both its lines, as the menu's Uninstall does.
TEST(ScriptedEndToEnd, AnEntryKnownByItsNameIsListedAndTakenOutWhole) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const std::string entry = "C:\\IGM\\START.BAT\r\n`@G`4orvo `@W`4ixtel `8(v2)\r\n";
  sandbox.WriteFile("lord/3RDPARTY.DAT", IgmSandbox::OtherPlaces + entry + "/bbs/last.exe\r\nLast\r\n");
  const Outcome status = RunAction(sandbox, "status");
  EXPECT_EQ(status.Code, 0) << status.Err;
  EXPECT_TRUE(HasLine(status.Out, "entry at lines 8-9: C:\\IGM\\START.BAT / Gorvo Wixtel (v2)")) << status.Out;
  const Outcome preview = RunAction(sandbox, "uninstall --dry-run");
  EXPECT_EQ(preview.Code, 0) << preview.Err;
  EXPECT_NE(preview.Out.find("@@ -5,7 +5,5 @@\n"), std::string::npos) << preview.Out;
  EXPECT_NE(preview.Out.find("\n-C:\\IGM\\START.BAT\r\n-`@G`4orvo `@W`4ixtel `8(v2)\r\n /bbs/last.exe\r\n"),
            std::string::npos)
      << preview.Out;
  EXPECT_EQ(RunAction(sandbox, "uninstall").Code, 0);
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces + std::string("/bbs/last.exe\r\nLast\r\n"));
  EXPECT_EQ(RunAction(sandbox, "status").Code, 1);
}

}  // namespace
}  // namespace vz::e2e

namespace vz::e2e {
namespace {

// Another run holds the lock of LORD's directory: the action says on standard error that it
// waits, and goes on once the lock is free.
TEST(ScriptedEndToEnd, AWaitForTheLockIsSaidAndTheActionGoesOn) {
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  const int directory = open(sandbox.LordDir().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(flock(directory, LOCK_EX), 0);
  const std::string err = sandbox.RootDir() + "stderr";
  const pid_t child = fork();
  if (child == 0) {
    close(directory);
    if (chdir(sandbox.IgmDir().c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr) ||
        !std::freopen("/dev/null", "w", stdout))
      _exit(99);
    execl("./vazazizi", "./vazazizi", "install", static_cast<char*>(nullptr));
    _exit(98);
  }
  bool said = false;
  for (int wait = 0; wait < 1000 && !said; ++wait) {
    said = ReadAll(err).find("vazazizi: waiting: another program is changing the files in " + sandbox.LordDir()) !=
           std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(said) << ReadAll(err);
  EXPECT_NE(ReadAll(err).find("(process " + std::to_string(getpid())), std::string::npos) << ReadAll(err);
  EXPECT_EQ(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);  // nothing yet
  close(directory);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(sandbox.Read("lord/3RDPARTY.DAT"), IgmSandbox::OtherPlaces);
}

}  // namespace
}  // namespace vz::e2e
