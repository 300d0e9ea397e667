// The error report: after a run-time error, a report with a copy of the screen is appended to
// ERROR.LOG in the current directory and the error screen shows what happened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_text.h"

namespace vz {

extern ShortText ProgramTitle;  // named by the report when set; empty in this program

// Makes ErrorExitHandler the head of the exit-handler chain (once, early at start).
void InstallErrorHandler();
void ErrorExitHandler();

// The 15-character class text directly followed by the description.
std::string DescribeError(int16_t errorNumber);
std::string HexWord(uint16_t value);
bool LogFileFound(std::string_view fileName);

struct CalendarDate {
  int Month, Day, Year;
};
CalendarDate TodaysDate();

}  // namespace vz
