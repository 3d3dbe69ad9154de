// calendar_test.cpp - the calendar against std::chrono civil dates for every day of
// 1900-2099, and the carries, borrows and clamps of NormaliseDateTime.
#include "dateedit.h"
#include "rowname.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>

namespace {

using namespace std::chrono;

// Day numbers count from this date, so 1 January 1900 is day 0 and 31 December 2099 is day 73048:
// 200 years of 365 days plus 49 leap days make 73049 days.
constexpr sys_days kDayZero = sys_days{year{1900} / January / 1};

// Takes the record's own numbering: the year counts from 1900, the month from 0 and the day from
// 1, so (95, 1, 28) is 28 February 1995. The fields not passed stay zero, which makes the time
// midnight. Arguments must fit 16 bits, since the casts would cut a larger value.
DATETIMEREC MakeDate(int nYear, int nMonth, int nDay) {
    DATETIMEREC dt = {};
    dt.nYear = static_cast<int16_t>(nYear);
    dt.nMonth = static_cast<int16_t>(nMonth);
    dt.nDay = static_cast<int16_t>(nDay);
    return dt;
}

// Compares the whole record byte by byte, so the time of day, nWeekday, nYearDay and nDst count as
// well as the date.
bool SameRecord(const DATETIMEREC& a, const DATETIMEREC& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Walks 73049 days and reaches the same record by three routes: directly, by carry and by borrow.
// The assertions are fatal, so one broken rule stops at its first bad date instead of reporting
// thousands.
TEST(Calendar, EveryDayOf1900To2099MatchesTheCivilCalendar) {
    for (sys_days day = kDayZero; day <= sys_days{year{2099} / December / 31}; day += days{1}) {
        const year_month_day ymd{day};
        const int nYear = static_cast<int>(ymd.year()) - 1900;
        const int nMonth = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
        const int nDay = static_cast<int>(static_cast<unsigned>(ymd.day()));
        const int32_t lExpected = (day - kDayZero).count();
        // Zero-based: 1 January is 0, and 31 December is 364, or 365 in a leap year.
        const int nYearDay = (day - sys_days{ymd.year() / January / 1}).count();
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(ymd.year()) << "-" << nMonth + 1 << "-" << nDay);

        DATETIMEREC dt = MakeDate(nYear, nMonth, nDay);
        ASSERT_EQ(NormaliseDateTime(&dt), lExpected);
        // c_encoding counts Sunday as 0 and Saturday as 6, the numbering nWeekday has to share; 1
        // January 1900, a Monday, gives 1.
        ASSERT_EQ(int{dt.nWeekday}, static_cast<int>(weekday{day}.c_encoding()));
        ASSERT_EQ(int{dt.nYearDay}, nYearDay);
        ASSERT_TRUE(dt.nYear == nYear && dt.nMonth == nMonth && dt.nDay == nDay);

        // The canonical record is a fixed point.
        DATETIMEREC dtAgain = dt;
        ASSERT_EQ(NormaliseDateTime(&dtAgain), lExpected);
        ASSERT_TRUE(SameRecord(dtAgain, dt));

        // The same day reached by carrying days past the months of its year, and by
        // borrowing them back from 1 January of the next year.
        DATETIMEREC dtCarried = MakeDate(nYear, 0, nYearDay + 1);
        // 31 December 1995 goes in as 365 January 1995 and has to come out identical to the direct
        // record, weekday and day of year included.
        ASSERT_EQ(NormaliseDateTime(&dtCarried), lExpected);
        ASSERT_TRUE(SameRecord(dtCarried, dt));
        const int cDaysInYear = ymd.year().is_leap() ? 366 : 365;
        // 31 December 1995 becomes day 364 + 1 - 365 = 0 of January 1996. For dates in 2099 the
        // year passed in is 200, one past the range, so the clamp has to judge the date after the
        // borrow and not the year field as given.
        DATETIMEREC dtBorrowed = MakeDate(nYear + 1, 0, nYearDay + 1 - cDaysInYear);
        ASSERT_EQ(NormaliseDateTime(&dtBorrowed), lExpected);
        ASSERT_TRUE(SameRecord(dtBorrowed, dt));
    }
}

// Covers both century rules: 1900 has a 28-day February, 2000 a 29-day one. The month goes in
// zero-based, hence the + 1 for chrono.
TEST(Calendar, DaysInMonthFollowsTheCivilCalendar) {
    for (int nYear = 0; nYear <= 199; ++nYear) {
        for (int nMonth = 0; nMonth < 12; ++nMonth) {
            const year_month_day_last last{year{1900 + nYear} / month(nMonth + 1) /
                                           std::chrono::last};
            ASSERT_EQ(DaysInMonth(nMonth, nYear),
                      static_cast<int>(static_cast<unsigned>(last.day())))
                << nYear << " " << nMonth;
        }
    }
}

// Second, minute, hour, day, month, year.
struct CLOCKDATE {
    // Plain int lets the table hold values such as -1 or kMin without casts; the test narrows them
    // to 16 bits when it fills the record. Months count from 0 and years from 1900 here too.
    int nSecond, nMinute, nHour, nDay, nMonth, nYear;
};

// One input and all that NormaliseDateTime derives from it. In the first row, day 31 of February
// 1995 runs 3 days past the month's 28, giving 3 March, day of year 31 + 28 + 2 = 61.
struct NormaliseCase {
    const char* pszWhat;
    CLOCKDATE in;
    CLOCKDATE out;
    int nWeekday;
    int nYearDay;
    int32_t lDayNumber;
};

// GoogleTest finds this overload by argument type and prints the description instead of the raw
// bytes of the case.
void PrintTo(const NormaliseCase& c, std::ostream* os) {
    *os << c.pszWhat;
}

class NormaliseDateTimeCases : public testing::TestWithParam<NormaliseCase> {};

// Uses non-fatal checks, so a wrong carry shows its effect on all the fields at once. In the row
// for a second before 2000, second -1 becomes 59 and borrows a minute, the borrow runs on through
// hour 23 to day 0 of January, and that is 31 December 1999.
TEST_P(NormaliseDateTimeCases, CarriesBorrowsAndClamps) {
    const NormaliseCase& c = GetParam();
    SCOPED_TRACE(c.pszWhat);
    DATETIMEREC dt = {};
    dt.nSecond = static_cast<int16_t>(c.in.nSecond);
    dt.nMinute = static_cast<int16_t>(c.in.nMinute);
    dt.nHour = static_cast<int16_t>(c.in.nHour);
    dt.nDay = static_cast<int16_t>(c.in.nDay);
    dt.nMonth = static_cast<int16_t>(c.in.nMonth);
    dt.nYear = static_cast<int16_t>(c.in.nYear);
    // This call rewrites dt in place as well as returning the day number, so it has to come before
    // the field checks.
    EXPECT_EQ(NormaliseDateTime(&dt), c.lDayNumber);
    EXPECT_EQ(int{dt.nSecond}, c.out.nSecond);
    EXPECT_EQ(int{dt.nMinute}, c.out.nMinute);
    EXPECT_EQ(int{dt.nHour}, c.out.nHour);
    EXPECT_EQ(int{dt.nDay}, c.out.nDay);
    EXPECT_EQ(int{dt.nMonth}, c.out.nMonth);
    EXPECT_EQ(int{dt.nYear}, c.out.nYear);
    EXPECT_EQ(int{dt.nWeekday}, c.nWeekday);
    EXPECT_EQ(int{dt.nYearDay}, c.nYearDay);
}

// The extremes push the carries past 16 bits. At the minimum, -32768 seconds leave 52 and borrow
// 547 minutes; the minutes then stand at -33315, which no 16-bit value holds, and must still leave
// 45 and borrow 556 hours.
constexpr int kMin = INT16_MIN;
constexpr int kMax = INT16_MAX;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calendar, NormaliseDateTimeCases,
    testing::Values(
        NormaliseCase{"31 January with February set", {0, 0, 0, 31, 1, 95}, {0, 0, 0, 3, 2, 95}, 5, 61, 34759},
        NormaliseCase{"31 January with February set, leap year", {0, 0, 0, 31, 1, 96}, {0, 0, 0, 2, 2, 96}, 6, 61, 35124},
        NormaliseCase{"day 0 is the last of the month before", {0, 0, 0, 0, 2, 95}, {0, 0, 0, 28, 1, 95}, 2, 58, 34756},
        NormaliseCase{"day 0 of January 1900 clamps to 1 January 1900", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, 1, 0, 0},
        NormaliseCase{"a second before 2000 borrows into 1999", {-1, 0, 0, 1, 0, 100}, {59, 59, 23, 31, 11, 99}, 5, 364, 36523},
        NormaliseCase{"a second after 2099 clamps the date, keeps the time", {60, 59, 23, 31, 11, 199}, {0, 0, 0, 31, 11, 199}, 4, 364, 73048},
        NormaliseCase{"29 February 1900 does not exist", {0, 0, 0, 29, 1, 0}, {0, 0, 0, 1, 2, 0}, 4, 59, 59},
        NormaliseCase{"29 February 1904 exists", {0, 0, 0, 29, 1, 4}, {0, 0, 0, 29, 1, 4}, 1, 59, 1519},
        NormaliseCase{"29 February 2000 exists", {0, 0, 0, 29, 1, 100}, {0, 0, 0, 29, 1, 100}, 2, 59, 36583},
        NormaliseCase{"month 13 is February of the next year", {0, 0, 0, 10, 13, 95}, {0, 0, 0, 10, 1, 96}, 6, 40, 35103},
        NormaliseCase{"month -13 is December two years back", {0, 0, 0, 10, -13, 95}, {0, 0, 0, 10, 11, 93}, 5, 343, 34311},
        NormaliseCase{"year 1899 clamps to 1 January 1900", {7, 5, 21, 15, 6, -1}, {7, 5, 21, 1, 0, 0}, 1, 0, 0},
        NormaliseCase{"year 2100 clamps to 31 December 2099", {7, 5, 21, 15, 6, 200}, {7, 5, 21, 31, 11, 199}, 4, 364, 73048},
        // No intermediate value wraps at 16 bits: the time of day is the true remainder.
        NormaliseCase{"every field at its 16-bit minimum", {kMin, kMin, kMin, kMin, kMin, kMin}, {52, 45, 12, 1, 0, 0}, 1, 0, 0},
        NormaliseCase{"every field at its 16-bit maximum", {kMax, kMax, kMax, kMax, kMax, kMax}, {7, 13, 10, 31, 11, 199}, 4, 364, 73048}),
    testsupport::RowName());
