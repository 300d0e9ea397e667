/*
 * Per-test fixture for the installer. Construction and destruction both reset the installer's
 * run-wide state; lock-wait notices are shown during the test and unset after it. RunToEnd turns
 * the ProgramHalt that ends a program into its exit code. The screen checks gather trimmed rows,
 * either live or as recorded at a key read, and look for the wanted rows as one consecutive run.
 */
#include "tests/support/installer_fixture.h"

#include "app/igm_config.h"
#include "app/lock_wait_notice.h"
#include "sys/file_lock.h"
#include "sys/runtime.h"

namespace vz::test {

InstallerTest::InstallerTest() {
  ResetInstallerState();
  ShowLockWaits();
}

InstallerTest::~InstallerTest() {
  ResetInstallerState();
  SetLockWaitNotice(nullptr);
}

int InstallerTest::RunToEnd(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramHalt&) {
    // A thrown ProgramHalt means the program ended, so the result is the exit code Runtime holds
    // at that moment.
    return Runtime.ExitCode;
  }
  return -1;
}

std::vector<std::string> InstallerTest::ScreenLines() const {
  std::vector<std::string> lines;
  for (int row = 1; row <= ScreenRows; ++row) lines.push_back(TrimmedRow(row));
  return lines;
}

namespace {
// Success when `lines` hold `rows` one under another; otherwise the screen, for the failure message.
::testing::AssertionResult Shows(const std::vector<std::string>& lines, const std::vector<std::string>& rows) {
  // Slides a window the size of `rows` down the screen. For 25 lines and 3 wanted rows, `first`
  // runs from 0 to 22.
  for (size_t first = 0; first + rows.size() <= lines.size(); ++first) {
    bool all = true;
    for (size_t i = 0; i < rows.size() && all; ++i) all = lines[first + i] == rows[i];
    if (all) return ::testing::AssertionSuccess();
  }
  auto failure = ::testing::AssertionFailure() << "the screen shows:\n";
  // Rows 1 to 9 get a leading space so that the bars line up.
  for (size_t row = 0; row < lines.size(); ++row) failure << (row + 1 < 10 ? " " : "") << row + 1 << "|" << lines[row] << "\n";
  return failure;
}
}  // namespace

::testing::AssertionResult InstallerTest::ScreenShows(const std::vector<std::string>& rows) const { return Shows(ScreenLines(), rows); }

::testing::AssertionResult InstallerTest::ScreenAtKeyShows(size_t keyRead, const std::vector<std::string>& rows) const {
  const auto& screens = headless.display.ScreensAtKeyReads();
  // An index past the recorded screens fails with the count instead of reading out of range.
  if (keyRead >= screens.size()) return ::testing::AssertionFailure() << "only " << screens.size() << " key reads";
  std::vector<std::string> lines;
  for (int row = 1; row <= ScreenRows; ++row) lines.push_back(TrimmedRow(screens[keyRead], row));
  return Shows(lines, rows);
}

}  // namespace vz::test
