// The actions for scripts in-process, where a file system can fail under them: a failure is one
// line on standard error naming the file and the cause, the exit code is the run-time error's,
// and nothing is half done.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/scripted_actions.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/installer_fixture.h"

namespace vz {
namespace {
using namespace vz::test;
namespace fs = std::filesystem;

class ScriptedActionsTest : public InstallerTest {
 protected:
  ScriptedActionsTest() {
    fs::create_directory("lord");
    WriteFileBytes("lord/LORD.EXE", "LORD");  // no DOS program: no note about a drive map
    WriteFileBytes("lord/3RDPARTY.DAT", List);
    WriteFileBytes("GORVO.CFG", dir.Dir() + "lord/\r\n5\r\n\r\n0\r\n");
  }

  // Runs the action with standard output and standard error caught.
  int Run(const ScriptedRequest& request) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    const int code = RunScripted(request);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    Out = Contents(out);
    Err = Contents(err);
    return code;
  }

  static std::string Contents(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[512];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    std::fclose(file);
    return text;
  }

  static constexpr const char* List = "x.exe\r\nX\r\n";
  std::string Out, Err;
};

TEST_F(ScriptedActionsTest, AFullDiskIsOneLineNamingTheFileAndNothingIsHalfDone) {
  ScriptedRequest install;
  install.Action = ScriptedAction::Install;
  install.Announce = true;
  {
    FaultyFileSystem faulty;
    faulty.FailEvery("Write", ENOSPC);
    EXPECT_EQ(Run(install), 101);
  }
  EXPECT_EQ(Out, "");
  EXPECT_EQ(Err, "vazazizi: " + dir.Dir() + "GORVO.CFG: Disk write error (run-time error 101)\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), List);
  EXPECT_EQ(ReadFileBytes("GORVO.CFG"), dir.Dir() + "lord/\r\n5\r\n\r\n0\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);  // no ERROR.LOG
}

TEST_F(ScriptedActionsTest, TheUninstallsRewriteFailingLeavesTheListAsItWas) {
  ScriptedRequest request;
  request.Action = ScriptedAction::Install;
  ASSERT_EQ(Run(request), 0) << Err;
  const std::string installed = ReadFileBytes("lord/3RDPARTY.DAT");
  request.Action = ScriptedAction::Uninstall;
  request.DeleteFiles = true;
  {
    FaultyFileSystem faulty;
    faulty.FailEvery("Rename", EIO);
    EXPECT_EQ(Run(request), 162);
  }
  EXPECT_EQ(Err, "vazazizi: " + dir.Dir() + "lord/3RDPARTY.DAT: Hardware failure (run-time error 162)\n");
  EXPECT_EQ(ReadFileBytes("lord/3RDPARTY.DAT"), installed);
  EXPECT_FALSE(fs::exists("lord/3RDPARTY.HOL"));
  EXPECT_TRUE(fs::exists("GORVO.CFG"));  // Auto Deletion comes only after the entry is out
}

}  // namespace
}  // namespace vz
