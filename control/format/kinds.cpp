// kinds.cpp - the field kind table: what each kind of field means, one row a kind, for the
// compiler, rendering, stepping, typing and layout to look up. Offers kaFieldKinds (through
// FieldKindOf) and FieldKindToken.
#include "dateedit.h"

#include <iterator>

namespace {

constexpr char kszTwoDigits[] = "00";
constexpr char kszFourDigits[] = "0000";

// The members of the value, as the rows name them.
constexpr int16_t DATETIMEREC::*kpnSecond = &DATETIMEREC::nSecond;
constexpr int16_t DATETIMEREC::*kpnMinute = &DATETIMEREC::nMinute;
constexpr int16_t DATETIMEREC::*kpnHour = &DATETIMEREC::nHour;
constexpr int16_t DATETIMEREC::*kpnDay = &DATETIMEREC::nDay;
constexpr int16_t DATETIMEREC::*kpnWeekday = &DATETIMEREC::nWeekday;
constexpr int16_t DATETIMEREC::*kpnMonth = &DATETIMEREC::nMonth;
constexpr int16_t DATETIMEREC::*kpnYear = &DATETIMEREC::nYear;

} // namespace

// A kind and its name, spelt once.
#define KIND(nKind) nKind, #nKind

// Literals, the composites (expanded as they are compiled) and FLD_END mean nothing of the
// value and measure their own text. FLD_YEAR_UNUSED shows nothing, but steps, types and
// measures as a year.
// clang-format off
constexpr FIELDKIND kaFieldKinds[] = {
    // kind                token   shows         steps         typing             digits member  text           layout: list, length, sample
    {KIND(FLD_END),         "??",   UNIT_NONE,    UNIT_NONE,    GROUP_NONE,        0, nullptr,    nullptr,       nullptr,      0,  nullptr},
    {KIND(FLD_DAY),         "d",    UNIT_DAY,     UNIT_DAY,     GROUP_DAYNUMBER,   1, kpnDay,     nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_DAY2),        "dd",   UNIT_DAY,     UNIT_DAY,     GROUP_DAYNUMBER,   2, kpnDay,     nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_WDAY_ABBR),   "ddd",  UNIT_WEEKDAY, UNIT_DAY,     GROUP_DAYNAME,     0, kpnWeekday, GetDayAbbr,    GetDayAbbr,   7,  nullptr},
    {KIND(FLD_WDAY_NAME),   "dddd", UNIT_WEEKDAY, UNIT_DAY,     GROUP_DAYNAME,     0, kpnWeekday, GetDayName,    GetDayName,   7,  nullptr},
    {KIND(FLD_SHORTDATE),   "??",   UNIT_NONE,    UNIT_NONE,    GROUP_NONE,        0, nullptr,    nullptr,       nullptr,      0,  nullptr},
    {KIND(FLD_LONGDATE),    "??",   UNIT_NONE,    UNIT_NONE,    GROUP_NONE,        0, nullptr,    nullptr,       nullptr,      0,  nullptr},
    {KIND(FLD_MONTH),       "m",    UNIT_MONTH,   UNIT_MONTH,   GROUP_MONTHNUMBER, 1, kpnMonth,   nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_MONTH2),      "mm",   UNIT_MONTH,   UNIT_MONTH,   GROUP_MONTHNUMBER, 2, kpnMonth,   nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_MONTH_ABBR),  "mmm",  UNIT_MONTH,   UNIT_MONTH,   GROUP_MONTHNAME,   0, kpnMonth,   GetMonthAbbr,  GetMonthAbbr, 12, nullptr},
    {KIND(FLD_MONTH_NAME),  "mmmm", UNIT_MONTH,   UNIT_MONTH,   GROUP_MONTHNAME,   0, kpnMonth,   GetMonthName,  GetMonthName, 12, nullptr},
    {KIND(FLD_YEAR_UNUSED), "??",   UNIT_NONE,    UNIT_YEAR,    GROUP_YEAR,        2, kpnYear,    nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_YEAR2),       "yy",   UNIT_YEAR,    UNIT_YEAR,    GROUP_YEAR,        2, kpnYear,    nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_YEAR4),       "yyyy", UNIT_YEAR,    UNIT_YEAR,    GROUP_YEAR,        4, kpnYear,    nullptr,       nullptr,      0,  kszFourDigits},
    {KIND(FLD_HOUR),        "h",    UNIT_HOUR,    UNIT_HOUR,    GROUP_HOUR24,      1, kpnHour,    nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_HOUR2),       "hh",   UNIT_HOUR,    UNIT_HOUR,    GROUP_HOUR24,      2, kpnHour,    nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_HOUR12),      "h",    UNIT_HOUR,    UNIT_HOUR,    GROUP_HOUR12,      1, kpnHour,    nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_HOUR12_2),    "hh",   UNIT_HOUR,    UNIT_HOUR,    GROUP_HOUR12,      2, kpnHour,    nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_MINUTE),      "n",    UNIT_MINUTE,  UNIT_MINUTE,  GROUP_MINUTE,      1, kpnMinute,  nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_MINUTE2),     "nn",   UNIT_MINUTE,  UNIT_MINUTE,  GROUP_MINUTE,      2, kpnMinute,  nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_SECOND),      "s",    UNIT_SECOND,  UNIT_SECOND,  GROUP_SECOND,      1, kpnSecond,  nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_SECOND2),     "ss",   UNIT_SECOND,  UNIT_SECOND,  GROUP_SECOND,      2, kpnSecond,  nullptr,       nullptr,      0,  kszTwoDigits},
    {KIND(FLD_AMPM),        "am",   UNIT_HOUR,    UNIT_HALFDAY, GROUP_AMPM,        0, kpnHour,    GetAmPmOfHour, GetAmPmName,  2,  nullptr},
    {KIND(FLD_TIME),        "??",   UNIT_NONE,    UNIT_NONE,    GROUP_NONE,        0, nullptr,    nullptr,       nullptr,      0,  nullptr},
    {KIND(FLD_LITERAL),     "??",   UNIT_NONE,    UNIT_NONE,    GROUP_NONE,        0, nullptr,    nullptr,       nullptr,      0,  nullptr},
};
// clang-format on
#undef KIND
static_assert(std::size(kaFieldKinds) == FLD_LITERAL + 1);

namespace {

constexpr bool RowsDescribeTheirKinds() {
    for (int i = 0; i < FLD_LITERAL + 1; ++i) {
        if (kaFieldKinds[i].nKind != i)
            return false;
    }
    return true;
}
static_assert(RowsDescribeTheirKinds());

} // namespace

LPCSTR FieldKindToken(int nKind) {
    return FieldKindOf(nKind).pszToken;
}
