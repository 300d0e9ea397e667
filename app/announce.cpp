/*
 * Builds the two FileChange values that announce the IGM: lines added to the end of LORD's news
 * log, and a window of the old bar file followed by new lines. Each change is applied only when
 * its file is found, and a missing file is skipped rather than created by this code.
 */
#include "app/announce.h"

#include <iterator>
#include <string>
#include <string_view>

#include "app/directories.h"
#include "app/igm_config.h"
#include "sys/probes.h"

namespace vz {

namespace {

constexpr std::string_view DailyNewsLines[] = {
    "  `8Strange lights dance over the forest tonight, and the old men at",
    "  `8the inn swear by their ale that `@G`4o`8rvo `@W`4i`8xtel has been installed in",
    "  `8Other Places",
    "                                `2-`0=`2-`0=`2-`0=`2-",
};

constexpr std::string_view BarLines[] = {
    "  `%Plimb", "  `0Dr. Quell!!", "  `%Dr. Quelld", "  `0Vosk!!", "  `%Vosk", "  `2Plimb!!!!!.........",
};

}  // namespace

FileChange DailyNewsChange() {
  FileChange change;
  change.Kind = ChangeKind::Append;
  change.Name = LordFile("LOGNOW.TXT");
  change.Lines.assign(std::begin(DailyNewsLines), std::end(DailyNewsLines));
  return change;
}

// The new bar: old lines 3 to 18 (empty past the old end), then the new messages.
FileChange BarChange() {
  FileChange change;
  change.Kind = ChangeKind::Window;
  change.Name = LordFile("bar.txt");
  change.TemporaryName = LordFile("GORVO.BAK");
  change.First = 3;
  // Sixteen kept lines plus the six BarLines give the bar its 22 lines.
  change.Count = 16;
  change.Lines.assign(std::begin(BarLines), std::end(BarLines));
  return change;
}

void AnnounceInDailyNews() {
  const FileChange news = DailyNewsChange();
  if (FileExists(news.Name)) ApplyChange(news);
}

void AnnounceInBar() {
  const FileChange bar = BarChange();
  if (FileExists(bar.Name)) ApplyChange(bar);
}

// The two notices are independent: a missing news log does not stop the bar change.
void AnnounceIgm() {
  AnnounceInDailyNews();
  AnnounceInBar();
}

}  // namespace vz
