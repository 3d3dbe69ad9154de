// calendar.cpp - NormaliseDateTime of a canonical record against a direct days-from-civil
// computation and Qt's QDate::toJulianDay of the same date.
#include "harness.h"

#include "dateedit.h"

#include <QDate>
#include <benchmark/benchmark.h>

namespace bench {
namespace {

// 21:05:07 on Sunday 1 January 1995, as the control stores it.
constexpr DATETIMEREC kCanonical = {7, 5, 21, 1, 0, 95, 0, 0, 0};

struct CivilDate {
    int y, m, d; // month 1-12
};
constexpr CivilDate kCivil = {1995, 1, 1};

// The date as values the compiler cannot fold into the computation.
CivilDate Opaque(CivilDate c) {
    benchmark::DoNotOptimize(c);
    return c;
}

// Days since 1 January 1970 of a proleptic Gregorian date (month 1-12), by eras of 400 years.
int DaysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

void AddCalendarOperations() {
    DATETIMEREC dt = kCanonical;
    const int32_t day = NormaliseDateTime(&dt);
    Require(day == DaysFromCivil(1995, 1, 1) - DaysFromCivil(1900, 1, 1) &&
                QDate(1995, 1, 1).toJulianDay() - QDate(1900, 1, 1).toJulianDay() == day,
            "the day number of 1 January 1995");

    const std::string row = "Calendar: day number of 1995-01-01 21:05:07";
    Add({"calendar/veskot",
         row,
         kOurs,
         [] {
             DATETIMEREC record = kCanonical;
             benchmark::DoNotOptimize(record);
             benchmark::DoNotOptimize(NormaliseDateTime(&record));
         },
         {}});
    Add({"calendar/civil",
         row,
         "days-from-civil",
         [] {
             const CivilDate c = Opaque(kCivil);
             benchmark::DoNotOptimize(DaysFromCivil(c.y, c.m, c.d));
         },
         {}});
    Add({"calendar/qt",
         row,
         "Qt QDate::toJulianDay",
         [] {
             const CivilDate c = Opaque(kCivil);
             benchmark::DoNotOptimize(QDate(c.y, c.m, c.d).toJulianDay());
         },
         {}});
}

} // namespace bench
