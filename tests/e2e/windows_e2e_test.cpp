// The Windows build, run under Wine in the pseudo-terminal: Wine's console shows what the program
// writes to its console buffer as text and colours, and turns keys into console key records.
// Run by scripts/ci/windows, which builds the .exe and names it in VZ_WINDOWS_PROGRAM (with
// WINEPREFIX set to one warmed-up prefix for the whole run); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto WineTimeout = 30s;  // Wine starts slowly on a loaded machine
const std::string OtherPlaces =
    "; Other places, as LORD lists them: a command line, then the name shown.\r\n"
    "C:\\BBS\\IGMS\\FISHING\\FISHING.EXE *\r\n`2Gone `0Fishing\r\n"
    "C:\\BBS\\IGMS\\TOWER\\TOWER.EXE *\r\n`8The `7Old `%Tower\r\n";

std::string WindowsProgram() {
  const char* program = std::getenv("VZ_WINDOWS_PROGRAM");
  return program != nullptr ? program : "";
}
std::string Wine() {
  const char* wine = std::getenv("VZ_WINE");
  return wine != nullptr ? wine : "/usr/bin/wine";
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An IGM directory beside LORD's; by default with a long name, which DOS knows only by its short
// one.
class WineSandbox {
 public:
  explicit WineSandbox(std::string igmName = "Gorvo Wixtel") : igm_(std::move(igmName)) {
    std::string pattern = (fs::temp_directory_path() / "vzXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = fs::canonical(pattern);
    fs::create_directory(root_ / igm_);
    fs::create_directory(root_ / "lord");
    fs::copy_file(WindowsProgram(), root_ / igm_ / "vazazizi.exe");
    Write(root_ / igm_ / "GORVO.CFG", Config());
    for (const char* name : {"GORVO.EXE", "GORVO.DOC", "FILE_ID.DIZ", "3RDPARTY.TXT"})
      Write(root_ / igm_ / name, std::string("The IGM's ") + name + ".\r\n");
    Write(root_ / "lord/LORD.EXE", "MZ");
    Write(root_ / "lord/3RDPARTY.DAT", OtherPlaces);
    Write(root_ / "lord/LOGNOW.TXT", "  `2Daily Happenings\r\n");
    Write(root_ / "lord/bar.txt", "  `%Patron\r\n");
  }
  ~WineSandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Wine's drive Z: is the root of the Linux file system.
  std::string WindowsPath(const std::string& relative) const {
    std::string path = "Z:" + (root_ / relative).string();
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  std::string LordDir() const { return WindowsPath("lord") + "\\"; }
  std::string Config() const { return LordDir() + "\r\n5\r\n\r\n0\r\n"; }
  const fs::path& Root() const { return root_; }

  Launch InIgmDirectory(int columns = 80, int rows = 25, const std::vector<std::string>& options = {}) const {
    Launch launch;
    launch.Program = Wine();
    launch.Arguments = {(root_ / igm_ / "vazazizi.exe").string()};
    launch.Arguments.insert(launch.Arguments.end(), options.begin(), options.end());
    launch.WorkingDirectory = (root_ / igm_).string();
    launch.Columns = columns;
    launch.Rows = rows;
    launch.Environment = {"WINEDEBUG=-all"};
    return launch;
  }

 private:
  std::string igm_;
  fs::path root_;
};

class WindowsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (WindowsProgram().empty())
      GTEST_SKIP() << "no Windows build to run: scripts/ci/windows installs MinGW-w64 and Wine, builds "
                      "the .exe and runs these tests under Wine (VZ_WINDOWS_PROGRAM names the .exe)";
  }
};

bool WaitForTitleScreen(PtySession& session) {
  return session.WaitUntil(
      [&] {
        return session.RowText(13).find("The IGM Config Program") != std::string::npos &&
               session.ScreenText().find("enter") != std::string::npos;
      },
      WineTimeout);
}

bool WaitForMenu(PtySession& session) {
  return session.WaitUntil(
      [&] {
        return session.RowText(8).find("(Q)uit To Dos") != std::string::npos &&
               session.RowText(11).find("Your Current Directory be") != std::string::npos;
      },
      WineTimeout);
}

TEST_F(WindowsEndToEnd, InstallThenUninstallWithAutoDeletion) {
  WineSandbox sandbox;
  std::string shownCommand;  // what the dialogue says it adds to the list
  {
    PtySession session(sandbox.InIgmDirectory());
    ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
    EXPECT_EQ(session.CellAt(29, 13).Glyph, U'T');
    EXPECT_EQ(session.CellAt(29, 13).Foreground, 12);  // light red
    session.Send(keys::Enter);
    ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
    EXPECT_EQ(session.RowText(7), " ( ) (S)et minimum fights to play.  Currently set to 5");
    // Shown as LORD will reach it: by the short name of "Gorvo Wixtel".
    const std::string current = session.RowText(11);
    const std::string shownPrefix = "  Your Current Directory be " + sandbox.WindowsPath("");
    ASSERT_TRUE(current.starts_with(shownPrefix)) << current;
    EXPECT_TRUE(std::regex_match(current.substr(shownPrefix.size()), std::regex(R"([A-Z0-9_~!#$%&'()@^{}-]{1,8}\\\.)")))
        << current;
    EXPECT_NE(current.find('~'), std::string::npos) << current;
    session.Send(keys::Down);  // the check mark moves down, as with a PC keyboard
    ASSERT_TRUE(session.WaitUntil([&] { return session.CellAt(3, 6).Glyph == U'\u221A'; }, WineTimeout))
        << session.ScreenText();
    EXPECT_FALSE(session.CursorVisible());  // hidden in the menu
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir(), WineTimeout)) << session.ScreenText();
    // Shown while the directory is typed, at the end of the text in the field.
    ASSERT_TRUE(session.WaitUntil([&] { return session.CursorVisible(); }, WineTimeout));
    EXPECT_EQ(session.CursorColumn(), 14 + static_cast<int>(sandbox.LordDir().size()));
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("  Choice [Y] :", WineTimeout)) << session.ScreenText();
    const std::string shown = session.ScreenText();
    shownCommand = shown.substr(shown.find("  Adding Line 1: ") + 17);
    shownCommand = shownCommand.substr(0, shownCommand.find('\n'));
    EXPECT_NE(shown.find("  (2) The Old Tower"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  Adding Line 2: Gorvo Wixtel"), std::string::npos) << shown;
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("<MORE>", WineTimeout)) << session.ScreenText();
    EXPECT_EQ(session.RowText(3), "  Successfully installed Gorvo Wixtel.");
    session.Send(" ");
    const ExitStatus status = session.WaitForExit(WineTimeout);
    EXPECT_TRUE(status.Exited);
    EXPECT_EQ(status.Code, 0);
    EXPECT_TRUE(session.CursorVisible());
  }
  EXPECT_EQ(Read(sandbox.Root() / "Gorvo Wixtel/GORVO.CFG"), sandbox.Config());
  const std::string list = Read(sandbox.Root() / "lord/3RDPARTY.DAT");
  ASSERT_TRUE(list.starts_with(OtherPlaces)) << list;
  const std::string entry = list.substr(OtherPlaces.size());
  const std::string prefix = sandbox.WindowsPath("");
  ASSERT_TRUE(entry.starts_with(prefix)) << entry;
  // The rest is the short name of "Gorvo Wixtel": a valid 8.3 name, then the IGM's program.
  const std::regex shortEntry(R"(([A-Z0-9_~!#$%&'()@^{}-]{1,8})\\GORVO\.EXE \*\r\n`@G`4orvo `@W`4ixtel\r\n)");
  EXPECT_TRUE(std::regex_match(entry.substr(prefix.size()), shortEntry)) << entry;
  EXPECT_NE(entry.find('~'), std::string::npos) << entry;
  EXPECT_EQ(shownCommand + "\r\n`@G`4orvo `@W`4ixtel\r\n", entry);
  EXPECT_EQ(Read(sandbox.Root() / "lord/LOGNOW.TXT").find("  `2Daily Happenings\r\n"), 0u);
  EXPECT_GT(Read(sandbox.Root() / "lord/LOGNOW.TXT").size(), std::string("  `2Daily Happenings\r\n").size());
  EXPECT_FALSE(fs::exists(sandbox.Root() / "lord/GORVO.BAK"));

  PtySession session(sandbox.InIgmDirectory());
  ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  session.Send("u");
  ASSERT_TRUE(session.WaitForText("<MORE>", WineTimeout)) << session.ScreenText();
  EXPECT_NE(session.ScreenText().find("RADD!  I found it..."), std::string::npos) << session.ScreenText();
  session.Send(" ");
  ASSERT_TRUE(session.WaitForText("Any other key to abort this option:", WineTimeout)) << session.ScreenText();
  session.Send("*");
  const ExitStatus status = session.WaitForExit(WineTimeout);
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 0);
  // The program's last messages stay on the console's screen.
  const std::string shown = session.ScreenText();
  EXPECT_NE(shown.find("  Thanks for nuthing. (jerk) =p"), std::string::npos) << shown;

  EXPECT_EQ(Read(sandbox.Root() / "lord/3RDPARTY.DAT"), OtherPlaces);
  EXPECT_FALSE(fs::exists(sandbox.Root() / "lord/3RDPARTY.HOL"));
  for (const char* name : {"GORVO.EXE", "GORVO.DOC", "FILE_ID.DIZ", "3RDPARTY.TXT", "GORVO.CFG"})
    EXPECT_FALSE(fs::exists(sandbox.Root() / "Gorvo Wixtel" / name)) << name;
}

