// window.h - the stand-in's window records, handle allocation and device contexts, shared
// by window.cpp (windows, messages, timers, painting), gdi.cpp (drawing) and screen.cpp
// (composition). Not seen outside platform/win.
#pragma once

#include "region.h"
#include "win16.h"

#include <array>
#include <string>
#include <vector>

namespace win::detail {

// ---- Handles --------------------------------------------------------------------------

// One 16-bit handle space for windows, DCs and GDI objects, so that a handle of one kind
// is never valid as another. Values 1 to 0xFF stay free: they are the system-colour
// brushes (COLOR_x + 1) that FillRect and class backgrounds accept.
HANDLE AllocHandle();
void FreeHandle(HANDLE handle);

// ---- Windows --------------------------------------------------------------------------

// The pixels of a window from its top left corner, at most kMaxSide each way: no screen is
// larger, and a window of 32767 x 32767 pixels would want four gigabytes. What lies beyond
// is neither drawn nor shown.
struct Surface {
    static constexpr int kMaxSide = 4096;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB
    void resize(int w, int h, uint32_t fill);
};

struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    int caption = 0; // height of the title bar inside the top inset, 0 without one
};

struct Window {
    HWND handle = 0;
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HBRUSH background = 0;
    HINSTANCE instance = 0;
    DWORD style = 0;
    HWND parent = 0; // parent of a child window, owner of a popup
    WORD id = 0;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0; // in the parent's client area, or on the screen
    std::vector<uint8_t> extra;              // cbWndExtra bytes
    std::vector<HWND> children;              // bottom to top
    Surface surface;                         // the whole window, frame included
    Region update;                           // client coordinates
    bool erasePending = false;
    bool destroying = false;
    bool modalFrame = false; // a dialog's thick frame (DS_MODALFRAME)
};

// The windows found last, by the low bits of their handles: a paint or an invalidation
// looks up the same few windows again and again. A window's slot is cleared when it goes.
struct FoundWindow {
    HWND hwnd = 0;
    Window* window = nullptr;
};
inline std::array<FoundWindow, 16> g_foundWindows{};

inline FoundWindow& FoundWindowSlot(HWND hwnd) {
    return g_foundWindows[hwnd % g_foundWindows.size()];
}

Window* FindWindowUncached(HWND hwnd); // looks the handle up and keeps what it found

inline Window* FindWindow(HWND hwnd) {
    const FoundWindow& slot = FoundWindowSlot(hwnd);
    return hwnd != 0 && slot.hwnd == hwnd ? slot.window : FindWindowUncached(hwnd);
}
Insets WindowInsets(const Window& w);
// The control-menu box of a window with WS_SYSMENU and a title bar (a point in its client
// coordinates), and the system menu it opens (sysmenu.cpp).
bool InSystemMenuBox(const Window& w, POINT client);
void OpenSystemMenu(HWND owner);
Box ClientBox(const Window& w); // the client area in surface coordinates
// Top-level windows bottom to top.
const std::vector<HWND>& TopLevelWindows();
// The screen position of a window's surface (0, 0).
POINT SurfaceOrigin(const Window& w);
// Forgets the window classes a module registered, when the module is freed.
void ForgetModuleClasses(HINSTANCE instance);
// The window classes of the system: BUTTON, STATIC and the dialog class (dialog.cpp).
void RegisterSystemClasses();
extern const char kDialogClass[];

// ---- Device contexts (gdi.cpp) --------------------------------------------------------

// A DC drawing into a window's surface: origin is where client (0, 0) lies in the surface
// and clip the drawable pixels in surface coordinates.
HDC CreateWindowDc(HWND hwnd, int originX, int originY, const Region& clip);
void ReleaseWindowDc(HDC hdc);
// Device contexts whose window goes away draw nowhere from then on.
void OrphanWindowDcs(HWND hwnd);
uint32_t ToPixel(COLORREF color);
COLORREF ToColorRef(uint32_t pixel);

} // namespace win::detail
