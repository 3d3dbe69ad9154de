// datetime.cpp - the local date and time that DosGetDate and DosGetTime report.
//
// Offers DosGetDate, DosGetTime, win::SetLocalDateTime, win::UseSystemDateTime and the
// module reset. The time is the system clock's local time, or a set one that runs on with
// the tick clock.
#include "winhost.h"
#include "wininternal.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace {

using namespace std::chrono;

// A local date and time as a count of milliseconds on a zone-free civil time line: the
// calendar arithmetic of sys_time without its UTC meaning.
using Moment = sys_time<milliseconds>;

// A set date and time: the moment it showed at the tick tickAtBase.
struct SetClock {
    Moment base;
    uint32_t tickAtBase;
};

std::optional<SetClock>& Fixed() {
    static std::optional<SetClock> fixed;
    return fixed;
}

// The local time of a whole second of the system clock. localtime_r costs far more than the
// rest of a reading, so its answer is kept for the second it was asked for: readings within
// that second reuse it, the next second asks again (a new zone set within a second shows
// from the next one).
Moment LocalSecond(sys_seconds whole) {
    static sys_seconds cachedWhole = sys_seconds::min();
    static Moment cachedLocal;
    if (whole == cachedWhole)
        return cachedLocal;
    const time_t t = system_clock::to_time_t(whole);
    std::tm tm{};
    Moment local = whole; // UTC stands in should the local time be unavailable
    if (localtime_r(&t, &tm) != nullptr) {
        const year_month_day date{year{tm.tm_year + 1900},
                                  month{static_cast<unsigned>(tm.tm_mon + 1)},
                                  day{static_cast<unsigned>(tm.tm_mday)}};
        local = sys_days{date} + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
    }
    cachedWhole = whole;
    cachedLocal = local;
    return local;
}

Moment SystemNow() {
    const auto now = system_clock::now();
    const auto whole = floor<seconds>(now);
    return LocalSecond(whole) + floor<milliseconds>(now - whole);
}

// Each reading moves the base up to the present tick, so the 32-bit tick difference only
// has to span the time between two readings, not the whole time since the setting.
Moment Now() {
    std::optional<SetClock>& fixed = Fixed();
    if (!fixed) {
        return SystemNow();
    }
    const uint32_t tick = win::detail::TickNow();
    fixed->base += milliseconds{tick - fixed->tickAtBase}; // wraps modulo 2^32 as ticks do
    fixed->tickAtBase = tick;
    return fixed->base;
}

} // namespace

void DosGetDate(DOSDATE* date) {
    if (date == nullptr) {
        return;
    }
    const sys_days today = floor<days>(Now());
    const year_month_day ymd{today};
    date->day = static_cast<BYTE>(static_cast<unsigned>(ymd.day()));
    date->month = static_cast<BYTE>(static_cast<unsigned>(ymd.month()));
    date->year = static_cast<WORD>(static_cast<int>(ymd.year()));
    date->dayofweek = static_cast<BYTE>(weekday{today}.c_encoding());
}

void DosGetTime(DOSTIME* time) {
    if (time == nullptr) {
        return;
    }
    const Moment now = Now();
    const hh_mm_ss clock{now - floor<days>(now)};
    time->hour = static_cast<BYTE>(clock.hours().count());
    time->minute = static_cast<BYTE>(clock.minutes().count());
    time->second = static_cast<BYTE>(clock.seconds().count());
    time->hsecond = static_cast<BYTE>(clock.subseconds().count() / 10);
}

namespace win {

bool SetLocalDateTime(const LocalDateTime& when) {
    // Range checks first, so that only small values reach the calendar types.
    if (when.year < 1980 || when.year > 2099 || when.month < 1 || when.month > 12 || when.day < 1 ||
        when.day > 31 || when.hour < 0 || when.hour > 23 || when.minute < 0 || when.minute > 59 ||
        when.second < 0 || when.second > 59) {
        return false;
    }
    const year_month_day date{year{when.year}, month{static_cast<unsigned>(when.month)},
                              day{static_cast<unsigned>(when.day)}};
    if (!date.ok()) {
        return false;
    }
    const Moment base =
        sys_days{date} + hours{when.hour} + minutes{when.minute} + seconds{when.second};
    Fixed() = SetClock{base, detail::TickNow()};
    return true;
}

void UseSystemDateTime() {
    Fixed().reset();
}

namespace detail {
void ResetDateTime() {
    Fixed().reset();
}
} // namespace detail

} // namespace win