// Wine's console shows nothing written after the user's screen buffer is made active again, so
// only the end itself is checked here; the switch back is the console's own.
TEST_F(WindowsEndToEnd, AnExtendedKeyAtThePromptThenQuitEndsWith0) {
  WineSandbox sandbox;
  PtySession session(sandbox.InIgmDirectory());
  ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
  session.Send(keys::F1);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  session.Send("q");
  const ExitStatus status = session.WaitForExit(WineTimeout);
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 0);
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(Read(sandbox.Root() / "Gorvo Wixtel/GORVO.CFG"), sandbox.Config());
}

TEST_F(WindowsEndToEnd, CtrlCInTheMenuEndsWith255) {
  WineSandbox sandbox;
  PtySession session(sandbox.InIgmDirectory());
  ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  session.Send(keys::CtrlC);
  const ExitStatus status = session.WaitForExit(WineTimeout);
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 255);
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(Read(sandbox.Root() / "Gorvo Wixtel/GORVO.CFG"), sandbox.Config());
}

// DOSBox on Windows mounts the sandbox as D:: the entry and GORVO.CFG hold DOS paths, and the
// DOS path that GORVO.CFG already holds is read through the map.
TEST_F(WindowsEndToEnd, InstallUnderADriveMapWritesDosPaths) {
  WineSandbox sandbox("gorvo");
  const std::string config = "D:\\LORD\\\r\n5\r\n\r\n0\r\n";
  Write(sandbox.Root() / "gorvo/GORVO.CFG", config);
  {
    PtySession session(sandbox.InIgmDirectory(80, 25, {"--drive", "d:=" + sandbox.WindowsPath("")}));
    ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
    EXPECT_EQ(session.RowText(11), "  Your Current Directory be D:\\GORVO\\.");
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :D:\\LORD\\", WineTimeout)) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("  Choice [Y] :", WineTimeout)) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find("  Adding Line 1: D:\\GORVO\\GORVO.EXE *"), std::string::npos)
        << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("<MORE>", WineTimeout)) << session.ScreenText();
    EXPECT_EQ(session.RowText(3), "  Successfully installed Gorvo Wixtel.");
    session.Send(" ");
    const ExitStatus status = session.WaitForExit(WineTimeout);
    EXPECT_TRUE(status.Exited);
    EXPECT_EQ(status.Code, 0);
  }
  EXPECT_EQ(Read(sandbox.Root() / "gorvo/GORVO.CFG"), config);
  EXPECT_EQ(Read(sandbox.Root() / "lord/3RDPARTY.DAT"),
            OtherPlaces + "D:\\GORVO\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
}

