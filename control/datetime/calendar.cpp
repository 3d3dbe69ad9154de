// calendar.cpp - calendar arithmetic on DATETIMEREC over 1 January 1900 to 31 December 2099:
// month lengths, folding months into years, the day of the year, and NormaliseDateTime,
// which brings any record into canonical form and returns its day number.
#include "dateedit.h"

#include <climits>

namespace {

constexpr int8_t MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int16_t DaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
static_assert(sizeof MonthDays / sizeof MonthDays[0] == 12);
static_assert(sizeof DaysBeforeMonth / sizeof DaysBeforeMonth[0] == 12);

// Every year divisible by 4 but 1900: the Gregorian rule over 1900-2099.
bool IsLeapYear(int nYear) {
    return nYear != 0 && nYear % 4 == 0;
}

// A table index for a month; a month outside 0-11 is taken modulo 12 so that no caller
// can read beside the tables.
int MonthIndex(int nMonth) {
    return nMonth >= 0 && nMonth < 12 ? nMonth : (nMonth % 12 + 12) % 12;
}

int MonthLength(int nMonth, int nYear) {
    int iMonth = MonthIndex(nMonth);
    return MonthDays[iMonth] + (iMonth == 1 && IsLeapYear(nYear) ? 1 : 0);
}

// Brings nMonth into 0-11, carrying whole years into nYear.
void FoldMonth(int* pnMonth, int* pnYear) {
    if (*pnMonth < 0) {
        int cYears = (11 - *pnMonth) / 12;
        *pnMonth += 12 * cYears;
        *pnYear -= cYears;
    }
    *pnYear += *pnMonth / 12;
    *pnMonth %= 12;
}

// A whole number of units below zero is borrowed from the next larger unit, then what
// reaches a full unit is carried into it.
void CarryUnit(int* pnSmall, int* pnLarge, int nUnit) {
    if (*pnSmall < 0) {
        int cBorrow = (nUnit - 1 - *pnSmall) / nUnit;
        *pnLarge -= cBorrow;
        *pnSmall += cBorrow * nUnit;
    }
}

void SetYearDay(DATETIMEREC* pdt) {
    int iMonth = MonthIndex(pdt->nMonth);
    int nYearDay =
        DaysBeforeMonth[iMonth] + (iMonth > 1 && IsLeapYear(pdt->nYear) ? 1 : 0) + pdt->nDay - 1;
    // Callers give a date in range, so the day of the year fits its 16 bits.
    pdt->nYearDay = static_cast<int16_t>(nYearDay);
}

} // namespace

int16_t DaysInMonth(int nMonth, int nYear) {
    return static_cast<int16_t>(MonthLength(nMonth, nYear));
}

void NormaliseMonth(DATETIMEREC* pdt) {
    int nMonth = pdt->nMonth;
    int nYear = pdt->nYear;
    FoldMonth(&nMonth, &nYear);
    pdt->nMonth = static_cast<int16_t>(nMonth);
    // A year carried beyond the 16-bit range keeps its direction, so the clamp of
    // NormaliseDateTime still picks the right end of the calendar.
    if (nYear > INT16_MAX)
        nYear = INT16_MAX;
    if (nYear < INT16_MIN)
        nYear = INT16_MIN;
    pdt->nYear = static_cast<int16_t>(nYear);
}

void ComputeYearDay(DATETIMEREC* pdt) {
    SetYearDay(pdt);
}

namespace {

// Whether every unit lies in its range already (a value after a step, mostly): then
// normalising changes none of them.
bool IsInRange(const DATETIMEREC* pdt) {
    return pdt->nSecond >= 0 && pdt->nSecond < 60 && pdt->nMinute >= 0 && pdt->nMinute < 60 &&
           pdt->nHour >= 0 && pdt->nHour < 24 && pdt->nMonth >= 0 && pdt->nMonth < 12 &&
           pdt->nYear >= 0 && pdt->nYear <= 199 && pdt->nDay >= 1 &&
           pdt->nDay <= MonthLength(pdt->nMonth, pdt->nYear);
}

// The day of the year, the weekday and the day number of a record in range.
int32_t CompleteDate(DATETIMEREC* pdt) {
    SetYearDay(pdt);
    const int nYear = pdt->nYear;
    int32_t lLeapDays = nYear >= 1 ? (nYear - 1) / 4 : 0;
    int32_t lDayNumber = static_cast<int32_t>(nYear) * 365 + pdt->nYearDay + lLeapDays;
    pdt->nWeekday = static_cast<int16_t>((lDayNumber + 1) % 7); // 1 January 1900 is a Monday
    return lDayNumber;
}

} // namespace

int32_t NormaliseDateTime(DATETIMEREC* pdt) {
    if (IsInRange(pdt))
        return CompleteDate(pdt);
    // The whole computation runs in int, so no intermediate value wraps at 16 bits.
    int nSecond = pdt->nSecond;
    int nMinute = pdt->nMinute;
    int nHour = pdt->nHour;
    int nDay = pdt->nDay;
    int nMonth = pdt->nMonth;
    int nYear = pdt->nYear;

    CarryUnit(&nSecond, &nMinute, 60);
    CarryUnit(&nMinute, &nHour, 60);
    CarryUnit(&nHour, &nDay, 24);
    nMinute += nSecond / 60;
    nSecond %= 60;
    nHour += nMinute / 60;
    nMinute %= 60;
    nDay += nHour / 24;
    nHour %= 24;

    if (nDay > 0) {
        for (;;) {
            FoldMonth(&nMonth, &nYear);
            int cDays = MonthLength(nMonth, nYear);
            if (nDay <= cDays)
                break;
            nDay -= cDays;
            ++nMonth;
        }
    } else {
        do {
            --nMonth;
            FoldMonth(&nMonth, &nYear);
            nDay += MonthLength(nMonth, nYear);
        } while (nDay <= 0);
    }

    if (nYear < 0) {
        nYear = 0;
        nMonth = 0;
        nDay = 1;
    } else if (nYear > 199) {
        nYear = 199;
        nMonth = 11;
        nDay = 31;
    }

    pdt->nSecond = static_cast<int16_t>(nSecond);
    pdt->nMinute = static_cast<int16_t>(nMinute);
    pdt->nHour = static_cast<int16_t>(nHour);
    pdt->nDay = static_cast<int16_t>(nDay);
    pdt->nMonth = static_cast<int16_t>(nMonth);
    pdt->nYear = static_cast<int16_t>(nYear);
    return CompleteDate(pdt);
}
