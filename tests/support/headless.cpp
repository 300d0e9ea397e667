/*
 * Provides the fake clock, the scripted display, the host and the fixture for console tests, plus
 * helpers that read screen rows and whole files. The display takes keys from a queue stamped with
 * steady times. When a key is due later, the display makes the clock jump to it, so waits cost
 * nothing. The clock moves steady time and time of day together.
 */
#include "tests/support/headless.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "console/ansi_sequence.h"
#include "sys/runtime.h"

namespace vz::test {

using namespace std::chrono;

FakeClock::FakeClock() {
  // Steady time starts 1000 hours after the zero time point, so keys queued by Press and
  // PressExtended, stamped SteadyTime{}, are already due.
  steady_ = SteadyTime{} + hours(1000);
  SetDate(1999, 1, 19);
  SetTimeOfDay(12, 0, 0, 0);
}

LocalDateTime FakeClock::LocalNow() {
  LocalDateTime now = date_;
  // Converts milliseconds since midnight: 45296789 ms gives hour 12, minute 34, second 56,
  // hundredth 78.
  auto total = duration_cast<milliseconds>(timeOfDay_).count();
  now.Hour = static_cast<int>(total / 3600000);
  now.Minute = static_cast<int>(total / 60000 % 60);
  now.Second = static_cast<int>(total / 1000 % 60);
  now.Hundredth = static_cast<int>(total / 10 % 100);
  return now;
}

void FakeClock::SetTimeOfDay(int hour, int minute, int second, int hundredth) {
  timeOfDay_ = hours(hour) + minutes(minute) + seconds(second) + milliseconds(10 * hundredth);
}

void FakeClock::SetDate(int year, int month, int day) {
  date_.Year = year;
  date_.Month = month;
  date_.Day = day;
}

void FakeClock::Advance(nanoseconds by) {
  steady_ += by;
  timeOfDay_ += by;
  if (timeOfDay_ >= hours(24)) {
    timeOfDay_ -= hours(24);  // the date stays: tests of midnight only look at the time of day
  }
}

void FakeClock::SleepUntil(SteadyTime deadline) {
  ++sleeps_;
  // A deadline already past still counts as a sleep but adds nothing to Slept.
  if (deadline <= steady_) return;
  auto by = deadline - steady_;
  slept_ += by;
  Advance(by);
}

void HeadlessDisplay::Type(std::string_view text) {
  for (char c : text) Press(static_cast<uint8_t>(c));
}

void HeadlessDisplay::Press(uint8_t code) {
  script_.push_back({Key{code, 0}, SteadyTime{}});
}

void HeadlessDisplay::PressExtended(uint8_t scan) { script_.push_back({Key{0, scan}, SteadyTime{}}); }

void HeadlessDisplay::PressAt(milliseconds at, Key key) {
  script_.push_back({key, clock_.SteadyNow() + at});
}

Key HeadlessDisplay::ReadKey() {
  // The screen is recorded before the script is checked, so a read that throws ScriptExhausted
  // also leaves its screen in ScreensAtKeyReads.
  screensAtKeyReads_.push_back(Console.ScreenCells);
  if (script_.empty()) throw ScriptExhausted();
  Scripted next = script_.front();
  script_.pop_front();
  if (next.at > clock_.SteadyNow()) clock_.SleepUntil(next.at);  // waiting for the key
  return next.key;
}

bool HeadlessDisplay::KeyAvailable() {
  // A key stamped later than now is not available yet, although ReadKey would still return it
  // after jumping the clock.
  return !script_.empty() && script_.front().at <= clock_.SteadyNow();
}

bool HeadlessHost::Enter() {
  said.push_back("enter");
  return takes;
}

void HeadlessHost::Leave(const ConsoleState& console) { said.push_back("leave: " + TrimmedRow(console.ScreenCells, 1)); }

bool HeadlessHost::KeyAvailable() {
  // Every call counts as a look. At look number breakAtLook the break flag is set, and from then
  // on every look reports a key. With breakAtLook 0 this never happens, because the
  // pre-incremented count is at least 1.
  if (++looks == breakAtLook) BreakRequested = 1;
  return BreakRequested != 0 || inner_.KeyAvailable();
}

Headless::Headless() {
  ResetRuntime();
  SetClock(&clock);
  StartConsole(display);
  ResetAnsiState();
}

Headless::~Headless() {
  SetClock(nullptr);
  Console.Screen = nullptr;
  BreakRequested = 0;
  ResetRuntime();
}

TempDirectory::TempDirectory() {
#ifdef _WIN32
  // Windows has no mkdtemp: a name of its own, made where none is.
  for (unsigned attempt = static_cast<unsigned>(GetTickCount() ^ GetCurrentProcessId());; ++attempt) {
    // Taking the attempt modulo 1000000 keeps names to six digits. The loop goes on until
    // create_directory makes a new directory, so names already taken are skipped.
    path_ = std::filesystem::temp_directory_path() / ("vz-test-" + std::to_string(attempt % 1000000));
    if (std::filesystem::create_directory(path_)) break;
  }
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "vz-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
#endif
  // The previous directory is restored before removal in the destructor, so the process is not
  // left inside a deleted directory.
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // Make everything removable again (tests make files and directories read-only).
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string RowText(int row) { return RowText(row, 1, ScreenColumns); }

std::string RowText(int row, int column, int length) {
  std::string text;
  // Columns past ScreenColumns are dropped, so RowText(1, 75, 10) on 80 columns gives the 6
  // characters of columns 75 to 80.
  for (int c = column; c < column + length && c <= ScreenColumns; ++c)
    text.push_back(static_cast<char>(CellAt(c, row).Character));
  return text;
}

std::string TrimmedRow(int row) { return TrimmedRow(Console.ScreenCells, row); }

std::string TrimmedRow(const ScreenBuffer& screen, int row) {
  std::string text;
  for (int column = 1; column <= ScreenColumns; ++column)
    text.push_back(static_cast<char>(screen[(row - 1) * ScreenColumns + column - 1].Character));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

uint8_t AttributeAt(int column, int row) { return CellAt(column, row).Attribute; }
uint8_t CharacterAt(int column, int row) { return CellAt(column, row).Character; }

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vz::test
