#include "app/announce.h"

#include <string>
#include <string_view>

#include "app/directories.h"
#include "app/igm_config.h"
#include "sys/probes.h"
#include "sys/text_file.h"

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

void WriteLine(TextFile& file, std::string_view text) {
  WriteText(file, text);
  WriteLineEnd(file);
}

}  // namespace

void AnnounceInDailyNews() {
  const std::string newsName = LordFile("LOGNOW.TXT");
  if (!FileExists(newsName)) return;
  TextFile news;
  BindFile(news, newsName);
  OpenForAppending(news);
  for (std::string_view line : DailyNewsLines) WriteLine(news, line);
  CloseFile(news);
}

void AnnounceInBar() {
  const std::string barFileName = LordFile("bar.txt");
  if (!FileExists(barFileName)) return;
  TextFile bar;
  TextFile backup;
  OpenRewrite(bar, backup, barFileName, LordFile("GORVO.BAK"));
  // The new bar: old lines 3 to 18 (empty past the old end), then the new messages. Lines are
  // carried over whole, however long.
  ShortText line;
  for (int i = 0; i < 2; ++i) {
    ReadLineStart(bar, line);
    SkipRestOfLine(bar);
  }
  for (int i = 0; i < 16; ++i) {
    ReadLineStart(bar, line);
    WriteText(backup, line);
    CopyRestOfLine(bar, backup);
  }
  for (std::string_view message : BarLines) WriteLine(backup, message);
  // Closed before the new bar takes its name: some systems refuse to rename over an open file.
  CloseFile(bar);
  CommitReplacement(backup);
}

void AnnounceIgm() {
  AnnounceInDailyNews();
  AnnounceInBar();
}

}  // namespace vz
