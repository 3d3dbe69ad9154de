// recorder.h - a window class for the stand-in's tests: every message the window receives
// is logged, and a test may answer any message itself.
#pragma once

#include "win16.h"
#include "winhost.h"

#include <array>
#include <functional>
#include <vector>

namespace wintest {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD tick; // GetTickCount when it arrived
};

// The log and the answering hook, shared by every recorder window.
inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& Answer() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> answer;
    return answer;
}

inline LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam, GetTickCount()});
    LRESULT result = 0;
    if (Answer() && Answer()(hwnd, message, wParam, lParam, &result))
        return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Resets the stand-in to a virtual clock and registers the "Recorder" class.
inline void StartRecording() {
    win::Reset();
    win::UseVirtualClock(true);
    Log().clear();
    Answer() = nullptr;
    WNDCLASS wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = "Recorder";
    RegisterClass(&wc);
}

inline void StopRecording() {
    Answer() = nullptr;
    win::Reset();
}

inline std::array<int, 4> Corners(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

inline std::vector<UINT> Messages(HWND hwnd) {
    std::vector<UINT> out;
    for (const Logged& l : Log()) {
        if (l.hwnd == hwnd)
            out.push_back(l.message);
    }
    return out;
}

} // namespace wintest
