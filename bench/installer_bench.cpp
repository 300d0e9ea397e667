// How Uninstall and Install's listing scale with the size of LORD's list: the whole dialogue runs
// headless on a 3RDPARTY.DAT of 1,000, 100,000 and 1,000,000 entries. Each run is a child process,
// so its peak memory is its own. awk writing the same filtered copy, in the same run, is the
// yardstick: Uninstall may take at most half of awk's time. The CPU times are shown beside the
// wall times: on a shared machine they vary less, and Uninstall's wall time also holds the
// flushes to disk of its crash-safe replacement, which awk does not make. The last column is the
// floor of that replacement: the same bytes only read, written, flushed and renamed, with no
// line looked at.
//
//   build/bench/installer_bench [entries...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/igm_config.h"
#include "app/install.h"
#include "app/uninstall.h"
#include "console/console.h"
#include "sys/runtime.h"
#include "tests/support/headless.h"

namespace {

namespace fs = std::filesystem;
using namespace vz;

struct Measure {
  double seconds = 0;
  double cpuSeconds = 0;  // user + system, its own children included
  long peakKilobytes = 0;
};

// Runs `work` in a child process; its wall time and peak resident memory.
Measure InChild(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    try {
      work();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKilobytes = usage.ru_maxrss;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  m.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "run failed\n");
  return m;
}

void WriteList(const fs::path& file, long entries, bool withIgm) {
  std::ofstream out(file, std::ios::binary);
  for (long i = 0; i < entries; ++i) {
    out << "/bbs/igms/module" << i << "/MODULE.EXE *\r\n`2Module `0number " << i << "\r\n";
    if (withIgm && i == entries / 2) out << "/bbs/igms/gorvo/GORVO.EXE *\r\n`@G`4orvo `@W`4ixtel\r\n";
  }
}

// The list copied in 64 KiB pieces to a new file, flushed and renamed over a copy of it.
void CopyFlushRename(const fs::path& from, const fs::path& work) {
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open((work / "floor.tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> piece(64 * 1024);
  ssize_t got = 0;
  while ((got = read(in, piece.data(), piece.size())) > 0)
    if (write(out, piece.data(), static_cast<size_t>(got)) != got) std::_Exit(1);
  if (got < 0 || fsync(out) != 0) std::_Exit(1);
  close(out);
  close(in);
  if (std::rename((work / "floor.tmp").c_str(), (work / "floor.dat").c_str()) != 0) std::_Exit(1);
}

// Each field's median over the rounds; the peak memory is the largest.
Measure Median(std::vector<Measure> rounds) {
  auto median = [&](double Measure::*field) {
    std::sort(rounds.begin(), rounds.end(), [&](const Measure& a, const Measure& b) { return a.*field < b.*field; });
    return rounds[rounds.size() / 2].*field;
  };
  Measure m;
  m.seconds = median(&Measure::seconds);
  m.cpuSeconds = median(&Measure::cpuSeconds);
  for (const Measure& round : rounds) m.peakKilobytes = std::max(m.peakKilobytes, round.peakKilobytes);
  return m;
}

void PrepareInstaller(const fs::path& work) {
  ResetInstallerState();
  fs::current_path(work);
  ProgramDir = (work / "igm").string() + "/";
  IgmConfig.LordDirectory = (work / "lord").string() + "/";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {1000, 100000, 1000000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  }
  const fs::path work = fs::temp_directory_path() / ("vz-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "lord");
  fs::create_directories(work / "igm");
  const fs::path list = work / "lord" / "3RDPARTY.DAT";
  const fs::path pristine = work / "pristine.dat";

  constexpr double AwkLimit = 0.5;
  constexpr int Rounds = 5;
  const bool haveAwk = std::system("command -v awk >/dev/null 2>&1") == 0;
  if (!haveAwk) std::printf("awk is missing here: no yardstick, no ratio\n");
  std::printf("Uninstall, awk and the floor: medians of %d rounds taken in turn\n", Rounds);
  std::printf("%10s %8s %9s %9s %10s %10s %10s %8s %8s %10s %10s %7s %8s %9s\n", "entries", "file MB", "uninst s",
              "uninst MB", "install s", "install MB", "uninst CPU", "awk s", "awk CPU", "uninst/awk", "CPU ratio",
              "limit", "floor s", "floor/awk");
  for (long entries : sizes) {
    WriteList(pristine, entries, true);
    const double megabytes = static_cast<double>(fs::file_size(pristine)) / 1e6;

    // Install's listing: every name is shown, as none is the IGM's, then the entry is added.
    WriteList(list, entries, false);
    Measure install = InChild([&] {
      vz::test::Headless headless;
      PrepareInstaller(work);
      if (FindOtherPlacesEntry()) std::_Exit(2);
    });

    // The Uninstall, awk and the floor in turn, Rounds times: each figure is the median of its
    // rounds, so a moment of load on a shared machine moves one round, not the ratio.
    std::vector<Measure> uninstalls, awks, floors;
    for (int round = 0; round < Rounds; ++round) {
      fs::copy_file(pristine, list, fs::copy_options::overwrite_existing);
      uninstalls.push_back(InChild([&] {
        vz::test::Headless headless;
        PrepareInstaller(work);
        headless.display.Press(' ');  // MORE
        headless.display.Press('n');  // no Auto Deletion
        if (!RemoveOtherPlacesEntry()) std::_Exit(2);
      }));
      if (haveAwk) awks.push_back(InChild([&] {
        std::string command = "awk 'skip{skip=0;next} toupper($0)~/GORVO\\.EXE/{skip=1;next} {print}' " +
                              pristine.string() + " > " + (work / "awk.out").string();
        std::_Exit(std::system(command.c_str()) == 0 ? 0 : 1);
      }));
      fs::copy_file(pristine, work / "floor.dat", fs::copy_options::overwrite_existing);
      floors.push_back(InChild([&] { CopyFlushRename(pristine, work); }));
    }
    const Measure uninstall = Median(uninstalls);
    const Measure awk = haveAwk ? Median(awks) : Measure{};
    const Measure floor = Median(floors);

    std::printf("%10ld %8.1f %9.3f %9.1f %10.3f %10.1f %10.3f", entries, megabytes, uninstall.seconds,
                static_cast<double>(uninstall.peakKilobytes) / 1024.0, install.seconds,
                static_cast<double>(install.peakKilobytes) / 1024.0, uninstall.cpuSeconds);
    if (haveAwk) {
      const double ratio = uninstall.seconds / awk.seconds;
      std::printf(" %8.3f %8.3f %10.2f %10.2f %7.2f %8.3f %9.2f %s\n", awk.seconds, awk.cpuSeconds, ratio,
                  uninstall.cpuSeconds / awk.cpuSeconds, AwkLimit, floor.seconds, floor.seconds / awk.seconds,
                  ratio <= AwkLimit ? "ok" : "OVER");
    } else {
      std::printf(" %8s %8s %10s %10s %7.2f %8.3f %9s\n", "-", "-", "-", "-", AwkLimit, floor.seconds, "-");
    }
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return 0;
}
