// winrecords.h - the stand-in's window records and the hooks of device contexts, shared
// by window.cpp (windows, messages, timers, painting), gdi.cpp (drawing) and screen.cpp
// (composition). Not seen outside platform/win.
#pragma once

#include "handles.h"
#include "region.h"
#include "win16.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace win::detail {

// ---- Windows --------------------------------------------------------------------------

// The pixels of a window that can be seen: its visible region, in window coordinates. That is
// its box within the screen and within the client area of each of its parents, less what the
// visible windows above it cover (its higher siblings, those of each of its parents, and the
// top-level windows above its own) and less its own visible children; nothing for a window
// not shown. The regions of different windows are disjoint, so all surfaces together hold at
// most one screen. Each box of the region keeps its pixels in a block of its own; what lies
// outside them is neither drawn nor shown, and is painted when it comes into view.
struct Surface {
    struct Block {
        Box box;
        std::vector<uint32_t> pixels; // 0x00RRGGBB, row by row
        int width() const { return box.right - box.left; }
        uint32_t* at(int x, int y) {
            return pixels.data() + static_cast<ptrdiff_t>(y - box.top) * width() + (x - box.left);
        }
        const uint32_t* at(int x, int y) const {
            return pixels.data() + static_cast<ptrdiff_t>(y - box.top) * width() + (x - box.left);
        }
    };
    std::vector<Block> blocks; // disjoint, none empty; changed only through keep
    Box bounds;                // of the blocks

    Surface() = default;
    Surface(const Surface& other) : blocks(other.blocks), bounds(other.bounds) { placeOne(); }
    Surface(Surface&& other) noexcept : blocks(std::move(other.blocks)), bounds(other.bounds) {
        placeOne();
        other.blocks.clear();
        other.placeOne();
    }
    Surface& operator=(Surface other) noexcept {
        blocks.swap(other.blocks);
        bounds = other.bounds;
        placeOne();
        return *this;
    }

    bool empty() const { return blocks.empty(); }
    // The pixel at (x, y) in window coordinates, in the block forEachKept visits, or in the
    // one block of a region of one box (a window nothing overlaps): arithmetic either way.
    uint32_t* at(int x, int y) {
        return one_ + static_cast<ptrdiff_t>(y - top_) * stride_ + (x - left_);
    }
    // How far apart the rows of the block at() reads lie.
    ptrdiff_t stride() const { return stride_; }
    // The pixel at (x, y), or null where none is kept.
    uint32_t* find(int x, int y) {
        if (blocks.size() == 1)
            return bounds.contains(x, y) ? at(x, y) : nullptr;
        return findInBlocks(x, y);
    }
    // Calls visit(block, part) for each part of the box that a block keeps, with at() reading
    // that block.
    template <typename Visit> void forEachKept(const Box& box, const Visit& visit) {
        if (blocks.size() == 1) {
            const Box part = Intersect(box, bounds);
            if (!part.empty())
                visit(blocks.front(), part);
            return;
        }
        for (Block& block : blocks) {
            const Box part = Intersect(box, block.box);
            if (part.empty())
                continue;
            place(block);
            visit(block, part);
        }
        placeOne();
    }
    template <typename Visit> void forEachKept(const Box& box, const Visit& visit) const {
        for (const Block& block : blocks) {
            const Box part = Intersect(box, block.box);
            if (!part.empty())
                visit(block, part);
        }
    }
    // Whether the kept region is made of these boxes, in this order.
    bool keeps(const Region& region) const;
    Region region() const;
    // Keeps the pixels of `region` (window coordinates): those it shares with the old region
    // stay, the others take the fill.
    void keep(const Region& region, uint32_t fill);

private:
    uint32_t* findInBlocks(int x, int y);
    // The block at() reads: the one block, when there is one.
    void place(Block& block) {
        one_ = block.pixels.data();
        left_ = block.box.left;
        top_ = block.box.top;
        stride_ = block.width();
    }
    void placeOne() {
        if (blocks.size() == 1)
            place(blocks.front());
        else
            one_ = nullptr;
    }
    uint32_t* one_ = nullptr;
    int left_ = 0, top_ = 0;
    ptrdiff_t stride_ = 0;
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
    Surface surface;                         // its visible region, frame included
    // On the screen when the surface was fitted: its box, and that box within the screen and
    // its parents' client areas. Whether its place, size, visibility or frame changed since.
    Box fitted, seen;
    bool layoutChanged = false;
    Region update; // client coordinates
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
// Fits the surfaces to the windows' visible regions, when places, sizes, order, visibility,
// frames or the screen changed since the last time; the client pixels that came into view
// are to be painted. Drawing, composing and reading update regions call it first, so it
// costs a test when nothing changed.
inline bool g_layoutChanged = false;
void FitChangedSurfaces();
inline void FitSurfaces() {
    if (g_layoutChanged)
        FitChangedSurfaces();
}
// Runs `use` with root and its descendants holding what they show when nothing else covers
// them: root's part on the screen (and in its parents' client areas), each child over its
// parent, root counted as visible. The pixels not kept are painted first (the window's own
// WM_PAINT); after `use`, the surfaces and update regions are as they were. `use` gets that
// part in root's coordinates, empty when none of it lies on the screen.
void WithWholeSurfaces(HWND root, const std::function<void(Box)>& use);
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
