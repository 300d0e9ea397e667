/*
 * Runs the program's screen and keyboard in a Windows console. Enter records the console's modes,
 * code pages and cursor in a file-level record and creates the program's own screen buffer. It
 * also installs a control handler, a crash filter and a SIGABRT handler, each ending in
 * GiveBackConsole, so the console is restored once whichever way the process leaves. Present
 * drains pending input, then Draw copies the cells to the program buffer only when they changed,
 * and waits block on the input handle and a wake event. Key records become code page 437 keys in a
 * queue that ReadKey and KeyAvailable read, and none of this acts until Enter has succeeded.
 */
#include "console/windows/windows_console_display.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <string>

#include "base/cp437_glyphs.h"
#include "console/keys.h"
#include "sys/platform.h"
#include "sys/runtime.h"

namespace vz {

namespace {

// What the console was when the program took it: put back on every way out, from the program's
// end, from the handler of a closing window and from a crash.
struct SavedConsole {
  HANDLE Input = nullptr;
  HANDLE Output = nullptr;
  DWORD InputMode = 0;
  DWORD OutputMode = 0;
  UINT InputCodePage = 0;
  UINT OutputCodePage = 0;
  CONSOLE_CURSOR_INFO Cursor{};
  // Holds 1 while the program holds the console; whoever restores it first exchanges it to 0.
  volatile LONG Taken = 0;
};
SavedConsole saved;
// Auto-reset, created once by the first Enter and never closed.
HANDLE wakeEvent = nullptr;  // set by the control handler, so a wait notices Ctrl-Break at once

void GiveBackConsole() {
  // The exchange lets exactly one caller restore, even when the control handler's thread and the
  // main thread race. A zero code page is not set back.
  if (InterlockedExchange(&saved.Taken, 0) == 0) return;
  SetConsoleActiveScreenBuffer(saved.Output);
  SetConsoleMode(saved.Input, saved.InputMode);
  SetConsoleMode(saved.Output, saved.OutputMode);
  if (saved.InputCodePage != 0) SetConsoleCP(saved.InputCodePage);
  if (saved.OutputCodePage != 0) SetConsoleOutputCP(saved.OutputCodePage);
  SetConsoleCursorInfo(saved.Output, &saved.Cursor);
}

}  // namespace

BOOL WINAPI ConsoleControlHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      BreakRequested = 1;
      if (wakeEvent != nullptr) SetEvent(wakeEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // The process is ended after this returns: stop as for a Ctrl-C, and wait while the program
      // unwinds (a rewrite's temporary file removed) and ends itself.
      BreakRequested = 1;
      if (wakeEvent != nullptr) SetEvent(wakeEvent);
      // Polls every 20 ms until Leave or another restore clears Taken, or the grace runs out;
      // returning FALSE then passes the event on so the process is ended.
      const ULONGLONG until = GetTickCount64() + ClosingConsoleGraceMilliseconds;
      while (InterlockedCompareExchange(&saved.Taken, 0, 0) != 0 && GetTickCount64() < until) Sleep(20);
      GiveBackConsole();
      return FALSE;
    }
    default:
      return TRUE;  // a logoff reaches only services, and is another user's
  }
}

