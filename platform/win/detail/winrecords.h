// winrecords.h - the stand-in's window records and the hooks of device contexts, shared
// by window.cpp (windows, messages, timers, painting), gdi.cpp (drawing) and screen.cpp
// (composition). Not seen outside platform/win.
#pragma once

#include "handles.h"
#include "region.h"
#include "win16.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace win::detail {

// ---- Windows --------------------------------------------------------------------------

// The pixels of the part of a window that can be seen: the part of its box inside the
// screen and inside the client area of each of its parents, so that a window never keeps
// more than the screen holds. (left, top) is where the kept part begins in the window;
// what lies outside it is neither drawn nor shown, and is painted when it comes into view.
struct Surface {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB
    Box box() const { return Box{left, top, left + width, top + height}; }
    // The pixel at (x, y) in window coordinates, which must lie in box().
    uint32_t* at(int x, int y) {
        return pixels.data() + static_cast<ptrdiff_t>(y - top) * width + (x - left);
    }
    const uint32_t* at(int x, int y) const {
        return pixels.data() + static_cast<ptrdiff_t>(y - top) * width + (x - left);
    }
    // Keeps the pixels of `part` (window coordinates): those it shares with the old part
    // stay, the others take the fill.
    void keep(Box part, uint32_t fill);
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
    Surface surface;                         // its visible part, frame included
    Region update;                           // client coordinates
    bool erasePending = false;
    bool listedForPaint = false; // in the list of windows to paint (window.cpp)
    bool destroying = false;
    bool modalFrame = false; // a dialog's thick frame (DS_MODALFRAME)
};

// The window of a handle, null when it names none.
inline Window* FindWindow(HWND hwnd) {
    return HandleRecord<Window>(hwnd, HandleKind::Window);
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
// Tells the screen that a window drew into this box of its surface (a paint ended, a DC
// was given back): the presenter shows those pixels again, nothing else.
void NoteDrawn(const Window& w, Box surfaceBox);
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
