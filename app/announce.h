// Telling LORD's players that the IGM has arrived: the daily news and the bar.
#pragma once

#include "sys/file_change.h"

namespace vz {

void AnnounceIgm();          // AnnounceInDailyNews, then AnnounceInBar
void AnnounceInDailyNews();  // four lines appended to LOGNOW.TXT, when it exists
void AnnounceInBar();        // bar.txt, when it exists, rebuilt to 22 lines

// Those two changes, described (each made only when its file exists).
FileChange DailyNewsChange();
FileChange BarChange();

}  // namespace vz