// Wine's console shows nothing written after the program's screen is left: standard error, with
// the notes, goes to a file.
Launch NotesToFile(Launch launch, const fs::path& errors) {
  launch.Arguments.insert(launch.Arguments.begin(), {"-c", "exec \"$0\" \"$@\" 2>'" + errors.string() + "'", launch.Program});
  launch.Program = "/bin/sh";
  return launch;
}

// Wine shows Windows programs the owners of Linux files: a file of the user running Wine is that
// user's, any other user's is another's. Another user's file with two names is not written.
TEST_F(WindowsEndToEnd, AnotherUsersHardLinkIsRefusedAndNothingIsInstalled) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  WineSandbox sandbox;
  const fs::path victim = sandbox.Root() / "victim.txt";
  Write(victim, "someone else's\r\n");
  ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
  fs::remove(sandbox.Root() / "lord/LOGNOW.TXT");
  fs::create_hard_link(victim, sandbox.Root() / "lord/LOGNOW.TXT");
  const fs::path errors = sandbox.Root() / "stderr.txt";
  PtySession session(NotesToFile(sandbox.InIgmDirectory(), errors));
  ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  session.Send("i");
  ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir(), WineTimeout)) << session.ScreenText();
  session.Send(keys::Enter);
  const ExitStatus status = session.WaitForExit(WineTimeout);
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 5);
  EXPECT_EQ(Read(victim), "someone else's\r\n");
  EXPECT_EQ(Read(sandbox.Root() / "lord/3RDPARTY.DAT"), OtherPlaces);
  const std::string notes = Read(errors);
  EXPECT_NE(notes.find("LOGNOW.TXT has more than one name (a hard link) and belongs to another user: refused"),
            std::string::npos)
      << notes;
}