// clang-format on

TEST(Calendar, NormaliseMonthFoldsMonthsIntoYearsOnly) {
    // Second, minute, hour, day, month, year, weekday, day of year and nDst, in that order. Month
    // -1 is December of the year before, so 95 becomes 94.
    DATETIMEREC dt = {1, 2, 3, 4, -1, 95, 5, 6, -1};
    NormaliseMonth(&dt);
    EXPECT_EQ(int{dt.nMonth}, 11);
    EXPECT_EQ(int{dt.nYear}, 94);
    // The weekday and day of year stay as they were although the month moved; recomputing them is
    // left to NormaliseDateTime.
    EXPECT_TRUE(dt.nSecond == 1 && dt.nMinute == 2 && dt.nHour == 3 && dt.nDay == 4 &&
                dt.nWeekday == 5 && dt.nYearDay == 6 && dt.nDst == -1);

    // Goes on from year 94: 24 months are exactly two years, leaving month 0 of 96.
    dt.nMonth = 24;
    NormaliseMonth(&dt);
    EXPECT_EQ(int{dt.nMonth}, 0);
    EXPECT_EQ(int{dt.nYear}, 96);

    // A year carried past the 16-bit range stays at its end, so it still clamps to 2099.
    dt = MakeDate(kMax, kMax, 1);
    // 32767 months are 2730 years and 7 months. The year would be 35497, which wraps to a negative
    // 16-bit value and would clamp to 1900 instead of 2099.
    NormaliseMonth(&dt);
    EXPECT_EQ(int{dt.nMonth}, 7);
    EXPECT_EQ(int{dt.nYear}, kMax);
    EXPECT_EQ(NormaliseDateTime(&dt), 73048);
}

TEST(Calendar, MonthOutsideItsRangeNeverReadsBesideTheTables) {
    // Just the month is folded; the year stays as passed. 29 days shows that leap year 1996 was
    // used and not 1997.
    EXPECT_EQ(DaysInMonth(13, 96), 29); // taken as February
    EXPECT_EQ(DaysInMonth(-1, 95), 31); // taken as December
    DATETIMEREC dt = MakeDate(95, -11, 1);
    // Month -11 folds to 1, so the first of that month comes after January's 31 days.
    ComputeYearDay(&dt);
    EXPECT_EQ(int{dt.nYearDay}, 31); // taken as February
}

} // namespace
