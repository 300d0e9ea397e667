#include "tests/support/installer_fixture.h"

#include "app/igm_config.h"
#include "sys/runtime.h"

namespace vz::test {

InstallerTest::InstallerTest() { ResetInstallerState(); }

InstallerTest::~InstallerTest() { ResetInstallerState(); }

int InstallerTest::RunToEnd(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramHalt&) {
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
bool Shows(const std::vector<std::string>& lines, const std::vector<std::string>& rows) {
  for (size_t first = 0; first + rows.size() <= lines.size(); ++first) {
    bool all = true;
    for (size_t i = 0; i < rows.size() && all; ++i) all = lines[first + i] == rows[i];
    if (all) return true;
  }
  return false;
}
}  // namespace

bool InstallerTest::ScreenShows(const std::vector<std::string>& rows) const { return Shows(ScreenLines(), rows); }

bool InstallerTest::ScreenAtKeyShows(size_t keyRead, const std::vector<std::string>& rows) const {
  const auto& screens = headless.display.ScreensAtKeyReads();
  return keyRead < screens.size() && Shows(screens[keyRead], rows);
}

}  // namespace vz::test
