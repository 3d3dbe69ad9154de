// typing_test.cpp - characters typed into a hosted control: digits and letters into every
// kind of field, key by key with the value shown, the typing buffer and the Change raised;
// separators moving on; KeyboardEntry off; the ends of the calendar and the buffer's size.
#include "hosted.h"
#include "rowname.h"

#include <cstring>
#include <vector>

namespace {

// Field indices of the formats below.
constexpr const char* kszDate = "d/m/yyyy hh:nn";        // day 0, month 2, year 4, hour 6, minute 8
// Literals take an index too, so the separators hold the odd numbers and the fields that can be
// edited the even ones: day 0, slash 1, month 2, and so on to second 10.
constexpr const char* kszSecs = "d/m/yyyy hh:nn:ss";     // second 10
// Minutes stay at 8 here, but index 10 is the AM/PM designator and not the seconds.
constexpr const char* kszHour12 = "d/m/yyyy h:nn AM/PM"; // 12-hour 6
// The designator pushes the hour to 8, so HOUR and MINUTE below do not fit this format; its row
// passes a plain 6.
constexpr const char* kszAmPm = "d/m/yyyy AM/PM hh:nn";  // designator 6, 24-hour 8
// Index 0 is the name and index 2 the day number; the KeyboardEntry test uses both.
constexpr const char* kszWday = "dddd d/m/yyyy";         // day name 0
constexpr const char* kszMonthName = "mmmm d yyyy";      // month name 0
// These fit kszDate and kszSecs, and SECOND exists only in the latter. Check the index against the
// format before using them with another one.
constexpr int DAY = 0, MONTH = 2, YEAR = 4, HOUR = 6, MINUTE = 8, SECOND = 10;

// Year first, in the argument order of SetValue, while the formats show the day first: {1995, 4,
// 15, 10, 0, 0} appears as 15/4/1995 10:00.
struct Moment {
    int nYear, nMonth, nDay, nHour, nMinute, nSecond;
};

// One character and what it leaves: the display, the typing buffer and the Change events.
struct Stroke {
    // All three expectations describe the state after this key. The Change count is for this key
    // alone, not a running total.
    char ch;
    const char* pszShown;
    const char* pszTyped;
    int cChanges;
};

// One row is one typing session in one field. Members are filled by position, so a new member
// changes the meaning of the rows below unless it goes at the end.
struct TypingCase {
    const char* pszFormat;
    Moment start;
    int iField;
    int nTimeStep;
    // Keys run in order on the same control, so each row entry starts from what the previous one
    // left: 1 then 2 in the month field gives January, then December.
    std::vector<Stroke> strokes;
};

// GoogleTest prints a failing row through this operator. It must stay in the namespace of
// TypingCase to be found by argument-dependent lookup. The seconds and TimeStep are left out, so
// rows that differ only in those print alike.
std::ostream& operator<<(std::ostream& os, const TypingCase& c) {
    os << c.pszFormat << " field " << c.iField << " from " << c.start.nYear << "-" << c.start.nMonth
       << "-" << c.start.nDay << " " << c.start.nHour << ":" << c.start.nMinute << " typed ";
    for (const Stroke& stroke : c.strokes) {
        // Where char is signed, a character such as 0xE4 would widen to a negative int and print
        // in hex as ffffffe4.
        const auto ch = static_cast<unsigned char>(stroke.ch);
        // Only visible ASCII is printed as it is. A space, a control character or a byte from 0x7F
        // up is written as hex, so '\b' becomes x8; the stream then returns to decimal for later
        // numbers.
        if (ch > ' ' && ch < 0x7F)
            os << stroke.ch;
        else
            os << " x" << std::hex << int{ch} << std::dec << ' ';
    }
    return os;
}

class Typing : public HostedControl {
protected:
    // SendMessage returns after the window procedure has handled the character, so a test can
    // check the result at once without pumping messages.
    void Type(char ch) {
        // The inner cast stops sign extension: a negative char would otherwise reach WPARAM with
        // all its upper bits set.
        SendMessage(Window(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
    }
    // The length bounds the read to the array even if it holds no terminator; c_str() then cuts
    // the copy at the first NUL, dropping stale bytes behind it.
    std::string Typed() const { return std::string(Data()->achTyped, TYPED_SIZE).c_str(); }
};

// Kept apart from Typing because a parameterised fixture works only with TEST_P, while the TEST_F
// tests below need the same helpers without a row.
class TypingCases : public Typing, public testing::WithParamInterface<TypingCase> {};

TEST_P(TypingCases, EachKeyTurnsTheBufferIntoTheFieldValue) {
    const TypingCase& c = GetParam();
    // The format comes first because iField is an index into its fields.
    SetFormat(c.pszFormat);
    // The row with 15 shows that typed digits are not rounded to the step: 5 and 9 give minutes 05
    // and 59, not multiples of 15.
    SetProp("TimeStep", int32_t{c.nTimeStep});
    SetValue(c.start.nYear, c.start.nMonth, c.start.nDay, c.start.nHour, c.start.nMinute,
             c.start.nSecond);
    SelectField(hctl_, c.iField);
    // The field is not selected again between keys, so the buffer carries over. In the month field
    // 1 then 3 ends on March: 13 is no month, so the 3 begins a new entry.
    for (size_t i = 0; i < c.strokes.size(); ++i) {
        const Stroke& stroke = c.strokes[i];
        // Cleared for each key, so a key that only extends the buffer can be told from one that
        // changes the value: u after th stays on Thursday and expects 0.
        cChanges_ = 0;
        Type(stroke.ch);
        EXPECT_EQ(DisplayText(), stroke.pszShown) << "key " << i;
        EXPECT_EQ(Typed(), stroke.pszTyped) << "key " << i;
        EXPECT_EQ(cChanges_, stroke.cChanges) << "key " << i;
        // A completed entry does not advance the selection: the fourth digit of 1995 empties the
        // buffer, yet the year remains current.
        EXPECT_EQ(CurrentField(), c.iField) << "key " << i;
    }
}

// Some expected values need working out. Typing 45 keeps the century shown: 1945 from 1995, 2045
// from 2023. From 2023 the keys 2, 1, 0 give 2022, 2021, 2020, because 210 neither begins nor ends
// a year from 1900 to 2099 and the 0 starts afresh. Choosing February on the 31st leaves 31 - 28 =
// 3 March in 1995 and 31 - 29 = 2 March in 1996. In the 12-hour field the half of the day is kept,
// so 12 shows as 12:00 PM from 15:00 and 12:00 AM from 3:00.
INSTANTIATE_TEST_SUITE_P(
    Typing, TypingCases,
    testing::Values(
        // Day numbers: a day the month lacks restarts the entry; a lone 0 is discarded.
        TypingCase{kszDate,
                   {1995, 4, 15, 10, 0, 0},
                   DAY,
                   1,
                   {{'3', "3/4/1995 10:00", "3", 1}, {'1', "1/4/1995 10:00", "1", 1}}},
        TypingCase{kszDate,
                   {1995, 4, 15, 10, 0, 0},
                   DAY,
                   1,
                   {{'0', "15/4/1995 10:00", "", 0}, {'7', "7/4/1995 10:00", "7", 1}}},
        TypingCase{kszDate,
                   {1996, 2, 15, 10, 0, 0},
                   DAY,
                   1,
                   {{'2', "2/2/1996 10:00", "2", 1}, {'9', "29/2/1996 10:00", "29", 1}}},
        TypingCase{kszDate,
                   {1995, 2, 15, 10, 0, 0},
                   DAY,
                   1,
                   {{'2', "2/2/1995 10:00", "2", 1}, {'9', "9/2/1995 10:00", "9", 1}}},
        // At the ends of the calendar a 0 is not day 1 and digits do not pile up.
        TypingCase{kszDate,
                   {1900, 1, 15, 10, 0, 0},
                   DAY,
                   1,
                   {{'0', "15/1/1900 10:00", "", 0},
                    {'1', "1/1/1900 10:00", "1", 1},
                    {'0', "10/1/1900 10:00", "10", 1},
                    {'0', "10/1/1900 10:00", "", 0},
                    {'0', "10/1/1900 10:00", "", 0}}},
        TypingCase{kszDate,
                   {2099, 12, 15, 10, 0, 0},
                   DAY,
                   1,
                   {{'0', "15/12/2099 10:00", "", 0},
                    {'3', "3/12/2099 10:00", "3", 1},
                    {'1', "31/12/2099 10:00", "31", 1},
                    {'5', "5/12/2099 10:00", "5", 1},
                    {'0', "5/12/2099 10:00", "", 0}}},
        // Month numbers; a day beyond the new month's length carries on.
        TypingCase{kszDate,
                   {1995, 6, 15, 10, 0, 0},
                   MONTH,
                   1,
                   {{'1', "15/1/1995 10:00", "1", 1}, {'2', "15/12/1995 10:00", "12", 1}}},
        TypingCase{kszDate,
                   {1995, 6, 15, 10, 0, 0},
                   MONTH,
                   1,
                   {{'1', "15/1/1995 10:00", "1", 1}, {'3', "15/3/1995 10:00", "3", 1}}},
        TypingCase{kszDate,
                   {1995, 6, 15, 10, 0, 0},
                   MONTH,
                   1,
                   {{'0', "15/6/1995 10:00", "", 0}, {'5', "15/5/1995 10:00", "5", 1}}},
        TypingCase{kszDate, {1996, 1, 31, 10, 0, 0}, MONTH, 1, {{'2', "2/3/1996 10:00", "2", 1}}},
        // Years: the digits replace the end of the year shown; four complete the entry.
        TypingCase{kszDate,
                   {1995, 6, 15, 10, 0, 0},
                   YEAR,
                   1,
                   {{'4', "15/6/1994 10:00", "4", 1}, {'5', "15/6/1945 10:00", "45", 1}}},
        TypingCase{kszDate,
                   {2023, 6, 15, 10, 0, 0},
                   YEAR,
                   1,
                   {{'4', "15/6/2024 10:00", "4", 1}, {'5', "15/6/2045 10:00", "45", 1}}},
        TypingCase{kszDate,
                   {2023, 6, 15, 10, 0, 0},
                   YEAR,
                   1,
                   {{'2', "15/6/2022 10:00", "2", 1},
                    {'1', "15/6/2021 10:00", "21", 1},
                    {'0', "15/6/2020 10:00", "0", 1},
                    {'0', "15/6/2000 10:00", "00", 1}}},
        TypingCase{kszDate,
                   {2023, 6, 15, 10, 0, 0},
                   YEAR,
                   1,
                   {{'1', "15/6/2021 10:00", "1", 1},
                    {'9', "15/6/2019 10:00", "19", 1},
                    {'9', "15/6/1999 10:00", "199", 1},
                    {'5', "15/6/1995 10:00", "", 1}}},
        TypingCase{kszDate,
                   {1995, 6, 15, 10, 0, 0},
                   YEAR,
                   1,
                   {{'0', "15/6/1990 10:00", "0", 1}, {'0', "15/6/1900 10:00", "", 1}}},
        TypingCase{kszDate, {1996, 2, 29, 10, 0, 0}, YEAR, 1, {{'7', "1/3/1997 10:00", "7", 1}}},
        // Hours, minutes and seconds; a value of 0 completes the entry.
        TypingCase{kszDate,
                   {2000, 1, 1, 10, 30, 0},
                   HOUR,
                   1,
                   {{'2', "1/1/2000 02:30", "2", 1},
                    {'3', "1/1/2000 23:30", "23", 1},
                    {'4', "1/1/2000 04:30", "4", 1},
                    {'0', "1/1/2000 00:30", "", 1}}},
        TypingCase{kszHour12,
                   {2000, 1, 1, 15, 0, 0},
                   HOUR,
                   1,
                   {{'1', "1/1/2000 1:00 PM", "1", 1}, {'2', "1/1/2000 12:00 PM", "12", 1}}},
        TypingCase{kszHour12,
                   {2000, 1, 1, 3, 0, 0},
                   HOUR,
                   1,
                   {{'1', "1/1/2000 1:00 AM", "1", 1}, {'2', "1/1/2000 12:00 AM", "12", 1}}},
        TypingCase{kszHour12,
                   {2000, 1, 1, 15, 0, 0},
                   HOUR,
                   1,
                   {{'1', "1/1/2000 1:00 PM", "1", 1},
                    {'5', "1/1/2000 5:00 PM", "5", 1},
                    {'0', "1/1/2000 5:00 PM", "", 0}}},
        TypingCase{kszDate,
                   {2000, 1, 1, 10, 30, 0},
                   MINUTE,
                   1,
                   {{'5', "1/1/2000 10:05", "5", 1},
                    {'9', "1/1/2000 10:59", "59", 1},
                    {'7', "1/1/2000 10:07", "7", 1},
                    {'0', "1/1/2000 10:00", "", 1}}},
        TypingCase{kszDate,
                   {2000, 1, 1, 10, 30, 0},
                   MINUTE,
                   15,
                   {{'5', "1/1/2000 10:05", "5", 1},
                    {'9', "1/1/2000 10:59", "59", 1},
                    {'7', "1/1/2000 10:07", "7", 1}}},
        TypingCase{kszSecs,
                   {2000, 1, 1, 10, 30, 30},
                   SECOND,
                   1,
                   {{'6', "1/1/2000 10:30:06", "6", 1}, {'0', "1/1/2000 10:30:00", "", 1}}},
        // Control characters and letters in a numeric field only empty the buffer.
        TypingCase{kszDate,
                   {1995, 4, 15, 10, 0, 0},
                   DAY,
                   1,
                   {{'1', "1/4/1995 10:00", "1", 1},
                    {'\b', "1/4/1995 10:00", "", 0},
                    {'5', "5/4/1995 10:00", "5", 1}}},
        TypingCase{kszDate,
                   {2000, 1, 1, 10, 30, 0},
                   MINUTE,
                   1,
                   {{'3', "1/1/2000 10:03", "3", 1},
                    {'\r', "1/1/2000 10:03", "", 0},
                    {'7', "1/1/2000 10:07", "7", 1},
                    {'a', "1/1/2000 10:07", "", 0}}},
        // Day names: forward to the next day whose name begins with the letters typed.
        TypingCase{kszWday,
                   {1995, 1, 2, 0, 0, 0},
                   0,
                   1,
                   {{'t', "Tuesday 3/1/1995", "t", 1},
                    {'h', "Thursday 5/1/1995", "th", 1},
                    {'u', "Thursday 5/1/1995", "thu", 0},
                    {'w', "Wednesday 11/1/1995", "w", 1}}},
        TypingCase{kszWday, {1995, 1, 2, 0, 0, 0}, 0, 1, {{'x', "Monday 2/1/1995", "", 0}}},
        TypingCase{kszWday,
                   {1995, 1, 2, 0, 0, 0},
                   0,
                   1,
                   {{'s', "Saturday 7/1/1995", "s", 1}, {'U', "Sunday 8/1/1995", "su", 1}}},
        // A sixth letter is ignored, matching or not: the buffer keeps its five.
        TypingCase{kszWday,
                   {1995, 1, 2, 0, 0, 0},
                   0,
                   1,
                   {{'M', "Monday 2/1/1995", "m", 0},
                    {'o', "Monday 2/1/1995", "mo", 0},
                    {'n', "Monday 2/1/1995", "mon", 0},
                    {'d', "Monday 2/1/1995", "mond", 0},
                    {'a', "Monday 2/1/1995", "monda", 0},
                    {'y', "Monday 2/1/1995", "monda", 0},
                    {'t', "Monday 2/1/1995", "monda", 0}}},
        // Month names: forward through the year, which stays.
        TypingCase{kszMonthName,
                   {1995, 6, 15, 0, 0, 0},
                   0,
                   1,
                   {{'j', "June 15 1995", "j", 0}, {'a', "January 15 1995", "ja", 1}}},
        TypingCase{kszMonthName, {1995, 12, 15, 0, 0, 0}, 0, 1, {{'j', "January 15 1995", "j", 1}}},
        TypingCase{kszMonthName, {1995, 1, 31, 0, 0, 0}, 0, 1, {{'f', "March 3 1995", "f", 1}}},
        TypingCase{kszMonthName,
                   {1995, 6, 15, 0, 0, 0},
                   0,
                   1,
                   {{'s', "September 15 1995", "s", 1},
                    {'e', "September 15 1995", "se", 0},
                    {'p', "September 15 1995", "sep", 0},
                    {'t', "September 15 1995", "sept", 0},
                    {'e', "September 15 1995", "septe", 0},
                    {'m', "September 15 1995", "septe", 0}}},
        // AM/PM: the first letter of a designator moves twelve hours at most once.
        TypingCase{kszAmPm,
                   {2000, 1, 1, 9, 0, 0},
                   6,
                   1,
                   {{'p', "1/1/2000 PM 21:00", "", 1},
                    {'a', "1/1/2000 AM 09:00", "", 1},
                    {'a', "1/1/2000 AM 09:00", "", 0},
                    {'P', "1/1/2000 PM 21:00", "", 1},
                    {'x', "1/1/2000 PM 21:00", "", 0}}}),
    testsupport::RowName());

// Every group of field kinds, literals between them.
constexpr const char* kszEveryKind = "dddd d m mmmm yyyy hh h:nn:ss AM/PM";

// Tries each separator from each editable field, whichever literal really follows it there: a
// slash leaves the hour just as a colon does.
TEST_F(Typing, SeparatorsMoveToTheNextFieldFromEveryKind) {
    SetFormat(kszEveryKind);
    SetValue(1995, 1, 31, 21, 5, 7);
    // Kept for the end, where it must be unchanged after 5 x (10 + 1) = 55 separator keys.
    const std::string strShown = DisplayText();
    std::vector<int> fields;
    for (int i = 0; i < Data()->cFields; ++i) {
        // The indices come from the control's own parsed fields, so literals are skipped without
        // counting positions by hand.
        if (Data()->aFields[i].nKind != FLD_LITERAL)
            fields.push_back(i);
    }
    // Ten kinds stand in the format. The assertion ends the test on a mismatch, which also keeps
    // the modulo and fields[0] below from meeting an empty list.
    ASSERT_EQ(fields.size(), 10u);
    // Reset after the setup, so that a Change raised by SetValue is not counted.
    cChanges_ = 0;
    for (char chSeparator : std::string(" /:-.")) {
        for (size_t i = 0; i < fields.size(); ++i) {
            SelectField(hctl_, fields[i]);
            // A pending digit is planted so that the check for an empty buffer proves something.
            // It goes in after SelectField, so only the separator can account for its removal.
            std::strcpy(Data()->achTyped, "1");
            Type(chSeparator);
            // The modulo covers the last field: from AM/PM, position 9, (9 + 1) % 10 leads back to
            // the day name.
            EXPECT_EQ(CurrentField(), fields[(i + 1) % fields.size()])
                << "'" << chSeparator << "' from " << fields[i];
            EXPECT_EQ(Typed(), "");
        }
        // With no current field there is nothing to move on from, and a separator selects the
        // first editable field.
        SelectField(hctl_, -1);
        Type(chSeparator);
        EXPECT_EQ(CurrentField(), fields[0]) << "'" << chSeparator << "' from none";
    }
    EXPECT_EQ(DisplayText(), strShown);
    EXPECT_EQ(cChanges_, 0);
}

// Both attempts start with a filled buffer, so a key that merely emptied it would fail the test as
// surely as one that edited the value.
TEST_F(Typing, WithoutKeyboardEntryNoCharacterDoesAnything) {
    SetFormat(kszWday);
    SetValue(1995, 1, 2, 0, 0, 0);
    SetProp("KeyboardEntry", false);
    // pszTyped is both what the buffer holds before the keys and what it must hold after them.
    struct Attempt {
        int iField;
        const char* pszTyped;
        const char* pszKeys;
    };
    cChanges_ = 0;
    // Field 2 is the day number and field 0 the day name. The keys mix digits, letters, separators
    // and control characters, which would otherwise edit, move on or empty the buffer. The first
    // string ends in the digit 0, not a terminator, as \r takes no digits after it.
    for (const Attempt& a : {Attempt{2, "1", "5 /:-.t\b\r0"}, Attempt{0, "t", "wx. 7"}}) {
        SelectField(hctl_, a.iField);
        std::strcpy(Data()->achTyped, a.pszTyped);
        for (const char* p = a.pszKeys; *p; ++p)
            Type(*p);
        // One accepted separator would show here, since it would move the selection from the day
        // number to the month.
        EXPECT_EQ(CurrentField(), a.iField) << a.pszKeys;
        EXPECT_EQ(Typed(), a.pszTyped) << a.pszKeys;
    }
    EXPECT_EQ(DisplayText(), "Monday 2/1/1995");
    // The counter is not reset between the attempts, so this covers both.
    EXPECT_EQ(cChanges_, 0);
}

} // namespace
