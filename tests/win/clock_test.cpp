// Timers under the virtual clock: they fire in due order, each at its own time, and a
// timer set by a handler counts from the moment that handler ran.
#include "recorder.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using wintest::Log;

// Timers are set on a recording window, the virtual clock is moved, and the WM_TIMER messages that
// arrived are compared with the expected ids and times. Ticks reads them from the shared log,
// which SetUp empties once the window exists, so that a test starts with only what it causes
// itself. The expected times count from a clock that starts at 0.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        wintest::StartRecording();
        hwnd = CreateWindow("Recorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(hwnd, 0);
        Log().clear();
    }
    void TearDown() override { wintest::StopRecording(); }

    // (timer id, tick) of every WM_TIMER received so far.
    std::vector<std::pair<int, DWORD>> Ticks() const {
        std::vector<std::pair<int, DWORD>> out;
        for (const auto& l : Log()) {
            if (l.message == WM_TIMER)
                out.emplace_back(l.wParam, l.tick);
        }
        return out;
    }

    HWND hwnd = 0;
};

TEST_F(TimerTest, TimersFireInDueOrderAtTheirOwnTimes) {
    SetTimer(hwnd, 30, 30, nullptr); // set first: wins a tie
    SetTimer(hwnd, 20, 20, nullptr);
    win::AdvanceClock(100);
    // Both timers are due at 60, and the one set first comes first. The 30 ms timer is next due at
    // 120, beyond the end, while the tick at exactly 100 still counts.
    std::vector<std::pair<int, DWORD>> expected = {{20, 20}, {30, 30}, {20, 40}, {30, 60},
                                                   {20, 60}, {20, 80}, {30, 90}, {20, 100}};
    EXPECT_EQ(Ticks(), expected);
    EXPECT_EQ(GetTickCount(), 100u);
}

TEST_F(TimerTest, DelayThenRepeatPatternOfAHeldButton) {
    // Timer 1 at 250 ms is replaced at its first tick by timer 2 at 100 ms.
    wintest::Answer() = [](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
        if (msg == WM_TIMER && wp == 1) {
            // Without this timer 1 would go on firing every 250 ms beside timer 2.
            KillTimer(h, 1);
            SetTimer(h, 2, 100, nullptr);
        }
        *result = 0;
        return msg == WM_TIMER;
    };
    SetTimer(hwnd, 1, 250, nullptr);
    win::AdvanceClock(1000);
    // Timer 2 is set while the clock stands at 250, so its first tick comes at 350, although the
    // single call moves the clock by 1000.
    std::vector<std::pair<int, DWORD>> expected = {{1, 250}, {2, 350}, {2, 450}, {2, 550},
                                                   {2, 650}, {2, 750}, {2, 850}, {2, 950}};
    EXPECT_EQ(Ticks(), expected);
    KillTimer(hwnd, 2);
    Log().clear();
    win::AdvanceClock(1000);
    EXPECT_TRUE(Ticks().empty());
}

TEST_F(TimerTest, SettingATimerAgainRestartsIt) {
    SetTimer(hwnd, 1, 100, nullptr);
    win::AdvanceClock(60);
    SetTimer(hwnd, 1, 100, nullptr);
    win::AdvanceClock(100);
    // The tick first due at 100 is dropped, and the new interval counts from the second call: 60 +
    // 100 = 160.
    std::vector<std::pair<int, DWORD>> expected = {{1, 160}};
    EXPECT_EQ(Ticks(), expected);
}

TEST_F(TimerTest, DestroyedWindowTakesItsTimersAlong) {
    SetTimer(hwnd, 1, 10, nullptr);
    DestroyWindow(hwnd);
    win::AdvanceClock(100);
    EXPECT_TRUE(Ticks().empty());
    EXPECT_FALSE(KillTimer(hwnd, 1));
}

TEST_F(TimerTest, ZeroIntervalCannotStallTheClock) {
    SetTimer(hwnd, 1, 0, nullptr);
    win::AdvanceClock(5);
    // An interval of 0 works as 1 ms, which gives five ticks in 5 ms.
    EXPECT_EQ(Ticks().size(), 5u);
}

TEST_F(TimerTest, TimerWithoutWindowCallsItsProcedure) {
    // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
    // It therefore outlives the test and is cleared before use.
    static std::vector<DWORD> calls;
    calls.clear();
    // With no window the id passed in is 0, and the one returned is needed to stop the timer.
    UINT id = SetTimer(0, 0, 40, [](HWND, UINT, UINT, DWORD time) { calls.push_back(time); });
    EXPECT_NE(id, 0);
    win::AdvanceClock(100);
    EXPECT_EQ(calls, (std::vector<DWORD>{40, 80}));
    EXPECT_TRUE(KillTimer(0, id));
}

TEST_F(TimerTest, RealClockIsNotMovedByAdvance) {
    win::UseVirtualClock(false);
    DWORD before = GetTickCount();
    win::AdvanceClock(100000);
    // The difference is unsigned, so it stays right even if the tick count wraps between the two
    // readings.
    EXPECT_LT(GetTickCount() - before, 100000u);
}

} // namespace
