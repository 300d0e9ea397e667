// What starting the program costs, for the whole program in a pseudo-terminal run from a made-up
// IGM directory: the time from its start to the title screen shown, the bytes each frame of the
// "smack enter key" prompt writes, and the CPU time the program spends while the prompt runs
// (user + system time of the program once it has been waited for, a run that quits at the title
// taken off one that lets the prompt run; and, to the nanosecond, the kernel's count of the time
// the program ran while the prompt was on, /proc/PID/schedstat).
//
//   build/bench/start_up_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/igm_sandbox.h"
#include "tests/support/pty_session.h"

namespace {

using namespace vz::e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto PromptTime = 3s;
constexpr int PromptRuns = 3;
constexpr double PromptCpuLimit = 1e-3;  // seconds of CPU in PromptTime

// The time the process has run on a CPU so far, in seconds; -1 where the kernel does not tell.
double RunSeconds(pid_t pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  if (file == nullptr) return -1;
  unsigned long long nanoseconds = 0;
  const bool read = std::fscanf(file, "%llu", &nanoseconds) == 1;
  std::fclose(file);
  return read ? static_cast<double>(nanoseconds) / 1e9 : -1;
}

bool TitleShown(const PtySession& session) {
  return session.RowText(13).find("The IGM Config Program") != std::string::npos &&
         session.CellAt(31, 18).Glyph == U'\u2219' && session.CellAt(47, 18).Glyph == U'\u2219';
}

// CPU time (user + system) of the children this process has waited for, in seconds.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Run {
  double toTitle = 0;       // seconds from fork to the title screen shown
  size_t titleBytes = 0;    // everything written up to then
  double cpu = 0;           // CPU seconds of the whole run
  size_t frames = 0;        // prompt frames seen while it ran
  size_t frameBytes = 0;    // bytes of those frames
  size_t largestFrame = 0;
  double promptCpu = -1;    // CPU seconds while the prompt ran, from the kernel's count
};

// One run: start, wait for the title, let the prompt run for `prompt`, quit with Page Down.
bool RunOnce(const IgmSandbox& sandbox, Clock::duration prompt, Run& run) {
  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = Clock::now();
  PtySession session(sandbox.InIgmDirectory());
  if (!session.WaitUntil([&] { return TitleShown(session); })) return false;
  run.toTitle = std::chrono::duration<double>(Clock::now() - start).count();
  run.titleBytes = session.Output().size();

  // The prompt writes a frame every 60 ms or so; each arrives in a read of its own.
  size_t seen = session.Output().size();
  const double ranBefore = RunSeconds(session.Pid());
  const auto until = Clock::now() + prompt;
  session.WaitUntil(
      [&] {
        const size_t now = session.Output().size();
        if (now != seen) {
          ++run.frames;
          run.frameBytes += now - seen;
          run.largestFrame = std::max(run.largestFrame, now - seen);
          seen = now;
        }
        return Clock::now() >= until;
      },
      std::chrono::duration_cast<std::chrono::milliseconds>(prompt) + 1s);

  if (const double ranAfter = RunSeconds(session.Pid()); ranBefore >= 0 && ranAfter >= 0)
    run.promptCpu = ranAfter - ranBefore;
  session.Send(keys::PageDown);
  if (session.WaitForExit().Code != 0) return false;
  run.cpu = ChildrenCpuSeconds() - cpuBefore;
  return true;
}

