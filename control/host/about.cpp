// about.cpp - the About popup of the design environment: a hidden window that the host
// shows when the designer presses "..." on (About), and that then opens the About box.
// Offers ABOUTPOPUPWNDPROC, the window procedure of the popup class VBINITCC registers.
#include "dateedit.h"

namespace {

// Posted by the popup to itself: the box opens only once the show has completed.
constexpr UINT PM_SHOWABOUT = WM_USER + 0x4D;
static_assert(PM_SHOWABOUT == 0x044D);

} // namespace

LRESULT ABOUTPOPUPWNDPROC(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wp != 0) {
            PostMessage(hwnd, PM_SHOWABOUT, 0, 0);
            return 0;
        }
        break;
    case PM_SHOWABOUT: ShowWindow(hwnd, SW_HIDE); return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}
