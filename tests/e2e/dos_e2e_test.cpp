// The entry that Install writes under a drive map, run by a real DOS: DOSBox, headless, mounts
// the sandbox as drive D:, goes to LORD's directory as LORD would and runs the exact command line
// from 3RDPARTY.DAT. A stand-in for GORVO.EXE, assembled here with nasm, records that DOS started
// it and that GORVO.CFG's first line followed by LORD.EXE names a file DOS can open.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace vz::e2e {
namespace {

namespace fs = std::filesystem;

// DOSBox starts in about a second; only a run that went wrong takes this long, and is then killed.
constexpr auto DosTimeout = std::chrono::seconds(60);

// The program's path when PATH has it, else "".
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= directories.size();) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    const fs::path candidate = fs::path(directories.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

struct Finished {
  bool exited = false;
  int code = -1;
  bool timedOut = false;
};

// Runs `arguments` with `environment` added, output to `log`, in a process group of its own that
// is killed whole when it outlives `timeout`.
Finished RunWithTimeout(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                        const std::string& log, std::chrono::seconds timeout) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDONLY);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    if (none >= 0) dup2(none, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Finished finished;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      finished.exited = WIFEXITED(status);
      finished.code = finished.exited ? WEXITSTATUS(status) : -1;
      kill(-child, SIGKILL);  // anything it left behind
      return finished;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      finished.timedOut = true;
      return finished;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(DosEndToEnd, TheEntryInstalledUnderADriveMapRunsUnderDosAndFindsLord) {
  const std::string dosbox = FindProgram("dosbox");
  const std::string nasm = FindProgram("nasm");
  if (dosbox.empty()) GTEST_SKIP() << "dosbox is not installed (Debian: apt-get install dosbox): no DOS to run the entry";
  if (nasm.empty()) GTEST_SKIP() << "nasm is not installed (Debian: apt-get install nasm): no stand-in for GORVO.EXE";

  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  {
    Launch launch = sandbox.InIgmDirectory();
    launch.Arguments = {"--drive", "D:=" + sandbox.RootDir()};
    PtySession session(launch);
    ASSERT_TRUE(session.WaitForText("smack enter key")) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("(Q)uit To Dos")) << session.ScreenText();
    session.Send("i");
    ASSERT_TRUE(session.WaitForText("  Directory :" + sandbox.LordDir())) << session.ScreenText();
    session.Send(keys::Enter);
    ASSERT_TRUE(session.WaitForText("  Choice [Y] :")) << session.ScreenText();
    session.Send("n");
    ASSERT_TRUE(session.WaitForText("<MORE>")) << session.ScreenText();
    session.Send(" ");
    ASSERT_EQ(session.WaitForExit().Code, 0);
  }
  const std::string list = sandbox.Read("lord/3RDPARTY.DAT");
  ASSERT_TRUE(list.starts_with(IgmSandbox::OtherPlaces)) << list;
  const std::string added = list.substr(std::string(IgmSandbox::OtherPlaces).size());
  const std::string command = added.substr(0, added.find("\r\n"));
  EXPECT_EQ(command, "D:\\IGM\\GORVO.EXE *");
  EXPECT_EQ(sandbox.Read("igm/GORVO.CFG"), "D:\\LORD\\\r\n5\r\n\r\n0\r\n");

  // The stand-in takes GORVO.EXE's place; DOS runs a .COM image whatever its name.
  const fs::path root = sandbox.RootDir();
  ASSERT_EQ(RunWithTimeout({nasm, "-f", "bin", "-o", (root / "igm/GORVO.EXE").string(), VZ_STAND_IN_SOURCE}, {},
                           (root / "nasm.log").string(), DosTimeout)
                .code,
            0)
      << sandbox.Read("nasm.log");

  // LORD changes to its own directory and runs the command line as it stands in the list.
  fs::create_directory(root / "home");
  std::ofstream(root / "dosbox.conf") << "[sdl]\noutput=surface\n[speaker]\npcspeaker=false\n[sblaster]\nsbtype=none\n"
                                         "[midi]\nmpu401=none\n[autoexec]\nmount d \""
                                      << sandbox.RootDir() << "\"\nd:\ncd \\LORD\n" << command << "\nexit\n";
  const Finished dos = RunWithTimeout({dosbox, "-conf", (root / "dosbox.conf").string()},
                                      {"HOME=" + (root / "home").string(), "SDL_VIDEODRIVER=dummy",
                                       "SDL_AUDIODRIVER=dummy"},
                                      (root / "dosbox.log").string(), DosTimeout);
  ASSERT_FALSE(dos.timedOut) << "DOSBox did not end within a minute: " << sandbox.Read("dosbox.log");
  EXPECT_EQ(sandbox.Read("igm/RESULT.TXT"), "RAN\r\nTAIL= *\r\nLORD=D:\\LORD\\LORD.EXE\r\nOPEN=OK\r\n")
      << "DOSBox said: " << sandbox.Read("dosbox.log");
}

}  // namespace
}  // namespace vz::e2e
