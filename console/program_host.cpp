/*
 * Supplies the host clock's sleep, which presents the screen before waiting, and the enlarge
 * request broken into lines.
 */
#include "console/program_host.h"

#include <algorithm>

#include "console/console.h"

namespace vz {

void HostClock::SleepUntil(SteadyTime deadline) {
  PresentScreen();
  host_.WaitUntil(deadline);
}

std::vector<std::string> EnlargeRequestLines(std::string_view name, int columns, int rows) {
  const std::string text = "Please make the " + std::string(name) + " at least " + std::to_string(ScreenColumns) +
                           " x " + std::to_string(ScreenRows) + " (it is " + std::to_string(columns) + " x " +
                           std::to_string(rows) + " now).";
  std::vector<std::string> lines;
  size_t start = 0;
  const size_t width = static_cast<size_t>(std::max(columns, 1));
  // Breaks greedily. Example, 20 columns: the first slice ends at 20, and rfind finds the blank at
  // 15, giving "Please make the". The blank at the slice's end counts too, so a word that exactly
  // fills the width stays whole. A word with no blank ahead is cut at the width, and lines past
  // rows are dropped.
  while (start < text.size() && static_cast<int>(lines.size()) < std::max(rows, 1)) {
    size_t length = std::min(width, text.size() - start);
    if (start + length < text.size()) {
      size_t space = text.rfind(' ', start + length);
      if (space != std::string::npos && space > start) length = space - start;
    }
    lines.push_back(text.substr(start, length));
    start += length;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return lines;
}

}  // namespace vz
