#pragma once
// A program directory with LOGS and ERRORS, the state that points at it, and
// a fake clock standing at a known local time.
#include <chrono>
#include <ctime>

#include "TempDir.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "state/ProgramState.h"

namespace qv::test {

// The local time of the given date and time of day.
inline TimePoint LocalTime(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

struct LogFixture {
    LogFixture() {
        SetProgramPaths(state, dir.path());
        EnsureDirectory(state.LogsDir);
        EnsureDirectory(state.ErrorsDir);
    }
    std::string Read(const std::string& path) const { return ReadFileOrEmpty(path); }

    TempDir dir;
    ProgramState state;
    // Thursday, March 14, 2002, 09:05.
    FakeClock clock{LocalTime(2002, 3, 14, 9, 5)};
};

}  // namespace qv::test
