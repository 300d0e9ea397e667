/*
 * Checks the runtime's global state: the exit code and error address, their text report and
 * process exit code, the pending I/O error in its tested and automatic forms, the exit handler
 * chain and the user notes, plus the errno to DOS number table. RuntimeTest resets Runtime before
 * and after each test, because every test changes the same global. Halting calls throw
 * ProgramHalt, which the tests catch in place of an ended process.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "sys/runtime.h"

namespace vz {
namespace {

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() { ResetRuntime(); }
  ~RuntimeTest() override { ResetRuntime(); }
};

TEST_F(RuntimeTest, DefaultReportNamesTheErrorAndItsPlaceInUpperCaseHex) {
  Runtime.ExitCode = 2;
  Runtime.ErrorAddr = {0xBEEF, 0x00AB};
  // The code prints as three decimal digits, and the address as segment:offset with four
  // upper-case hex digits each.
  EXPECT_EQ(DefaultErrorReport(), "Runtime error 002 at BEEF:00AB.\n");
  Runtime.ExitCode = 0x1F5;  // only the low byte is reported and returned
  // 0x1F5 is 501; its low byte 0xF5 is 245.
  EXPECT_EQ(DefaultErrorReport(), "Runtime error 245 at BEEF:00AB.\n");
  EXPECT_EQ(ProcessExitCode(), 245);
  // An unset address means no error to report, so the text is empty.
  Runtime.ErrorAddr = {};
  EXPECT_EQ(DefaultErrorReport(), "");
}

TEST_F(RuntimeTest, RunErrorSetsTheCodeAndAFixedAddressOfItsPlace) {
  // Where is taken on the RunError line because the recorded offset is that line's number, and the
  // segment comes from AddressOf.
  Where here = Where::current(); EXPECT_THROW(RunError(run_error::BadNumericFormat), ProgramHalt);
  EXPECT_EQ(Runtime.ExitCode, 106);
  EXPECT_TRUE(Runtime.ErrorAddr.IsSet());
  EXPECT_EQ(Runtime.ErrorAddr.Segment, AddressOf(here).Segment);
  EXPECT_EQ(Runtime.ErrorAddr.Offset, here.line());
  char expected[64];
  std::snprintf(expected, sizeof expected, "Runtime error 106 at %04X:%04X.\n", AddressOf(here).Segment,
                here.line());
  EXPECT_EQ(DefaultErrorReport(), expected);

  EXPECT_THROW(Halt(0), ProgramHalt);  // an end on request has no address and no report
  EXPECT_EQ(DefaultErrorReport(), "");
  EXPECT_THROW(Halt(255), ProgramHalt);
  EXPECT_EQ(ProcessExitCode(), 255);
}

TEST_F(RuntimeTest, TestedAndAutomaticForms) {
  SetIoError(run_error::FileNotFound);
  SetIoError(run_error::FileAccessDenied);  // the first failure is the one that counts
  EXPECT_EQ(TakeIoResult(), 2);
  // Taking the code clears it, so a second take gives 0.
  EXPECT_EQ(TakeIoResult(), 0);
  CheckIo();  // nothing pending: goes on
  SetIoError(run_error::HardwareFailure);
  // CheckIo turns a pending code into a halt with that code as exit code, and clears it.
  EXPECT_THROW(CheckIo(), ProgramHalt);
  EXPECT_EQ(Runtime.ExitCode, 162);
  EXPECT_EQ(Runtime.PendingError, 0);
}

// Shared between the handlers and the test. Each handler restores the predecessor saved when it
// was installed, so ExitProc forms a chain.
std::vector<std::string> calls;
ExitHandler firstPredecessor = nullptr;
ExitHandler secondPredecessor = nullptr;

void FirstHandler() {
  calls.push_back("first, pending " + std::to_string(Runtime.PendingError));
  Runtime.ExitProc = firstPredecessor;
}
void SecondHandler() {
  calls.push_back("second");
  Runtime.ExitProc = secondPredecessor;  // puts its predecessor back before it fails
  RunError(run_error::FileNotOpenForOutput);
}

TEST_F(RuntimeTest, TheChainRunsNewestFirstAndAFailingHandlerHandsOn) {
  calls.clear();
  firstPredecessor = Runtime.ExitProc;
  Runtime.ExitProc = FirstHandler;
  secondPredecessor = Runtime.ExitProc;
  Runtime.ExitProc = SecondHandler;
  EXPECT_THROW(RunError(run_error::FileNotFound), ProgramHalt);
  // Set after the halt, yet FirstHandler records pending 0: by the time it runs, the pending code
  // has been cleared.
  Runtime.PendingError = 5;

  RunExitHandlers();
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first, pending 0"}));
  // FirstHandler put back the ExitProc found after ResetRuntime, which leaves the chain empty.
  EXPECT_EQ(Runtime.ExitProc, nullptr);
  EXPECT_EQ(Runtime.ExitCode, 105);  // the handler's own error is now the program's
  EXPECT_TRUE(Runtime.ErrorAddr.IsSet());
  EXPECT_EQ(ProcessExitCode(), 105);
}

TEST_F(RuntimeTest, UserNotesAreLinesInTheirOrderUntilReset) {
  EXPECT_EQ(UserNotesText(), "");
  // Each note becomes a line prefixed with "vazazizi: ", in the order added.
  AddUserNote("3RDPARTY.DAT and 3rdparty.dat are both here");
  AddUserNote("ERROR.LOG could not be written");
  EXPECT_EQ(UserNotesText(),
            "vazazizi: 3RDPARTY.DAT and 3rdparty.dat are both here\nvazazizi: ERROR.LOG could not be written\n");
  ResetRuntime();
  EXPECT_EQ(UserNotesText(), "");
}

struct ErrnoCase {
  int err;
  int dos;
};

TEST(DosErrorFromErrno, MapsSystemErrorsToDosNumbers) {
  // Several errno values share one DOS number; EACCES, EPERM, EISDIR and EEXIST all give 5, and 0
  // maps to 0.
  for (ErrnoCase c : {ErrnoCase{0, 0}, ErrnoCase{ENOENT, 2}, ErrnoCase{ENOTDIR, 3}, ErrnoCase{EMFILE, 4},
                      ErrnoCase{ENFILE, 4}, ErrnoCase{EACCES, 5}, ErrnoCase{EPERM, 5}, ErrnoCase{EISDIR, 5},
                      ErrnoCase{EEXIST, 5}, ErrnoCase{ENOSPC, 101}, ErrnoCase{EDQUOT, 101},
                      ErrnoCase{EROFS, 150}, ErrnoCase{EIO, 162}})
    EXPECT_EQ(DosErrorFromErrno(c.err), c.dos) << c.err;
}

}  // namespace
}  // namespace vz
