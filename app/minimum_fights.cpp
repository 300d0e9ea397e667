#include "app/minimum_fights.h"

#include "app/igm_config.h"
#include "console/coded_writer.h"
#include "console/console.h"
#include "console/edit_field.h"
#include "console/pipe_codes.h"
#include "sys/video.h"

namespace vz {

void SetMinimumFights() {
  WriteCodedLine("");
  MoveCursor(3, 15);
  WriteCoded("`3Enter mininmum fight to play (1-100): ");
  CursorOn();
  WritePiped("|B5|15");
  EditField(IgmConfig.MinimumFights, '.', 3, 3);
  WritePiped("|B0");
  CursorOff();
  ApplyChange(MinimumFightsChange());
}

FileChange MinimumFightsChange() {
  // The value is not checked: any three characters are stored; only an empty one becomes "1".
  if (IgmConfig.MinimumFights.empty()) IgmConfig.MinimumFights.push_back('1');
  return IgmConfigChange("gorvo.cfg");
}

}  // namespace vz