namespace {

LONG WINAPI CrashFilter(EXCEPTION_POINTERS*) {
  GiveBackConsole();
  // Continues the search, so the usual crash handling still follows the restore.
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort(), as an uncaught exception ends in, raises SIGABRT instead of a Windows exception.
void AbortHandler(int) { GiveBackConsole(); }

struct ExtendedKey {
  WORD VirtualKey;
  uint8_t Scan;
};
// Virtual keys that carry no character, mapped to the PC scan codes that KeyFromRecord returns
// with character 0.
constexpr std::array<ExtendedKey, 22> ExtendedKeys = {{
    {VK_HOME, scan::Home}, {VK_UP, scan::Up}, {VK_PRIOR, scan::PageUp}, {VK_LEFT, scan::Left},
    {VK_RIGHT, scan::Right}, {VK_END, scan::End}, {VK_DOWN, scan::Down}, {VK_NEXT, scan::PageDown},
    {VK_INSERT, scan::Insert}, {VK_DELETE, scan::Delete},
    {VK_F1, scan::F1}, {VK_F2, scan::F2}, {VK_F3, scan::F3}, {VK_F4, scan::F4}, {VK_F5, scan::F5},
    {VK_F6, scan::F6}, {VK_F7, scan::F7}, {VK_F8, scan::F8}, {VK_F9, scan::F9}, {VK_F10, scan::F10},
    {VK_F11, scan::F11}, {VK_F12, scan::F12},
}};

}  // namespace

std::optional<Key> KeyFromRecord(const KEY_EVENT_RECORD& record) {
  if (!record.bKeyDown) return std::nullopt;
  const wchar_t character = record.uChar.UnicodeChar;
  if (character != 0) {
    const int byte = UnicodeToCp437(static_cast<char32_t>(character));
    // Control characters pass through by value before the code page 437 check, so they are never
    // dropped.
    if (character < 32) return Key{static_cast<uint8_t>(character), 0};  // Enter, Esc, Backspace, Ctrl-C...
    if (byte < 0) return std::nullopt;  // no code page 437 character: dropped
    return Key{static_cast<uint8_t>(byte), 0};
  }
  // A record with no character is looked up only here; a virtual key outside the table is ignored.
  for (const ExtendedKey& key : ExtendedKeys)
    if (key.VirtualKey == record.wVirtualKeyCode) return Key{0, key.Scan};
  return std::nullopt;  // Shift, Ctrl, Alt and the locks alone
}

CHAR_INFO CharInfoOf(const Cell& cell) {
  CHAR_INFO info{};
  info.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.Character));
  info.Attributes = static_cast<WORD>(cell.Attribute & 0x7F);  // the blink bit is not shown
  return info;
}

WindowsConsoleDisplay::WindowsConsoleDisplay(HANDLE input, HANDLE output, Clock& clock)
    : input_(input), output_(output), clock_(clock) {}

WindowsConsoleDisplay::~WindowsConsoleDisplay() {
  // Restores only if Leave has not, and closes the program buffer in any case.
  if (entered_) GiveBackConsole();
  if (buffer_ != nullptr) CloseHandle(buffer_);
}

bool WindowsConsoleDisplay::Enter() {
  DWORD inputMode = 0, outputMode = 0;
  // Nothing is changed until both handles prove to be consoles. The record is filled before Taken
  // is set and before the handlers are installed, so no handler restores half-recorded values.
  if (!GetConsoleMode(input_, &inputMode) || !GetConsoleMode(output_, &outputMode)) return false;
  saved.Input = input_;
  saved.Output = output_;
  saved.InputMode = inputMode;
  saved.OutputMode = outputMode;
  saved.InputCodePage = GetConsoleCP();
  saved.OutputCodePage = GetConsoleOutputCP();
  GetConsoleCursorInfo(output_, &saved.Cursor);
  // Created but not made active; Draw or SaveUserScreen activates it.
  buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer_ == INVALID_HANDLE_VALUE) {
    buffer_ = nullptr;
    return false;
  }
  // If the event cannot be created, Wait waits on input alone, and a Ctrl-Break is noticed only
  // when input or the deadline wakes it.
  if (wakeEvent == nullptr) wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  InterlockedExchange(&saved.Taken, 1);
  SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);
  SetUnhandledExceptionFilter(CrashFilter);
  std::signal(SIGABRT, AbortHandler);
  // Keys one by one, unechoed; window size changes reported; Ctrl-C reaches the handler.
  SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | ENABLE_PROCESSED_INPUT);
  entered_ = true;
  return true;
}

