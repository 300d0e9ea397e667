// The coded writer on the texts the program shows: plain, colour-dense and escape-heavy, against
// a plain memcpy of the same bytes into the cells. Each text is 255 bytes (the longest a text
// is) written from (1, 1), so that scrolling stays out of the figures; the listing benchmark
// then shows a whole uninstall listing line, scrolling included.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "console/coded_writer.h"
#include "console/console.h"
#include "tests/support/headless.h"

namespace {

std::string Repeat(const std::string& piece, size_t size = 255) {
  std::string text;
  while (text.size() < size) text += piece;
  text.resize(size);
  return text;
}

const std::string Plain = Repeat("  Gorvo Wixtel's cousin runs the other place, ask for Ezel. ");
const std::string ColourDense = Repeat("`2(`0ab`2) `%cd`r1`@ef`r0`8g");
const std::string AnsiHeavy = Repeat("\x1b[1;31mab\x1b[0;44mcd\x1b[3Cef\x1b[2;5Hg\x1b[K");

void WriteCodedText(benchmark::State& state, const std::string& text) {
  vz::test::Headless headless;
  for (auto _ : state) {
    vz::MoveCursor(1, 1);
    vz::WriteCoded(text);
    benchmark::DoNotOptimize(vz::Console.ScreenCells.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_WriteCodedPlain(benchmark::State& state) { WriteCodedText(state, Plain); }
void BM_WriteCodedColourDense(benchmark::State& state) { WriteCodedText(state, ColourDense); }
void BM_WriteCodedAnsiHeavy(benchmark::State& state) { WriteCodedText(state, AnsiHeavy); }

// The console alone on the same bytes: what the writer adds is the difference.
void BM_WriteTextPlain(benchmark::State& state) {
  vz::test::Headless headless;
  for (auto _ : state) {
    vz::MoveCursor(1, 1);
    vz::WriteText(Plain);
    benchmark::DoNotOptimize(vz::Console.ScreenCells.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Plain.size()));
}

// The floor: the same bytes copied into the cells' memory, no colours, no cursor.
void BM_MemcpyIntoCells(benchmark::State& state) {
  vz::test::Headless headless;
  for (auto _ : state) {
    std::memcpy(vz::Console.ScreenCells.data(), Plain.data(), Plain.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Plain.size()));
}

// One line of the uninstall listing, as a 3RDPARTY.DAT of a million lines shows it: each a
// coded line of its own, scrolling the screen.
void BM_ListingLine(benchmark::State& state) {
  vz::test::Headless headless;
  const std::string line = "  `2(`0123456`2) " + Repeat("@#DO WRITE ZORBO.EXE *NODE*", 60);
  for (auto _ : state) {
    vz::WriteCodedLine(line);
    benchmark::DoNotOptimize(vz::Console.ScreenCells.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

BENCHMARK(BM_WriteCodedPlain);
BENCHMARK(BM_WriteCodedColourDense);
BENCHMARK(BM_WriteCodedAnsiHeavy);
BENCHMARK(BM_WriteTextPlain);
BENCHMARK(BM_MemcpyIntoCells);
BENCHMARK(BM_ListingLine);

}  // namespace

BENCHMARK_MAIN();
