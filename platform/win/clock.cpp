// clock.cpp - the tick clock: real milliseconds since start, or a virtual clock that moves
// only when told to. Offers GetTickCount, win::UseVirtualClock, win::AdvanceClock and the
// internal TickNow; timers themselves live with the windows (window.cpp).
#include "winhost.h"
#include "wininternal.h"

#include <chrono>

namespace win {
namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
    bool isVirtual = false;
    uint32_t virtualNow = 0;
    Steady::time_point start = Steady::now();
};

ClockState& Clock() {
    static ClockState state;
    return state;
}

} // namespace

uint32_t detail::TickNow() {
    ClockState& c = Clock();
    if (c.isVirtual)
        return c.virtualNow;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - c.start);
    return static_cast<uint32_t>(elapsed.count());
}

void detail::ResetClock() {
    Clock() = ClockState{};
}

void UseVirtualClock(bool isVirtual) {
    ClockState& c = Clock();
    if (isVirtual == c.isVirtual)
        return;
    // Switching keeps the time continuous, so timers already set keep their due times.
    uint32_t now = detail::TickNow();
    c.isVirtual = isVirtual;
    if (isVirtual) {
        c.virtualNow = now;
    } else {
        c.start = Steady::now() - std::chrono::milliseconds(now);
    }
}

bool IsVirtualClock() {
    return Clock().isVirtual;
}

void AdvanceClock(uint32_t ms) {
    ClockState& c = Clock();
    if (!c.isVirtual)
        return;
    const uint32_t target = c.virtualNow + ms;
    PumpMessages();
    // Step from one due time to the next, emptying the queue at each, so a timer set by a
    // handler counts from the moment that handler ran.
    uint32_t due = 0;
    while (detail::NextTimerDue(target, &due)) {
        if (due > c.virtualNow)
            c.virtualNow = due;
        PumpMessages();
    }
    c.virtualNow = target;
    PumpMessages();
}

} // namespace win

DWORD GetTickCount() {
    return win::detail::TickNow();
}
