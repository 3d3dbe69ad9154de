// datetime_test.cpp - the local date and time: a set one that runs with the virtual clock
// through the calendar, refused settings, and the system clock's local time.
#include "winhost.h"

#include <gtest/gtest.h>

#include <chrono>

#include <ctime>
#include <string>
#include <thread>

namespace {

// Everything DosGetDate and DosGetTime report, in one comparable record.
struct Reading {
    int year, month, day, dayofweek, hour, minute, second, hsecond;
    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& r) {
    return out << r.year << '-' << r.month << '-' << r.day << " (" << r.dayofweek << ") " << r.hour
               << ':' << r.minute << ':' << r.second << '.' << r.hsecond;
}

Reading Read() {
    DOSDATE date{};
    DOSTIME time{};
    DosGetDate(&date);
    DosGetTime(&time);
    return {date.year, date.month,  date.day,    date.dayofweek,
            time.hour, time.minute, time.second, time.hsecond};
}

class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::Reset();
        win::UseVirtualClock(true);
    }
    void TearDown() override { win::Reset(); }
};

TEST_F(DateTimeTest, SetTimeRunsWithTheVirtualClockThroughTheCalendar) {
    struct Case {
        win::LocalDateTime start;
        uint32_t ms;
        Reading expected;
    };
    const Case cases[] = {
        {{1980, 1, 1, 0, 0, 0}, 0, {1980, 1, 1, 2, 0, 0, 0, 0}},
        {{2024, 1, 1, 12, 0, 0}, 250, {2024, 1, 1, 1, 12, 0, 0, 25}},
        {{2024, 1, 1, 12, 0, 59}, 1999, {2024, 1, 1, 1, 12, 1, 0, 99}},
        {{2024, 1, 1, 12, 59, 59}, 1000, {2024, 1, 1, 1, 13, 0, 0, 0}},
        {{2024, 2, 28, 23, 59, 59}, 1000, {2024, 2, 29, 4, 0, 0, 0, 0}}, // leap day
        {{2024, 2, 29, 23, 59, 59}, 1000, {2024, 3, 1, 5, 0, 0, 0, 0}},
        {{2023, 2, 28, 23, 59, 59}, 1000, {2023, 3, 1, 3, 0, 0, 0, 0}},  // no leap day
        {{2000, 2, 28, 23, 59, 59}, 1000, {2000, 2, 29, 2, 0, 0, 0, 0}}, // 400-year rule
        {{2024, 4, 30, 23, 59, 59}, 1000, {2024, 5, 1, 3, 0, 0, 0, 0}},
        {{1999, 12, 31, 23, 59, 59}, 1000, {2000, 1, 1, 6, 0, 0, 0, 0}},
        {{2024, 2, 28, 23, 0, 0}, 90'061'000, {2024, 3, 1, 5, 0, 1, 1, 0}}, // 1 d 1 h 1 min 1 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start.year << '-' << c.start.month << '-'
                                        << c.start.day << " + " << c.ms << " ms");
        ASSERT_TRUE(win::SetLocalDateTime(c.start));
        win::AdvanceClock(c.ms);
        EXPECT_EQ(Read(), c.expected);
    }
}

TEST_F(DateTimeTest, SetTimeStandsStillUntilTheClockMoves) {
    ASSERT_TRUE(win::SetLocalDateTime({2024, 6, 15, 8, 30, 0}));
    const Reading first = Read();
    EXPECT_EQ(Read(), first);
    // Small steps add up exactly, with readings in between.
    for (int i = 0; i < 8; ++i) {
        win::AdvanceClock(125);
        Read();
    }
    EXPECT_EQ(Read(), (Reading{2024, 6, 15, 6, 8, 30, 1, 0}));
}

// Walks every day of the range one clock day at a time against the C library's calendar.
// The tick count wraps around 2^32 many times on the way.
TEST_F(DateTimeTest, EveryDayFrom1980To2099MatchesTheCLibrary) {
    ASSERT_TRUE(win::SetLocalDateTime({1980, 1, 1, 12, 0, 0}));
    time_t t = 315'576'000; // 1980-01-01 12:00:00 UTC
    for (;;) {
        std::tm tm{};
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        if (tm.tm_year + 1900 > 2099) {
            break;
        }
        const Reading expected{
            tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, 12, 0, 0, 0};
        ASSERT_EQ(Read(), expected);
        win::AdvanceClock(86'400'000);
        t += 86'400;
    }
}

