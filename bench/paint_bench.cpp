// What the program writes to paint its screens, for the whole program in a pseudo-terminal
// (xterm-256color, which erases with the current background), next to the fewest bytes a painter
// needs for the same cells and cursor (tests/support/minimal_paint): the title screen (its first
// frame, from a screen in an unknown state; the prompt's first frames may be in it too), the menu
// after Enter at the title, and one arrow key in the menu.
// The write() calls per key are counted by the kernel (/proc/PID/io, syscw).
//
//   build/bench/paint_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/igm_sandbox.h"
#include "tests/support/minimal_paint.h"
#include "tests/support/pty_session.h"

namespace {

using namespace vz::e2e;
using vz::test::CursorPosition;
using vz::test::PaintScreen;
using namespace std::chrono_literals;

constexpr double Limit = 1.1;  // the renderer's bytes may be this many times the minimum

PaintScreen ScreenOf(const PtySession& session) {
  PaintScreen screen;
  for (int row = 1; row <= vz::ScreenRows; ++row) {
    for (int column = 1; column <= vz::ScreenColumns; ++column) {
      const ScreenCell cell = session.CellAt(column, row);
      const int attribute = cell.Attribute();
      screen[(row - 1) * vz::ScreenColumns + column - 1] = {cell.Glyph, attribute >= 0 ? attribute : 0x07};
    }
  }
  return screen;
}

CursorPosition CursorOf(const PtySession& session) { return {session.CursorColumn(), session.CursorRow()}; }

long WriteCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value = 0;
  while (io >> name >> value)
    if (name == "syscw:") return value;
  return -1;
}

// Lets the program finish what it writes: no new output for a while.
void Settle(PtySession& session) {
  size_t seen = session.Output().size();
  for (;;) {
    session.WaitUntil([] { return false; }, 150ms);
    if (session.Output().size() == seen) return;
    seen = session.Output().size();
  }
}

struct Figure {
  std::vector<double> bytes, minimum, writes;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void Report(const char* what, const Figure& figure, bool countWrites) {
  const double bytes = Median(figure.bytes), minimum = Median(figure.minimum);
  const double ratio = bytes / minimum;
  std::printf("%-26s %7.0f bytes, minimum %7.0f: %.2f x (limit %.1f x) %s", what, bytes, minimum, ratio, Limit,
              ratio <= Limit ? "ok" : "OVER");
  if (countWrites) std::printf(", %.0f write(s)", Median(figure.writes));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  Figure title, menu, arrow;
  for (int run = 0; run < runs; ++run) {
    PtySession session(sandbox.InIgmDirectory());
    const bool shown = session.WaitUntil([&] {
      return session.RowText(13).find("The IGM Config Program") != std::string::npos &&
             session.CellAt(47, 18).Glyph == U'\u2219';
    });
    if (!shown) {
      std::fputs("the program did not show its title screen\n", stderr);
      return 1;
    }
    // The first frame is what follows the switch to the program's own screen.
    const std::string& output = session.Output();
    const size_t switched = output.find("\x1b[?1049h");
    if (switched == std::string::npos) return 1;
    title.bytes.push_back(static_cast<double>(output.size() - switched - 8));
    const PaintScreen titleScreen = ScreenOf(session);
    const CursorPosition titleCursor = CursorOf(session);
    title.minimum.push_back(static_cast<double>(vz::test::MinimalPaintFromClear(titleScreen, titleCursor)));

    size_t before = session.Output().size();
    long writes = WriteCalls(session.Pid());
    session.Send(keys::Enter);
    if (!session.WaitForText("uit To Dos")) return 1;
    Settle(session);
    const PaintScreen menuScreen = ScreenOf(session);
    const CursorPosition menuCursor = CursorOf(session);
    menu.bytes.push_back(static_cast<double>(session.Output().size() - before));
    menu.minimum.push_back(
        static_cast<double>(vz::test::MinimalPaintOver(titleScreen, menuScreen, titleCursor, menuCursor)));
    menu.writes.push_back(static_cast<double>(WriteCalls(session.Pid()) - writes));

    before = session.Output().size();
    writes = WriteCalls(session.Pid());
    session.Send(keys::Down);
    Settle(session);
    arrow.bytes.push_back(static_cast<double>(session.Output().size() - before));
    arrow.minimum.push_back(
        static_cast<double>(vz::test::MinimalPaintOver(menuScreen, ScreenOf(session), menuCursor, CursorOf(session))));
    arrow.writes.push_back(static_cast<double>(WriteCalls(session.Pid()) - writes));

    session.Send("q");
    session.WaitForExit();
  }
  std::printf("median of %d runs; the minimum is painted from the screen before (or a clear)\n", runs);
  Report("title screen, first frame", title, false);
  Report("menu after the title", menu, true);
  Report("one arrow key in the menu", arrow, true);
  return 0;
}
