// step_test.cpp - the up and down keys on a hosted control: every kind of field in wrap and
// carry mode, TimeStep on minutes or seconds (zero and the extremes included), the ends of
// the calendar, and the Change each step raises.
#include "hosted.h"
#include "rowname.h"

#include <cstring>

namespace {

// Field indices of the formats below.
constexpr const char* kszDate = "d/m/yyyy hh:nn";       // day 0, month 2, year 4, hour 6, minute 8
constexpr const char* kszSecs = "d/m/yyyy hh:nn:ss";    // the same and second 10
constexpr const char* kszWday = "dddd d/m/yyyy";        // weekday name 0
constexpr const char* kszAmPm = "d/m/yyyy AM/PM hh:nn"; // designator 6, 24-hour 8
constexpr int DAY = 0, MONTH = 2, YEAR = 4, HOUR = 6, MINUTE = 8, SECOND = 10, AMPM = 6;
constexpr bool WRAP = true, CARRY = false;

struct Moment {
    int nYear, nMonth, nDay, nHour, nMinute, nSecond;
};

struct StepCase {
    const char* pszFormat;
    bool fWrap;
    int nTimeStep;
    Moment start;
    int iField; // -1: no current field
    int vk;     // VK_UP or VK_DOWN
    const char* pszShown;
    int cChanges;
};

std::ostream& operator<<(std::ostream& os, const StepCase& c) {
    return os << c.pszFormat << (c.fWrap ? " wrap" : " carry") << " step " << c.nTimeStep
              << " field " << c.iField << (c.vk == VK_UP ? " up" : " down") << " from "
              << c.start.nYear << "-" << c.start.nMonth << "-" << c.start.nDay << " "
              << c.start.nHour << ":" << c.start.nMinute << ":" << c.start.nSecond;
}

class Stepping : public HostedControl {
protected:
    void Key(int vk) { SendMessage(Window(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }
    std::string Typed() const { return std::string(Data()->achTyped, TYPED_SIZE).c_str(); }
    int32_t IntProp(const char* pszName) {
        vb::Value value;
        EXPECT_EQ(vb::GetProperty(hctl_, pszName, &value), 0) << pszName;
        return std::get<int32_t>(value);
    }
    // The stored record is canonical: normalising it again changes nothing.
    void ExpectCanonical() {
        DATETIMEREC dt = Data()->dtValue;
        NormaliseDateTime(&dt);
        EXPECT_EQ(std::memcmp(&dt, &Data()->dtValue, sizeof dt), 0);
    }
};

class StepCases : public Stepping, public testing::WithParamInterface<StepCase> {};

TEST_P(StepCases, StepMovesTheValueOfTheCurrentField) {
    const StepCase& c = GetParam();
    SetFormat(c.pszFormat);
    SetProp("WrapAround", c.fWrap);
    SetProp("TimeStep", int32_t{c.nTimeStep});
    SetValue(c.start.nYear, c.start.nMonth, c.start.nDay, c.start.nHour, c.start.nMinute,
             c.start.nSecond);
    SelectField(hctl_, c.iField);
    std::strcpy(Data()->achTyped, "1");
    cChanges_ = 0;
    Key(c.vk);
    EXPECT_EQ(DisplayText(), c.pszShown);
    EXPECT_EQ(cChanges_, c.cChanges);
    EXPECT_EQ(Typed(), c.iField < 0 ? "1" : ""); // every step empties the typing buffer
    EXPECT_EQ(CurrentField(), c.iField);
    ExpectCanonical();
}

INSTANTIATE_TEST_SUITE_P(
    Step, StepCases,
    testing::Values(
        // Days stay in their month when wrapping and move into the next one when carrying.
        StepCase{kszDate, WRAP, 1, {1995, 1, 31, 10, 0, 0}, DAY, VK_UP, "1/1/1995 10:00", 1},
        StepCase{kszDate, WRAP, 1, {1995, 3, 1, 10, 0, 0}, DAY, VK_DOWN, "31/3/1995 10:00", 1},
        StepCase{kszDate, WRAP, 1, {1996, 2, 28, 10, 0, 0}, DAY, VK_UP, "29/2/1996 10:00", 1},
        StepCase{kszDate, CARRY, 1, {1995, 1, 31, 10, 0, 0}, DAY, VK_UP, "1/2/1995 10:00", 1},
        StepCase{kszDate, CARRY, 1, {1996, 3, 1, 10, 0, 0}, DAY, VK_DOWN, "29/2/1996 10:00", 1},
        StepCase{kszDate, CARRY, 1, {1900, 1, 1, 10, 0, 0}, DAY, VK_DOWN, "1/1/1900 10:00", 1},
        // Months: a day beyond the new month's length carries on; the year only in carry mode.
        StepCase{kszDate, WRAP, 1, {1995, 1, 31, 10, 0, 0}, MONTH, VK_UP, "3/3/1995 10:00", 1},
        StepCase{kszDate, WRAP, 1, {1996, 1, 31, 10, 0, 0}, MONTH, VK_UP, "2/3/1996 10:00", 1},
        StepCase{kszDate, WRAP, 1, {1995, 12, 15, 10, 0, 0}, MONTH, VK_UP, "15/1/1995 10:00", 1},
        StepCase{kszDate, WRAP, 1, {1995, 1, 15, 10, 0, 0}, MONTH, VK_DOWN, "15/12/1995 10:00", 1},
        StepCase{kszDate, CARRY, 1, {1995, 12, 15, 10, 0, 0}, MONTH, VK_UP, "15/1/1996 10:00", 1},
        StepCase{kszDate, CARRY, 1, {1995, 1, 15, 10, 0, 0}, MONTH, VK_DOWN, "15/12/1994 10:00", 1},
        // Years wrap between 1900 and 2099, or end on the clamped date.
        StepCase{kszDate, WRAP, 1, {2099, 6, 15, 10, 0, 0}, YEAR, VK_UP, "15/6/1900 10:00", 1},
        StepCase{kszDate, WRAP, 1, {1900, 6, 15, 10, 0, 0}, YEAR, VK_DOWN, "15/6/2099 10:00", 1},
        StepCase{kszDate, WRAP, 1, {1996, 2, 29, 10, 0, 0}, YEAR, VK_UP, "1/3/1997 10:00", 1},
        StepCase{kszDate, CARRY, 1, {2099, 6, 15, 10, 0, 0}, YEAR, VK_UP, "31/12/2099 10:00", 1},
        StepCase{kszDate, CARRY, 1, {1900, 6, 15, 10, 0, 0}, YEAR, VK_DOWN, "1/1/1900 10:00", 1},
        StepCase{kszDate, CARRY, 1, {2099, 12, 31, 10, 0, 0}, YEAR, VK_UP, "31/12/2099 10:00", 1},
        // Hours across midnight and across the end of the calendar.
        StepCase{kszDate, WRAP, 1, {1999, 12, 31, 23, 30, 0}, HOUR, VK_UP, "31/12/1999 00:30", 1},
        StepCase{kszDate, WRAP, 1, {2000, 1, 1, 0, 30, 0}, HOUR, VK_DOWN, "1/1/2000 23:30", 1},
        StepCase{kszDate, CARRY, 1, {1999, 12, 31, 23, 30, 0}, HOUR, VK_UP, "1/1/2000 00:30", 1},
        StepCase{kszDate, CARRY, 1, {2000, 1, 1, 0, 30, 0}, HOUR, VK_DOWN, "31/12/1999 23:30", 1},
        StepCase{kszDate, CARRY, 1, {2099, 12, 31, 23, 30, 0}, HOUR, VK_UP, "31/12/2099 00:30", 1},
        // Without a seconds field TimeStep scales the minutes, rounding toward zero.
        StepCase{kszDate, CARRY, 15, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_UP, "1/1/2000 10:15", 1},
        StepCase{kszDate, CARRY, 15, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_DOWN, "1/1/2000 10:00", 1},
        StepCase{kszDate, CARRY, 15, {2000, 1, 1, 10, 0, 0}, MINUTE, VK_DOWN, "1/1/2000 09:45", 1},
        StepCase{kszDate, WRAP, 15, {2000, 1, 1, 10, 0, 0}, MINUTE, VK_DOWN, "1/1/2000 10:45", 1},
        StepCase{kszDate, CARRY, 15, {2000, 1, 1, 23, 50, 0}, MINUTE, VK_UP, "2/1/2000 00:00", 1},
        StepCase{kszDate, WRAP, 15, {2000, 1, 1, 23, 50, 0}, MINUTE, VK_UP, "1/1/2000 23:00", 1},
        StepCase{kszDate, WRAP, 7, {2000, 1, 1, 10, 56, 0}, MINUTE, VK_UP, "1/1/2000 10:03", 1},
        StepCase{kszDate, CARRY, 15, {1900, 1, 1, 0, 0, 0}, MINUTE, VK_DOWN, "1/1/1900 23:45", 1},
        // A negative TimeStep reverses the direction.
        StepCase{kszDate, CARRY, -15, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_UP, "1/1/2000 10:00", 1},
        StepCase{kszDate, CARRY, -15, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_DOWN, "1/1/2000 10:15", 1},
        // With a seconds field TimeStep moves to the seconds and the minutes step by one.
        StepCase{kszSecs, CARRY, 15, {2000, 1, 1, 10, 7, 7}, MINUTE, VK_UP, "1/1/2000 10:08:07", 1},
        StepCase{kszSecs, CARRY, 15, {2000, 1, 1, 10, 7, 7}, SECOND, VK_UP, "1/1/2000 10:07:15", 1},
        StepCase{
            kszSecs, CARRY, 15, {2000, 1, 1, 10, 7, 0}, SECOND, VK_DOWN, "1/1/2000 10:06:45", 1},
        StepCase{
            kszSecs, WRAP, 15, {2000, 1, 1, 10, 7, 0}, SECOND, VK_DOWN, "1/1/2000 10:07:45", 1},
        StepCase{
            kszSecs, CARRY, -15, {2000, 1, 1, 10, 7, 7}, SECOND, VK_DOWN, "1/1/2000 10:07:15", 1},
        // TimeStep 0 steps by one; the extremes end on a normalised value.
        StepCase{kszDate, CARRY, 0, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_UP, "1/1/2000 10:08", 1},
        StepCase{kszDate, WRAP, 0, {2000, 1, 1, 10, 0, 0}, MINUTE, VK_DOWN, "1/1/2000 10:59", 1},
        StepCase{
            kszSecs, CARRY, 0, {2000, 1, 1, 10, 7, 0}, SECOND, VK_DOWN, "1/1/2000 10:06:59", 1},
        StepCase{
            kszDate, CARRY, -32768, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_UP, "1/1/2000 10:00", 1},
        // 32768 minutes are 22 days 18 hours 8 minutes.
        StepCase{
            kszDate, CARRY, -32768, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_DOWN, "24/1/2000 04:08", 1},
        StepCase{
            kszDate, WRAP, -32768, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_DOWN, "1/1/2000 10:08", 1},
        StepCase{
            kszDate, CARRY, 32767, {2000, 1, 1, 10, 7, 0}, MINUTE, VK_UP, "24/1/2000 04:07", 1},
        StepCase{
            kszDate, CARRY, 32767, {2099, 12, 31, 10, 7, 0}, MINUTE, VK_UP, "31/12/2099 04:07", 1},
        StepCase{
            kszSecs, CARRY, 32767, {2000, 1, 1, 10, 7, 0}, SECOND, VK_UP, "1/1/2000 19:13:07", 1},
        StepCase{
            kszSecs, WRAP, -32768, {2000, 1, 1, 10, 7, 0}, SECOND, VK_DOWN, "1/1/2000 10:07:08", 1},
        // AM/PM moves twelve hours, the date only in carry mode.
        StepCase{kszAmPm, WRAP, 1, {2000, 1, 1, 11, 0, 0}, AMPM, VK_UP, "1/1/2000 PM 23:00", 1},
        StepCase{kszAmPm, CARRY, 1, {2000, 1, 1, 11, 0, 0}, AMPM, VK_UP, "1/1/2000 PM 23:00", 1},
        StepCase{kszAmPm, CARRY, 1, {2000, 1, 1, 18, 0, 0}, AMPM, VK_UP, "2/1/2000 AM 06:00", 1},
        StepCase{kszAmPm, WRAP, 1, {2000, 1, 1, 18, 0, 0}, AMPM, VK_UP, "1/1/2000 AM 06:00", 1},
        StepCase{kszAmPm, WRAP, 1, {2000, 1, 1, 6, 0, 0}, AMPM, VK_DOWN, "1/1/2000 PM 18:00", 1},
        StepCase{kszAmPm, CARRY, 1, {1900, 1, 1, 6, 0, 0}, AMPM, VK_DOWN, "1/1/1900 PM 18:00", 1},
        // Away from the calendar's edge, down in carry mode goes back into the day before.
        StepCase{kszAmPm, CARRY, 1, {2000, 3, 1, 6, 0, 0}, AMPM, VK_DOWN, "29/2/2000 PM 18:00", 1},
        StepCase{kszAmPm, CARRY, 1, {2000, 1, 1, 18, 0, 0}, AMPM, VK_DOWN, "1/1/2000 AM 06:00", 1},
        // A weekday name steps the date by a day and its name follows.
        StepCase{kszWday, CARRY, 1, {1995, 1, 31, 0, 0, 0}, 0, VK_UP, "Wednesday 1/2/1995", 1},
        StepCase{kszWday, WRAP, 1, {1995, 1, 31, 0, 0, 0}, 0, VK_UP, "Sunday 1/1/1995", 1},
        StepCase{kszWday, CARRY, 1, {1995, 1, 1, 0, 0, 0}, 0, VK_DOWN, "Saturday 31/12/1994", 1},
        // No current field: nothing is stepped, rendered or signalled.
        StepCase{kszDate, CARRY, 1, {1995, 1, 31, 10, 0, 0}, -1, VK_UP, "31/1/1995 10:00", 0},
        StepCase{kszDate, WRAP, 1, {1995, 1, 31, 10, 0, 0}, -1, VK_DOWN, "31/1/1995 10:00", 0}),
    testsupport::RowName());

TEST_F(Stepping, EditsOfAnEmptyControlKeepItEmptyButRaiseChange) {
    SetFormat(kszDate);
    ASSERT_EQ(int{Data()->fHasValue}, 0);
    SelectField(hctl_, HOUR);
    cChanges_ = 0;
    Key(VK_UP);
    EXPECT_EQ(cChanges_, 1);
    EXPECT_EQ(DisplayText(), "");
    EXPECT_EQ(CurrentField(), DAY); // the selection goes back to the first field
    ExpectCanonical();
    EXPECT_EQ(Data()->dtValue.nHour, 1); // the hidden record moved
    SendMessage(Window(), WM_CHAR, '7', 0);
    EXPECT_EQ(cChanges_, 2);
    EXPECT_EQ(Data()->dtValue.nDay, 7);
    EXPECT_EQ(DisplayText(), "");
    EXPECT_EQ(int{Data()->fHasValue}, 0);
    for (const char* pszName : {"Year", "Month", "DayOfMonth", "DayOfWeek", "Hour", "Minute"})
        EXPECT_EQ(IntProp(pszName), -1) << pszName;
}

} // namespace