// The least CPU a program needs to show the prompt's frames on this machine: one 22-byte
// write and one 60 ms poll() a frame, nothing else, on a pseudo-terminal that is read at once.
double BareFramesCpuSeconds(int frames) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  std::thread reader([master] {
    char buffer[4096];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
  });
  int result[2];
  if (pipe(result) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    pollfd input{slave, POLLIN, 0};
    for (int i = 0; i < frames; ++i) {
      [[maybe_unused]] ssize_t written = write(slave, "\x1b[40G\x1b[97mT\x1b[37me\x1b[32G", 22);
      poll(&input, 1, 60);
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
    [[maybe_unused]] ssize_t sent = write(result[1], &seconds, sizeof seconds);
    _exit(0);
  }
  double seconds = -1;
  if (read(result[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  waitpid(child, nullptr, 0);
  close(result[0]);
  close(result[1]);
  close(slave);
  close(master);  // the reader's read() fails and it ends
  reader.join();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  IgmSandbox sandbox(VZ_PROGRAM_PATH);
  Run warmUp;
  if (!RunOnce(sandbox, 0s, warmUp)) {
    std::fputs("the program did not show its title screen\n", stderr);
    return 1;
  }

  std::vector<double> toTitle, quitAtOnceCpu;
  size_t titleBytes = 0;
  for (int i = 0; i < runs; ++i) {
    Run run;
    if (!RunOnce(sandbox, 0s, run)) return 1;
    toTitle.push_back(run.toTitle);
    titleBytes = run.titleBytes;
    quitAtOnceCpu.push_back(run.cpu);
  }

  std::vector<double> promptCpu, promptRunCpu;
  size_t frames = 0, frameBytes = 0, largestFrame = 0;
  for (int i = 0; i < PromptRuns; ++i) {
    Run run;
    if (!RunOnce(sandbox, PromptTime, run)) return 1;
    promptCpu.push_back(run.cpu);
    promptRunCpu.push_back(run.promptCpu);
    frames += run.frames;
    frameBytes += run.frameBytes;
    largestFrame = std::max(largestFrame, run.largestFrame);
  }

  const double promptSeconds = std::chrono::duration<double>(PromptTime).count();
  const double extraCpu = Median(promptCpu) - Median(quitAtOnceCpu);
  std::printf("start to title screen shown:  median %.1f ms, fastest %.1f ms, slowest %.1f ms (%d runs)\n",
              Median(toTitle) * 1e3, *std::min_element(toTitle.begin(), toTitle.end()) * 1e3,
              *std::max_element(toTitle.begin(), toTitle.end()) * 1e3, runs);
  std::printf("written up to the title screen: %zu bytes (\"loading..\", the switch of screens, the first frame)\n",
              titleBytes);
  // The frames that show the end letter a second time change nothing and write nothing.
  std::printf("attract prompt frame:         %.1f bytes on average, %zu at most (%zu frames written, %.1f a second)\n",
              static_cast<double>(frameBytes) / static_cast<double>(std::max<size_t>(frames, 1)), largestFrame, frames,
              static_cast<double>(frames) / (PromptRuns * promptSeconds));
  std::printf("CPU of a whole run, quit at the title:        median %.2f ms\n", Median(quitAtOnceCpu) * 1e3);
  std::printf("CPU of a whole run, prompt running %.0f s:      median %.2f ms\n", promptSeconds,
              Median(promptCpu) * 1e3);
  std::printf("  so the prompt costs %.2f ms CPU in %.0f s (%.3f %% of one core)\n", extraCpu * 1e3, promptSeconds,
              extraCpu / promptSeconds * 100);
  if (Median(promptRunCpu) >= 0) {
    const double cpu = Median(promptRunCpu);
    std::printf("CPU while the prompt runs %.0f s (kernel's count): median %.3f ms, limit %.1f ms: %.2f x the limit\n",
                promptSeconds, cpu * 1e3, PromptCpuLimit * 1e3, cpu / PromptCpuLimit);
    const int bareFrames = static_cast<int>(static_cast<double>(frames) / PromptRuns);
    const double bare = BareFramesCpuSeconds(bareFrames);
    if (bare > 0)
      std::printf("  the same %d frames as bare write() + poll() on this machine: %.3f ms (the program: %.2f x that)\n",
                  bareFrames, bare * 1e3, cpu / bare);
  } else {
    std::printf("CPU while the prompt runs: /proc/PID/schedstat missing, no ratio\n");
  }
  return 0;
}
