#include "app/minimum_fights.h"

#include <string_view>

#include "app/igm_config.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/edit_field.h"
#include "console/pipe_codes.h"
#include "console/screen_save.h"

namespace vz {

namespace {

bool IsDigit(uint8_t key) { return key >= '0' && key <= '9'; }

bool IsNumber(std::string_view text) {
  for (char c : text)
    if (!IsDigit(static_cast<uint8_t>(c))) return false;
  return true;
}

}  // namespace

void SetMinimumFights() {
  WriteCodedLine("");
  MoveCursor(3, 15);
  WriteCoded("`3Enter mininmum fight to play (1-100): ");
  CursorOn();
  WritePiped("|B5|15");
  // GORVO.EXE reads a number here: only digits are typed, and a value read from GORVO.CFG that is
  // something else is shown, but Enter keeps the field until it is a number (or empty). The
  // range is not checked.
  const int column = CursorColumn();
  const int row = CursorRow();
  for (;;) {
    EditField(IgmConfig.MinimumFights, '.', 3, 3, false, IsDigit);
    if (IsNumber(IgmConfig.MinimumFights)) break;
    WriteChar(7);
    MoveCursor(column, row);
  }
  WritePiped("|B0");
  CursorOff();
  ApplyChange(MinimumFightsChange());
}

FileChange MinimumFightsChange() {
  // Only an empty value is replaced ("1"); the field lets only digits through.
  if (IgmConfig.MinimumFights.empty()) IgmConfig.MinimumFights.push_back('1');
  return IgmConfigChange("gorvo.cfg");
}

}  // namespace vz
