// Any bytes, as a file, and a change chosen by the first bytes (an append, a filter by the
// entry's rule or by the lines' places, a window of lines, a file written whole): the change's
// unified diff, applied the way `patch` applies it, gives exactly the bytes that making the change
// gives. The diff never changes the file it describes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/uninstall.h"
#include "sys/change_diff.h"
#include "sys/file_change.h"
#include "sys/posix/posix_file_system.h"
#include "sys/runtime.h"

namespace {

// Sync reports success without doing anything, so each run skips flushing to disk; every other
// call is PosixFileSystem's own.
class UnflushedFileSystem : public vz::PosixFileSystem {
 public:
  int Sync(int) override { return 0; }
};

// __builtin_trap is not tied to NDEBUG, so a failed check stops the run as a crash in every build.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void WriteBytes(const char* name, std::string_view bytes) {
  int handle = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(handle >= 0);
  // An empty input still leaves a created, truncated, empty file; a short write counts as failure
  // rather than being retried.
  Check(bytes.empty() || write(handle, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  close(handle);
}

std::string ReadBytes(const char* name) {
  std::string bytes;
  int handle = open(name, O_RDONLY);
  Check(handle >= 0);
  char buffer[65536];
  ssize_t got;
  while ((got = read(handle, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  close(handle);
  return bytes;
}

// Lines split after each LF, as patch splits them; the last may have none.
std::vector<std::string_view> PatchLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // For example "a\nb" gives "a\n" and "b", and an empty text gives no lines at all, so no
  // returned line is ever empty.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

long Number(std::string_view& text) {
  long value = 0;
  // At least one digit is required; the digits read are taken off the front of text.
  Check(!text.empty() && text[0] >= '0' && text[0] <= '9');
  while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    value = value * 10 + (text[0] - '0');
    text.remove_prefix(1);
  }
  return value;
}

// "-12,3" or "-12" (a count of 1).
void Range(std::string_view& text, char mark, long& start, long& count) {
  Check(!text.empty() && text[0] == mark);
  text.remove_prefix(1);
  start = Number(text);
  // With no comma the count stays 1, as unified diffs write a one-line range without it.
  count = 1;
  if (!text.empty() && text[0] == ',') {
    text.remove_prefix(1);
    count = Number(text);
  }
}

// The diff applied to `old` strictly: every context and removed line must be there.
std::string Applied(std::string_view old, std::string_view diff) {
  // An empty diff stands for no change.
  if (diff.empty()) return std::string(old);
  const std::vector<std::string_view> oldLines = PatchLines(old);
  const std::vector<std::string_view> lines = PatchLines(diff);
  // Two file header lines come first, then at least one hunk line.
  Check(lines.size() >= 3 && lines[0].starts_with("--- ") && lines[1].starts_with("+++ "));
  std::string result;
  size_t next = 0;  // the next old line
  size_t at = 2;
  while (at < lines.size()) {
    std::string_view header = lines[at++];
    Check(header.starts_with("@@ "));
    header.remove_prefix(3);
    long oldStart, oldCount, newStart, newCount;
    Range(header, '-', oldStart, oldCount);
    Check(header.starts_with(" "));
    header.remove_prefix(1);
    Range(header, '+', newStart, newCount);
    Check(header == " @@\n");
    // In "@@ -3,2 +3,1 @@" the hunk starts at old index 2; with a count of 0, as in "@@ -3,0 +4,2
    // @@", the start names the line the insertion follows, so the index is 3.
    const size_t first = static_cast<size_t>(oldCount == 0 ? oldStart : oldStart - 1);
    // Hunks must come in order without overlapping; first may equal the line count so that a hunk
    // can insert at the end.
    Check(first >= next && first <= oldLines.size());
    // Old lines before the hunk are copied unchanged.
    for (; next < first; ++next) result += oldLines[next];
    long oldSeen = 0, newSeen = 0;
    while (at < lines.size() && !lines[at].starts_with("@@ ")) {
      // Lines from PatchLines are never empty, so index 0 always exists.
      const char mark = lines[at][0];
      std::string_view content = lines[at].substr(1);
      ++at;
      Check(content.ends_with('\n'));
      // The no-newline marker follows the line it belongs to and takes the LF off that line's
      // content.
      if (at < lines.size() && lines[at] == "\\ No newline at end of file\n") {
        content.remove_suffix(1);
        ++at;
      }
      if (mark == ' ' || mark == '-') {
        Check(next < oldLines.size() && oldLines[next] == content);
        ++next;
        ++oldSeen;
      }
      if (mark == ' ' || mark == '+') {
        result += content;
        ++newSeen;
      }
      // An unknown mark has touched neither side by now, and it traps here.
      Check(mark == ' ' || mark == '-' || mark == '+');
    }
    // The header's counts must match the lines the hunk actually holds.
    Check(oldSeen == oldCount && newSeen == newCount);
  }
  // Old lines after the last hunk are copied unchanged.
  for (; next < oldLines.size(); ++next) result += oldLines[next];
  return result;
}

vz::FileChange ChangeFor(uint8_t choice, uint8_t parameter) {
  vz::FileChange change;
  change.Name = "list.txt";
  change.TemporaryName = "list.hol";
  // Choices 4, 9, 14 and so on all fall to the default.
  switch (choice % 5) {
    case 0:
      change.Kind = vz::ChangeKind::Append;
      change.Lines = {"appended", ""};
      break;
    case 1:
      // The assignment replaces every field, so both names are set again after it.
      change = vz::EntryRemovalChange();
      change.Name = "list.txt";
      change.TemporaryName = "list.hol";
      break;
    case 2:
      change.Kind = vz::ChangeKind::Filter;
      // Every fate, held lines too, by the lines' places and first bytes.
      change.Rule = [count = 0u, parameter](std::string_view line) mutable {
        const unsigned first = line.empty() ? 0u : static_cast<uint8_t>(line[0]);
        constexpr vz::LineFate Fates[] = {vz::LineFate::Keep, vz::LineFate::Drop, vz::LineFate::Hold,
                                          vz::LineFate::DropWithHeld};
        // count lives across calls, so each line's fate depends on its place: with parameter 1, a
        // first line "a" (97) gives (0+97+1)%4 = 2, Hold.
        return vz::LineVerdict{Fates[(count++ + first + parameter) % 4], false};
      };
      change.Lines = {"after"};
      break;
    case 3:
      change.Kind = vz::ChangeKind::Window;
      // First runs 1 to 5 and Count 0 to 19; parameter 7 gives First 3 and Count 1.
      change.First = 1 + parameter % 5;
      change.Count = parameter / 5 % 20;
      change.Lines = {"end 1", "end 2"};
      break;
    default:
      change.Kind = vz::ChangeKind::WriteWhole;
      // The second line holds 0 to 3 "b"s, so it may be empty.
      change.Lines = {"a", std::string(parameter % 4, 'b'), "", "0"};
      break;
  }
  return change;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // It is made once per process, under /dev/shm when that is writable; if mkdtemp fails the path
  // is empty and the check below traps.
  static const std::string directory = [] {
    std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vz-change-diff-fuzz-XXXXXX";
    return std::string(mkdtemp(path.data()) != nullptr ? path.c_str() : "");
  }();
  static const bool removedAtExit = std::atexit([] {
    for (const char* name : {"list.txt", "list.hol"}) unlink((directory + "/" + name).c_str());
    rmdir(directory.c_str());
  }) == 0;
  Check(removedAtExit);
  // The starting directory is saved once so that each input can return to it.
  static const std::string original = [] {
    char path[4096];
    return std::string(getcwd(path, sizeof path) != nullptr ? path : "");
  }();
  static UnflushedFileSystem fileSystem;
  vz::SetFileSystem(&fileSystem);
  // With fewer than two bytes no change can be chosen.
  if (size < 2) return 0;
  Check(!directory.empty() && !original.empty() && chdir(directory.c_str()) == 0);
  const vz::FileChange change = ChangeFor(data[0], data[1]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  vz::ResetRuntime();
  try {
    WriteBytes("list.txt", bytes);
    std::string diff;
    // The diff is gathered before the change is made, and the next check proves that writing it
    // left the file as it was.
    vz::WriteChangeDiff(change, "list.txt", [&](std::string_view piece) { diff += piece; });
    Check(ReadBytes("list.txt") == bytes);
    vz::ApplyChange(change);
    // Applying the diff to the original bytes must give exactly what ApplyChange wrote.
    Check(Applied(bytes, diff) == ReadBytes("list.txt"));
  } catch (const vz::ProgramHalt&) {
    __builtin_trap();  // nothing here may fail
  }
  // The next input starts from the original directory again.
  Check(chdir(original.c_str()) == 0);
  return 0;
}
