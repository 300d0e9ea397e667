// A fresh installer for each test: headless console, fake clock, a temporary current directory,
// and the installer's run-wide state reset.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless.h"

namespace vz::test {

class InstallerTest : public ::testing::Test {
 protected:
  InstallerTest();
  ~InstallerTest() override;

  // Runs an action; returns the exit code when it ended the program, -1 when it returned.
  int RunToEnd(const std::function<void()>& action);

  // The screen's rows without trailing blanks.
  std::vector<std::string> ScreenLines() const;
  // True when the screen shows these rows one under another (compared without trailing blanks).
  ::testing::AssertionResult ScreenShows(const std::vector<std::string>& rows) const;
  // The same for the screen as it stood at the n-th key read (from 0).
  ::testing::AssertionResult ScreenAtKeyShows(size_t keyRead, const std::vector<std::string>& rows) const;

  Headless headless;
  TempDirectory dir;
};

}  // namespace vz::test