// Wine 8 shows a Linux symbolic link to a directory as a reparse point (a file's link it follows
// unseen), and its owner as the target's: another user's is refused as on Linux, with a note.
TEST_F(WindowsEndToEnd, AnotherUsersReparsePointIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  WineSandbox sandbox;
  fs::create_directory(sandbox.Root() / "elsewhere");
  ASSERT_EQ(chown((sandbox.Root() / "elsewhere").c_str(), 65534, 65534), 0);
  fs::remove(sandbox.Root() / "lord/3RDPARTY.DAT");
  fs::create_directory_symlink(sandbox.Root() / "elsewhere", sandbox.Root() / "lord/3RDPARTY.DAT");
  const fs::path errors = sandbox.Root() / "stderr.txt";
  PtySession session(NotesToFile(sandbox.InIgmDirectory(), errors));
  ASSERT_TRUE(WaitForTitleScreen(session)) << session.ScreenText();
  session.Send(keys::Enter);
  ASSERT_TRUE(WaitForMenu(session)) << session.ScreenText();
  session.Send("u");
  const ExitStatus status = session.WaitForExit(WineTimeout);
  EXPECT_TRUE(status.Exited);
  EXPECT_EQ(status.Code, 5);
  const std::string notes = Read(errors);
  EXPECT_NE(notes.find("3RDPARTY.DAT is a symbolic link owned by another user: refused\r\n"), std::string::npos)
      << notes;
  EXPECT_TRUE(fs::is_empty(sandbox.Root() / "elsewhere"));
  EXPECT_FALSE(fs::exists(sandbox.Root() / "lord/3RDPARTY.HOL"));
}

