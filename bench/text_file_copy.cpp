// A million-entry other-places list: scanning it line by line, and copying it whole through a
// crash-safe replacement, with the memory the copy takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <sys/resource.h>

#include "sys/text_file.h"
#include "tests/support/headless.h"

namespace {

constexpr int Entries = 1000000;

// The process's peak resident size so far, as getrusage reports it; the peak never falls, so a
// difference between two readings shows only growth past the earlier peak.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A list of `Entries` two-line entries, written once per run of the benchmark program.
struct ListFile {
  vz::test::TempDirectory directory;
  size_t bytes = 0;
  ListFile() {
    std::FILE* out = std::fopen("3rdparty.dat", "wb");
    for (int i = 0; i < Entries; ++i)
      bytes += static_cast<size_t>(std::fprintf(out, "C:\\DOORS\\IGM%06d\\IGM%06d.EXE *\r\n`2Module number %d\r\n", i, i, i));
    std::fclose(out);
  }
};

// A function-local static, so the file is written on the first call only, before either timing
// loop, and both benchmarks share it.
ListFile& List() {
  static ListFile list;
  return list;
}

void BM_ScanList(benchmark::State& state) {
  ListFile& list = List();
  for (auto _ : state) {
    vz::TextFile file;
    vz::BindFile(file, "3RDPARTY.DAT");
    vz::OpenForReading(file);
    vz::ShortText line;
    size_t lines = 0;
    while (!vz::AtEndOfFile(file)) {
      vz::ReadLine(file, line);
      ++lines;
    }
    vz::CloseFile(file);
    benchmark::DoNotOptimize(lines);
  }
  // Throughput counts the whole file once per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.bytes));
}
BENCHMARK(BM_ScanList)->Unit(benchmark::kMillisecond);

void BM_CopyListThroughReplacement(benchmark::State& state) {
  ListFile& list = List();
  const long peakBefore = PeakKilobytes();
  for (auto _ : state) {
    vz::TextFile in;
    vz::TextFile out;
    vz::OpenRewrite(in, out, "3RDPARTY.DAT", "3RDPARTY.HOL");
    vz::ShortText line;
    while (!vz::AtEndOfFile(in)) {
      vz::ReadLineStart(in, line);
      vz::WriteText(out, line);
      vz::CopyRestOfLine(in, out);
    }
    vz::CommitReplacement(out);
    vz::CloseFile(in);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.bytes));
  state.counters["file_MB"] = static_cast<double>(list.bytes) / 1e6;
  // Growth across all iterations together. It is zero when the copy stays under a peak already
  // reached earlier in the run.
  state.counters["peak_growth_KB"] = static_cast<double>(PeakKilobytes() - peakBefore);
}
BENCHMARK(BM_CopyListThroughReplacement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
