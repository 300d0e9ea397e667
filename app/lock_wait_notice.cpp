#include "app/lock_wait_notice.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/console.h"
#include "sys/file_lock.h"

namespace vz {

namespace {

constexpr uint8_t NoticeColour = 0x0E;  // yellow on black

// The row the notice covers while it shows, and what that row held; row 0 while none shows.
int noticeRow = 0;
std::array<Cell, ScreenColumns> coveredRow{};

// The row below what was written last: the cursor's when it starts a row, else the next one
// (the bottom row when there is none).
int RowForNotice() {
  const int row = CursorRow();
  return CursorColumn() == 1 ? row : std::min(row + 1, ScreenRows);
}

void ShowLockWait(const LockWait& wait) {
  if (!wait.Waiting) {
    if (noticeRow == 0) return;
    for (int column = 1; column <= ScreenColumns; ++column) CellAt(column, noticeRow) = coveredRow[column - 1];
    noticeRow = 0;
    return;
  }
  if (noticeRow == 0) {
    noticeRow = RowForNotice();
    for (int column = 1; column <= ScreenColumns; ++column) coveredRow[column - 1] = CellAt(column, noticeRow);
  }
  std::string text = "  Waiting: another program is changing these files";
  if (wait.HolderPid > 0) {
    text += " (process " + std::to_string(wait.HolderPid);
    if (!wait.HolderProgram.empty()) text += ", " + wait.HolderProgram;
    text += ")";
  }
  text.resize(ScreenColumns, ' ');
  for (int column = 1; column <= ScreenColumns; ++column)
    CellAt(column, noticeRow) = Cell{static_cast<uint8_t>(text[column - 1]), NoticeColour};
}

}  // namespace

void ShowLockWaits() {
  noticeRow = 0;
  SetLockWaitNotice(ShowLockWait);
}

}  // namespace vz