void WindowsConsoleDisplay::Leave(const ConsoleState& console) {
  // entered_ is cleared first, so a second call and the destructor do nothing more.
  if (!entered_) return;
  entered_ = false;
  if (onProgramBuffer_) {
    // The user's screen comes back with the program's last screen written onto it.
    ActivateUserBuffer();
    // Finds the last row holding a visible glyph, ignoring colour; row 1 is written even when
    // every row is blank.
    int last = ScreenRows;
    while (last > 1) {
      bool blank = true;
      for (int column = 1; column <= ScreenColumns && blank; ++column) {
        const Cell& cell = console.ScreenCells[(last - 1) * ScreenColumns + column - 1];
        blank = cell.Character == ' ' || cell.Character == 0 || cell.Character == 255;
      }
      if (!blank) break;
      --last;
    }
    WriteUserText(console, 1, last, true);
  }
  GiveBackConsole();
  // Forgets the state pointer so that a later resize event cannot draw from it.
  last_ = nullptr;
}

// Writes each row as text at the cursor, trailing spaces dropped, ended by CR LF so the console
// scrolls as usual. Coloured rows go out as runs of equal attribute, with the blink bit removed,
// one attribute change and one write per run: "AB" in 0x1F then "C" in 0x07 makes two runs. The
// console's attribute is put back before each CR LF. A firstRow above lastRow writes nothing.
void WindowsConsoleDisplay::WriteUserText(const ConsoleState& console, int firstRow, int lastRow, bool coloured) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output_, &info);
  for (int row = firstRow; row <= lastRow; ++row) {
    int end = ScreenColumns;
    while (end > 0 && console.ScreenCells[(row - 1) * ScreenColumns + end - 1].Character == ' ') --end;
    int column = 1;
    while (column <= end) {
      const uint8_t attribute = console.ScreenCells[(row - 1) * ScreenColumns + column - 1].Attribute & 0x7F;
      std::wstring run;
      while (column <= end &&
             (!coloured || (console.ScreenCells[(row - 1) * ScreenColumns + column - 1].Attribute & 0x7F) == attribute)) {
        run += static_cast<wchar_t>(Cp437ToUnicode(console.ScreenCells[(row - 1) * ScreenColumns + column - 1].Character));
        ++column;
      }
      if (coloured) SetConsoleTextAttribute(output_, attribute);
      DWORD written = 0;
      WriteConsoleW(output_, run.data(), static_cast<DWORD>(run.size()), &written, nullptr);
    }
    if (coloured) SetConsoleTextAttribute(output_, info.wAttributes);
    DWORD written = 0;
    WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
  }
}

// Switching to the program buffer forgets what it was thought to show, so the next Draw rewrites
// every cell and the cursor.
void WindowsConsoleDisplay::ActivateProgramBuffer() {
  if (onProgramBuffer_) return;
  SetConsoleActiveScreenBuffer(buffer_);
  onProgramBuffer_ = true;
  shownValid_ = false;
  shownCursor_ = -1;
  tooSmallShown_ = false;
}

void WindowsConsoleDisplay::ActivateUserBuffer() {
  if (!onProgramBuffer_) return;
  SetConsoleActiveScreenBuffer(output_);
  onProgramBuffer_ = false;
}

// Measures the window, not the buffer. When the window is too small, the buffer is grown to at
// least the screen in each direction, keeping any larger size, and the window is asked for exactly
// the screen. Failures of those two calls are ignored, and the result is measured again. A
// dimension still below the screen gives false, with the measured size left in `columns` and
// `rows`.
bool WindowsConsoleDisplay::WindowFits(int& columns, int& rows) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer_, &info)) ConsoleGone();
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns >= ScreenColumns && rows >= ScreenRows) return true;
  // Try to grow the buffer and the window first; a console that cannot grow gets the request.
  COORD size{static_cast<SHORT>(std::max<int>(info.dwSize.X, ScreenColumns)),
             static_cast<SHORT>(std::max<int>(info.dwSize.Y, ScreenRows))};
  SetConsoleScreenBufferSize(buffer_, size);
  SMALL_RECT window{0, 0, ScreenColumns - 1, ScreenRows - 1};
  SetConsoleWindowInfo(buffer_, TRUE, &window);
  if (!GetConsoleScreenBufferInfo(buffer_, &info)) ConsoleGone();
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return columns >= ScreenColumns && rows >= ScreenRows;
}

