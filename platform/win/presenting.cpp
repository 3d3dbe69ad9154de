// presenting.cpp - the input handling both presenters share (presenting.h).
#include "presenting.h"

#include "winhost.h"
#include "winrecords.h"

#include <algorithm>
#include <functional>
#include <string>

namespace win::detail {

// Turns raw window input into message terms (screen points, key flags, button and character
// messages) and passes the count of shown frames to a single observer.
POINT PresentedPoint(int x, int y, int scale, int width, int height) {
    // Clamping follows the division: at scale 2 and width 640, x = 1300 gives 650, cut to 639.
    return POINT{static_cast<int16_t>(std::clamp(x / scale, 0, width - 1)),
                 static_cast<int16_t>(std::clamp(y / scale, 0, height - 1))};
}

WPARAM PresentedMouseKeys(bool held) {
    WPARAM keys = held ? MK_LBUTTON : 0;
    // A negative state means the key is down.
    if (GetKeyState(VK_SHIFT) < 0)
        keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        keys |= MK_CONTROL;
    return keys;
}

UINT PresentedButtonDown(POINT pt, int clicks) {
    if (clicks < 2)
        return WM_LBUTTONDOWN;
    HWND target = GetCapture() ? GetCapture() : WindowFromPoint(pt);
    Window* w = FindWindow(target);
    // Without CS_DBLCLKS the second press stays a plain one; a third click counts as double too.
    return w && (w->classStyle & CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
}

void InjectTyped(std::string_view utf8) {
    for (char ch : Utf8ToCp1252(utf8)) {
        // Letting these through would type them twice; accented letters still pass.
        bool fromKeys = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                        (ch >= '0' && ch <= '9') || ch == ' ';
        if (!fromKeys)
            InjectChar(ch);
    }
}

namespace {

std::function<void(long)>& FrameObserver() {
    static std::function<void(long)> observer;
    return observer;
}

} // namespace

void NotePresentedFrame(long frames) {
    // Calling an empty std::function would throw.
    if (FrameObserver())
        FrameObserver()(frames);
}

} // namespace win::detail

namespace win {

void OnPresentedFrame(std::function<void(long frame)> observer) {
    // Replaces the previous observer; an empty one stops the reports.
    detail::FrameObserver() = std::move(observer);
}

} // namespace win