TEST_F(DateTimeTest, RefusesImpossibleSettingsAndKeepsTheCurrentOne) {
    ASSERT_TRUE(win::SetLocalDateTime({2024, 6, 15, 8, 30, 0}));
    const Reading before = Read();
    const win::LocalDateTime refused[] = {
        {1979, 12, 31, 23, 59, 59}, {2100, 1, 1, 0, 0, 0},       {2023, 2, 29, 0, 0, 0},
        {2024, 2, 30, 0, 0, 0},     {2024, 4, 31, 0, 0, 0},      {2024, 0, 1, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0},     {2024, 1, 0, 0, 0, 0},       {2024, 1, 32, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0},     {2024, 1, 1, -1, 0, 0},      {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60},     {2024, 1, 1, 0, 0, -1},      {-2024, 1, 1, 0, 0, 0},
        {2024, -1, 1, 0, 0, 0},     {2024, 1, 1 << 20, 0, 0, 0},
    };
    for (const win::LocalDateTime& w : refused) {
        SCOPED_TRACE(testing::Message() << w.year << '-' << w.month << '-' << w.day << ' ' << w.hour
                                        << ':' << w.minute << ':' << w.second);
        EXPECT_FALSE(win::SetLocalDateTime(w));
        EXPECT_EQ(Read(), before);
    }
    for (const win::LocalDateTime& w :
         {win::LocalDateTime{1980, 1, 1, 0, 0, 0}, win::LocalDateTime{2099, 12, 31, 23, 59, 59},
          win::LocalDateTime{2000, 2, 29, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << w.year << '-' << w.month << '-' << w.day);
        EXPECT_TRUE(win::SetLocalDateTime(w));
        const Reading r = Read();
        EXPECT_EQ((Reading{r.year, r.month, r.day, 0, r.hour, r.minute, r.second, 0}),
                  (Reading{w.year, w.month, w.day, 0, w.hour, w.minute, w.second, 0}));
    }
}

// The system clock's local time, read between two readings of the same clock (time() may
// use a coarser clock that lags a whole second at the turn of one).
time_t Now() {
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

// The reading is the local time of one second between the two readings of the clock,
// compared field by field with localtime_r: no mktime, so the hour a daylight-saving change
// repeats or skips cannot make it ambiguous.
void ExpectSystemTime() {
    const time_t before = Now();
    const Reading r = Read();
    const time_t after = Now();
    bool matched = false;
    for (time_t t = before; t <= after && !matched; ++t) {
        std::tm tm{};
        ASSERT_NE(localtime_r(&t, &tm), nullptr);
        matched = r.year == tm.tm_year + 1900 && r.month == tm.tm_mon + 1 && r.day == tm.tm_mday &&
                  r.hour == tm.tm_hour && r.minute == tm.tm_min && r.second == tm.tm_sec &&
                  r.dayofweek == tm.tm_wday;
    }
    EXPECT_TRUE(matched) << r << " is not the local time of a second from " << before << " to "
                         << after;
    EXPECT_LE(r.hsecond, 99);
}

TEST_F(DateTimeTest, SystemClockGivesTheLocalTimeUntilATimeIsSet) {
    ExpectSystemTime();
    ASSERT_TRUE(win::SetLocalDateTime({1990, 5, 1, 0, 0, 0}));
    win::UseSystemDateTime();
    ExpectSystemTime();
    ASSERT_TRUE(win::SetLocalDateTime({1990, 5, 1, 0, 0, 0}));
    win::Reset();
    ExpectSystemTime();
}

// The local time of a second is kept for that second: a reading in the next one is its own.
TEST_F(DateTimeTest, SystemClockReadingsFollowTheSeconds) {
    ExpectSystemTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ExpectSystemTime();
}

TEST_F(DateTimeTest, NullRecordsAreIgnored) {
    DosGetDate(nullptr);
    DosGetTime(nullptr);
}

} // namespace