void WindowsConsoleDisplay::Present(const ConsoleState& console) {
  // Only the pointer is kept, so the state must stay alive until the next Present or Leave, since
  // a resize event redraws from it.
  last_ = &console;
  if (!entered_) return;
  // Input comes first, so a queued resize is handled before this frame is drawn.
  TakeInput();
  Draw(console);
}

void WindowsConsoleDisplay::Draw(const ConsoleState& console) {
  // This also brings back the program buffer after RestoreUserScreen.
  ActivateProgramBuffer();
  int columns = 0, rows = 0;
  if (!WindowFits(columns, rows)) {
    DrawTooSmall(columns, rows);
  } else {
    // Leaving the request screen forces a full rewrite, since the request overwrote the cells.
    if (tooSmallShown_) {
      tooSmallShown_ = false;
      shownValid_ = false;
    }
    if (!shownValid_ || console.ScreenCells != shown_) {
      std::array<CHAR_INFO, CellCount> cells;
      std::transform(console.ScreenCells.begin(), console.ScreenCells.end(), cells.begin(), CharInfoOf);
      SMALL_RECT area{0, 0, ScreenColumns - 1, ScreenRows - 1};
      if (!WriteConsoleOutputW(buffer_, cells.data(), COORD{ScreenColumns, ScreenRows}, COORD{0, 0}, &area))
        ConsoleGone();
      shown_ = console.ScreenCells;
      shownValid_ = true;
    }
    if (console.Column != shownColumn_ || console.Row != shownRow_) {
      // Console coordinates are 0-based, the program's 1-based.
      SetConsoleCursorPosition(buffer_, COORD{static_cast<SHORT>(console.Column - 1), static_cast<SHORT>(console.Row - 1)});
      shownColumn_ = console.Column;
      shownRow_ = console.Row;
    }
    const int visible = console.CursorVisible ? 1 : 0;
    if (visible != shownCursor_) {
      // Shown, the cursor is an underline: the cell's last two of sixteen scan lines.
      CONSOLE_CURSOR_INFO cursor{13, console.CursorVisible ? TRUE : FALSE};
      SetConsoleCursorInfo(buffer_, &cursor);
      shownCursor_ = visible;
    }
  }
  // The console sounds a bell written to it, and moves no cursor for it.
  for (DWORD written = 0; bells_ > 0; --bells_) WriteConsoleW(buffer_, L"\a", 1, &written, nullptr);
}

void WindowsConsoleDisplay::DrawTooSmall(int columns, int rows) {
  // Drawn once per too-small spell; a resize event, or a window that fits again, clears the flag.
  if (tooSmallShown_) return;
  // Builds a window-sized array of light grey blanks on black, with the request lines laid in from
  // the top left, each byte cast directly to a UTF-16 unit.
  std::vector<CHAR_INFO> blank(static_cast<size_t>(std::max(columns, 1) * std::max(rows, 1)), CharInfoOf(Cell{' ', 0x07}));
  const std::vector<std::string> lines = EnlargeRequestLines(Name(), columns, rows);
  for (size_t row = 0; row < lines.size(); ++row)
    for (size_t column = 0; column < lines[row].size(); ++column)
      blank[row * static_cast<size_t>(columns) + column].Char.UnicodeChar = static_cast<WCHAR>(lines[row][column]);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(buffer_, &info);
  SMALL_RECT area = info.srWindow;
  WriteConsoleOutputW(buffer_, blank.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                      &area);
  CONSOLE_CURSOR_INFO hidden{13, FALSE};
  SetConsoleCursorInfo(buffer_, &hidden);
  // Cursor visibility and position are made unknown, so both are sent again once the window fits.
  shownCursor_ = -1;
  shownColumn_ = shownRow_ = 0;
  tooSmallShown_ = true;
}