// Options that end the program before the console is taken, each with its output and exit code.
TEST_F(WindowsEndToEnd, OptionsAnswerWithoutTheConsole) {
  WineSandbox sandbox;
  const fs::path output = sandbox.Root() / "output.txt";
  const struct {
    std::string options;
    int code;
    std::regex output;  // standard output and error together; text streams end lines in CR LF
  } cases[] = {
      {"--version", 0, std::regex(R"(vazazizi \d+\.\d+\.\d+\r\n)")},
      {"--drive Q:", 2,
       std::regex(R"(vazazizi: --drive: drive "Q:" lacks the "=" before its directory, as in D:=C:\\bbs\r\n)")},
      {"--drive D:=/srv/bbs", 2,
       std::regex(R"(vazazizi: --drive: drive "D:=/srv/bbs" needs an absolute directory, as in D:=C:\\bbs\r\n)")},
      {"--drive 'D:=Z:\\nowhere'", 2, std::regex(R"(vazazizi: drive D:=Z:\\nowhere\\: no such directory\r\n)")},
      {"--bogus", 2, std::regex(R"(vazazizi: unknown option '--bogus' \(try 'vazazizi --help'\)\r\n)")},
  };
  for (const auto& c : cases) {
    const std::string command = "cd '" + (sandbox.Root() / "Gorvo Wixtel").string() + "' && WINEDEBUG=-all '" +
                                Wine() + "' vazazizi.exe " + c.options + " </dev/null >'" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.options;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.options;
    const std::string shown = Read(output);
    EXPECT_TRUE(std::regex_match(shown, c.output)) << c.options << ": " << shown;
  }
  EXPECT_EQ(Read(sandbox.Root() / "Gorvo Wixtel/GORVO.CFG"), sandbox.Config());
}

// The actions for scripts need no console: plain lines (CR LF, a text stream), a dry run's diff
// byte for byte (its lines keep their CR LF, the others end in LF), the same exit codes.
TEST_F(WindowsEndToEnd, ActionsAnswerWithoutTheConsole) {
  WineSandbox sandbox("gorvo");
  const fs::path output = sandbox.Root() / "output.txt";
  auto run = [&](const std::string& arguments) {
    const std::string command = "cd '" + (sandbox.Root() / "gorvo").string() + "' && WINEDEBUG=-all '" + Wine() +
                                "' vazazizi.exe " + arguments + " </dev/null >'" + output.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("status"), 1);
  EXPECT_NE(Read(output).find("\r\nnot installed\r\n"), std::string::npos) << Read(output);
  EXPECT_EQ(run("fights 7 --dry-run"), 0);
  const std::string name = sandbox.WindowsPath("gorvo") + "\\GORVO.CFG";
  EXPECT_EQ(Read(output), "--- " + name + "\n+++ " + name + "\n@@ -1,4 +1,4 @@\n " + sandbox.LordDir() +
                              "\r\n-5\r\n+7\r\n \r\n 0\r\n");
  EXPECT_EQ(run("install"), 0);
  EXPECT_EQ(Read(sandbox.Root() / "lord/3RDPARTY.DAT"),
            OtherPlaces + sandbox.WindowsPath("gorvo") + "\\GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n");
  EXPECT_EQ(run("install"), 65);
  EXPECT_EQ(run("uninstall"), 0);
  EXPECT_EQ(Read(sandbox.Root() / "lord/3RDPARTY.DAT"), OtherPlaces);
  EXPECT_EQ(run("uninstall"), 1);
}

TEST_F(WindowsEndToEnd, RedirectedInputGetsOneLineAndExitCode1) {
  WineSandbox sandbox;
  const fs::path errors = sandbox.Root() / "stderr.txt";
  const std::string command = "cd '" + (sandbox.Root() / "Gorvo Wixtel").string() + "' && WINEDEBUG=-all '" + Wine() +
                              "' vazazizi.exe </dev/null >/dev/null 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Standard error is a text stream on Windows: its line ends in CR LF.
  EXPECT_EQ(Read(errors), "vazazizi: standard input and output must be a console\r\n");
  EXPECT_EQ(Read(sandbox.Root() / "Gorvo Wixtel/GORVO.CFG"), sandbox.Config());
}

}  // namespace
}  // namespace vz::e2e
