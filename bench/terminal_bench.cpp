// What the terminal display costs on a real pseudo-terminal: the bytes of a full paint of
// coloured text against the glyph bytes it shows, the bytes of a one-cell change, and the CPU
// time spent while waiting three seconds for a key or in a pause.
//
//   build/bench/terminal_bench
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <pty.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "base/cp437_glyphs.h"
#include "console/console.h"
#include "console/posix/terminal_display.h"
#include "sys/clock.h"
#include "sys/runtime.h"

namespace {

using namespace vz;
using namespace std::chrono_literals;

// Reads everything the display writes, so that it never blocks on a full terminal.
class TerminalReader {
 public:
  explicit TerminalReader(int master) : master_(master), thread_([this] { Run(); }) {}
  ~TerminalReader() { thread_.detach(); }

  // The bytes written since the last call: a marker written behind them shows where they end.
  std::string Take(int slave) {
    const std::string marker = "\x1b]bench-marker\x07";
    [[maybe_unused]] ssize_t ignored = write(slave, marker.data(), marker.size());
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return received_.find(marker) != std::string::npos; });
    std::string taken = received_.substr(0, received_.find(marker));
    received_.erase(0, received_.find(marker) + marker.size());
    return taken;
  }

 private:
  void Run() {
    char buffer[65536];
    for (;;) {
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      std::lock_guard lock(mutex_);
      received_.append(buffer, static_cast<size_t>(got));
      arrived_.notify_all();
    }
  }

  int master_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  std::thread thread_;
};

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

size_t GlyphBytes(const ScreenBuffer& cells) {
  size_t bytes = 0;
  for (const Cell& cell : cells) bytes += Cp437GlyphUtf8(cell.Character).size();
  return bytes;
}

// A screen like the program's: words in a few colours on a background, with box lines.
void PaintColouredText(std::mt19937& random) {
  const char* words[] = {"Install", "Uninstall", "Set", "minimum", "fights", "the", "IGM", "into",
                         "LORD", "\xCD\xCD\xCD\xCD", "\xB0\xB1\xB2", "3RDPARTY.DAT", "(Q)uit"};
  const int colours[] = {7, 15, 14, 11, 10, 12, 9, 13};
  SetBackground(1);
  ClearScreen();
  for (int row = 1; row <= ScreenRows; ++row) {
    MoveCursor(1, row);
    while (CursorRow() == row && CursorColumn() < ScreenColumns - 12) {
      SetForeground(colours[random() % std::size(colours)]);
      WriteText(words[random() % std::size(words)]);
      WriteChar(' ');
    }
  }
}

}  // namespace

int main() {
  winsize size{};
  size.ws_col = ScreenColumns;
  size.ws_row = ScreenRows;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 1;
  }
  TerminalReader reader(master);
  SystemClock systemClock;
  TerminalDisplay display(slave, slave, systemClock, TerminalFeatures{});
  if (!display.Enter()) return 1;
  StartConsole(display);

  std::mt19937 random(1);
  PresentScreen();
  reader.Take(slave);

  // A full paint: the first frame of a new screen, as after a resize.
  PaintColouredText(random);
  PresentScreen();
  const size_t changedScreen = reader.Take(slave).size();
  display.Leave(Console);  // a fresh display paints everything
  reader.Take(slave);
  TerminalDisplay repaint(slave, slave, systemClock, TerminalFeatures{});
  repaint.Enter();
  Console.Screen = &repaint;
  HostClock clock(systemClock, repaint);
  SetClock(&clock);
  repaint.Present(Console);
  const size_t fullPaint = reader.Take(slave).size();
  const size_t glyphs = GlyphBytes(Console.ScreenCells);

  // Every cell in a colour of its own: the most SGR a frame can need.
  for (int i = 0; i < CellCount; ++i) Console.ScreenCells[i] = Cell{static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(i % 256)};
  repaint.Present(Console);
  const size_t allColours = reader.Take(slave).size();

  // One cell, on another row than the cursor, in another colour.
  MoveCursor(1, 1);
  repaint.Present(Console);
  reader.Take(slave);
  CellAt(40, 12) = Cell{'#', 0x4E};
  repaint.Present(Console);
  const std::string oneCell = reader.Take(slave);
  repaint.Present(Console);
  const size_t unchanged = reader.Take(slave).size();

  // Waiting: a key that comes after three seconds, then a pause of three seconds.
  std::thread typist([&] {
    std::this_thread::sleep_for(3s);
    [[maybe_unused]] ssize_t ignored = write(master, "x", 1);
  });
  double cpu = CpuSeconds();
  auto wall = std::chrono::steady_clock::now();
  const int key = GetKey();
  const double keyCpu = CpuSeconds() - cpu;
  const double keyWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  typist.join();
  cpu = CpuSeconds();
  wall = std::chrono::steady_clock::now();
  WaitHundredths(300);
  const double pauseCpu = CpuSeconds() - cpu;
  const double pauseWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();

  repaint.Leave(Console);
  SetClock(nullptr);
  Console.Screen = nullptr;

  std::printf("full paint, coloured text:    %6zu bytes for %zu glyph bytes (%.2f x)\n", fullPaint, glyphs,
              static_cast<double>(fullPaint) / static_cast<double>(glyphs));
  std::printf("  the same as a new screen:   %6zu bytes (only the cells that changed)\n", changedScreen);
  std::printf("full paint, every cell a new colour: %zu bytes\n", allColours);
  std::printf("one cell changed:             %6zu bytes  ", oneCell.size());
  for (char c : oneCell) std::printf(c == 0x1b ? "\\e" : "%c", c);
  std::printf("\nnothing changed:              %6zu bytes\n", unchanged);
  std::printf("waiting for a key (%d) %.2f s: %.6f s CPU\n", key, keyWall, keyCpu);
  std::printf("pause of %.2f s:             %.6f s CPU\n", pauseWall, pauseCpu);
  close(slave);
  return 0;
}