// Counted here and written on the next Draw.
void WindowsConsoleDisplay::Bell() { ++bells_; }

void WindowsConsoleDisplay::SaveUserScreen(const ConsoleState& console) {
  if (!entered_) return;
  // What the program wrote before the save (such as "loading..") belongs on the user's screen.
  ActivateUserBuffer();
  // Writes the rows above the cursor row; with the cursor on row 1, nothing is written.
  WriteUserText(console, 1, console.Row - 1, false);
  ActivateProgramBuffer();
}

void WindowsConsoleDisplay::RestoreUserScreen(const ConsoleState&) {
  if (!entered_) return;
  // Only switches buffers; the next Present switches back, since Draw activates the program
  // buffer.
  ActivateUserBuffer();
}

void WindowsConsoleDisplay::ConsoleGone() {
  // entered_ is cleared before the restore so that Leave and the destructor do not restore again.
  entered_ = false;
  GiveBackConsole();
  RunError(run_error::HardwareFailure);
}

void WindowsConsoleDisplay::TakeInput() {
  // Reads in batches of 64 until the console reports no events left, so it never blocks.
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &waiting)) ConsoleGone();
    if (waiting == 0) return;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, records, 64, &got)) ConsoleGone();
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        // A size change redraws at once from the last presented state when the program buffer is
        // showing.
        tooSmallShown_ = false;
        shownValid_ = false;
        if (onProgramBuffer_ && last_ != nullptr) Draw(*last_);
      } else if (record.EventType == KEY_EVENT) {
        const std::optional<Key> key = KeyFromRecord(record.Event.KeyEvent);
        if (!key) continue;
        if (key->Code == KeyCtrlC) {
          BreakRequested = 1;  // Ctrl-C typed while the console keeps it as a key
          continue;
        }
        // A held key's record carries a repeat count: a count of 3 queues the key three times, and
        // a count of 0 still queues it once.
        for (WORD repeat = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); repeat > 0; --repeat)
          keys_.push_back(*key);
      }
    }
  }
}

void WindowsConsoleDisplay::Wait(std::optional<SteadyTime> deadline, bool forKey) {
  for (;;) {
    TakeInput();
    // A pending break ends a key wait as a key would.
    if (forKey && (!keys_.empty() || BreakRequested != 0)) return;
    const SteadyTime now = clock_.SteadyNow();
    if (deadline && now >= *deadline) return;
    DWORD timeout = INFINITE;
    if (deadline) {
      // Rounded up so the wait never ends early: 1.2 ms left waits 2 ms, and the clamp keeps it
      // below INFINITE. The input handle stays signalled while input waits, so the loop takes that
      // input and checks again.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout = static_cast<DWORD>(std::clamp<int64_t>(left, 0, 0x7FFFFFFF));
    }
    HANDLE waited[2] = {input_, wakeEvent};
    WaitForMultipleObjects(wakeEvent != nullptr ? 2 : 1, waited, FALSE, timeout);
  }
}

void WindowsConsoleDisplay::WaitUntil(SteadyTime deadline) {
  // Without the console there is no input to service, so the clock just sleeps.
  if (!entered_) {
    clock_.SleepUntil(deadline);
    return;
  }
  Wait(deadline, false);
}

Key WindowsConsoleDisplay::ReadKey() {
  if (!entered_) RunError(run_error::HardwareFailure);
  Wait(std::nullopt, true);
  // An empty queue after the wait means a break ended it, and a default Key is returned.
  if (keys_.empty()) return Key{};  // Ctrl-Break: the console acts on it
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool WindowsConsoleDisplay::KeyAvailable() {
  if (!entered_) return false;
  TakeInput();
  // A pending break counts as available, so a polling loop reaches ReadKey and its empty key.
  return !keys_.empty() || BreakRequested != 0;
}

}  // namespace vz
