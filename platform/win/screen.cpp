// screen.cpp - the desktop: window frames (border, title bar) drawn into each window's
// surface, and the screen composed from the visible windows: whole, or again only where
// windows drew since the last time. Offers win::ComposeScreen, UpdateScreen and CaptureWindow.
#include "winhost.h"
#include "winrecords.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace win {
namespace {

using detail::Box;
using detail::FindWindow;
using detail::Window;

// Draws the frame and title bar of a window into its own surface.
void PaintFrame(Window& w, bool active) {
    detail::Insets in = detail::WindowInsets(w);
    if (in.left == 0 && in.top == 0)
        return;
    // The frame never paints over the client area: that belongs to the window itself.
    detail::Region frame(Box{0, 0, w.width, w.height});
    frame.subtract(detail::Region(detail::ClientBox(w)));
    HDC hdc = detail::CreateWindowDc(w.handle, 0, 0, frame);
    HBRUSH frameBrush = COLOR_WINDOWFRAME + 1;
    int border = GetSystemMetrics(SM_CXBORDER);
    // The frame band around the client area (and the title bar).
    if (in.left > border) {
        // A dialog's frame takes the caption colour while it is active.
        RECT band{0, 0, static_cast<int16_t>(w.width), static_cast<int16_t>(w.height)};
        int color = w.modalFrame ? (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER)
                                 : (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        FillRect(hdc, &band, static_cast<HBRUSH>(color + 1));
    }
    // Outer line, one border wide.
    RECT edges[4] = {
        {0, 0, static_cast<int16_t>(w.width), static_cast<int16_t>(border)},
        {0, static_cast<int16_t>(w.height - border), static_cast<int16_t>(w.width),
         static_cast<int16_t>(w.height)},
        {0, 0, static_cast<int16_t>(border), static_cast<int16_t>(w.height)},
        {static_cast<int16_t>(w.width - border), 0, static_cast<int16_t>(w.width),
         static_cast<int16_t>(w.height)},
    };
    for (const RECT& r : edges)
        FillRect(hdc, &r, frameBrush);
    if (in.caption > 0) {
        int top = in.top - in.caption;
        RECT bar{static_cast<int16_t>(in.left), static_cast<int16_t>(top),
                 static_cast<int16_t>(w.width - in.right), static_cast<int16_t>(in.top - border)};
        FillRect(hdc, &bar, active ? COLOR_ACTIVECAPTION + 1 : COLOR_INACTIVECAPTION + 1);
        RECT line{bar.left, bar.bottom, bar.right, static_cast<int16_t>(in.top)};
        FillRect(hdc, &line, frameBrush);
        if (w.style & WS_SYSMENU) {
            // The system menu box: a square at the left with a bar across it.
            int size = bar.bottom - bar.top;
            RECT box{bar.left, bar.top, static_cast<int16_t>(bar.left + size), bar.bottom};
            FillRect(hdc, &box, COLOR_BTNFACE + 1);
            RECT edge{static_cast<int16_t>(box.right), box.top,
                      static_cast<int16_t>(box.right + border), box.bottom};
            FillRect(hdc, &edge, frameBrush);
            RECT dash{
                static_cast<int16_t>(box.left + 3), static_cast<int16_t>(box.top + size / 2 - 1),
                static_cast<int16_t>(box.right - 3), static_cast<int16_t>(box.top + size / 2 + 2)};
            FillRect(hdc, &dash, COLOR_BTNTEXT + 1);
            bar.left = static_cast<int16_t>(edge.right);
        }
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(hdc, w.text.c_str(), -1, &bar,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    detail::ReleaseWindowDc(hdc);
}

// Draws the frames of a visible window and of its visible children.
void PaintFrames(HWND hwnd, bool active) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0)
        return;
    PaintFrame(*w, active);
    for (HWND child : w->children)
        PaintFrames(child, active);
}

// Copies what a visible window and its visible descendants keep onto an image, the window's
// surface (0, 0) at (x, y), within the clip box of the image: row by row, each row of a block
// in one copy. The windows keep disjoint regions, each what the screen shows of it.
void Blit(Image& image, HWND hwnd, int x, int y, Box clip) {
    const Window* w = FindWindow(hwnd);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0)
        return;
    const Box inWindow{clip.left - x, clip.top - y, clip.right - x, clip.bottom - y};
    w->surface.forEachKept(
        inWindow, [&image, x, y](const detail::Surface::Block& block, const Box part) {
            for (int row = part.top; row < part.bottom; ++row)
                std::copy_n(block.at(part.left, row), part.right - part.left,
                            image.pixels.data() + static_cast<ptrdiff_t>(row + y) * image.width +
                                part.left + x);
        });
    Box client = detail::ClientBox(*w);
    for (HWND child : w->children) {
        if (const Window* c = FindWindow(child))
            Blit(image, child, x + client.left + c->x, y + client.top + c->y, clip);
    }
}

// The active window: the topmost visible top-level one.
HWND ActiveTop(const std::vector<HWND>& tops) {
    HWND active = 0;
    for (HWND top : tops) {
        if (IsWindowVisible(top))
            active = top;
    }
    return active;
}

// Composes the box of the screen: the background, then the windows bottom to top.
void Compose(Image& image, Box box) {
    uint32_t background = detail::ToPixel(GetSysColor(COLOR_BACKGROUND));
    for (int row = box.top; row < box.bottom; ++row)
        std::fill_n(image.pixels.data() + static_cast<ptrdiff_t>(row) * image.width + box.left,
                    box.right - box.left, background);
    for (HWND top : detail::TopLevelWindows()) {
        if (const Window* w = FindWindow(top))
            Blit(image, top, w->x, w->y, box);
    }
}

Image FreshScreen() {
    Image image;
    image.width = GetSystemMetrics(SM_CXSCREEN);
    image.height = GetSystemMetrics(SM_CYSCREEN);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    return image;
}

// What decides the look of the screen beyond the pixels windows draw: the visible windows
// in order with their places, styles and titles, the active one, and the system colours.
// When it differs from the last composition, the screen is composed whole.
struct Layout {
    struct Placed {
        HWND hwnd;
        Box box;
        DWORD style;
        const std::string* text;
        bool operator==(const Placed& o) const {
            return hwnd == o.hwnd && box.left == o.box.left && box.top == o.box.top &&
                   box.right == o.box.right && box.bottom == o.box.bottom && style == o.style &&
                   *text == *o.text;
        }
    };
    std::vector<Placed> windows;
    std::vector<std::string> titles; // the texts the places point to, kept as they were
    std::array<COLORREF, COLOR_BTNHIGHLIGHT + 1> colors{};
    HWND active = 0;
    int width = 0, height = 0;
};

void AddPlaced(Layout& layout, HWND hwnd, int x, int y) {
    const Window* w = FindWindow(hwnd);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0)
        return;
    layout.windows.push_back({hwnd, Box{x, y, x + w->width, y + w->height}, w->style, &w->text});
    Box client = detail::ClientBox(*w);
    for (HWND child : w->children) {
        if (const Window* c = FindWindow(child))
            AddPlaced(layout, child, x + client.left + c->x, y + client.top + c->y);
    }
}

// Whether the screen's layout is still `last`; if not, `last` becomes the current one.
bool SameLayout(Layout& last) {
    static Layout now;
    now.windows.clear();
    const std::vector<HWND>& tops = detail::TopLevelWindows();
    for (HWND top : tops) {
        if (const Window* w = FindWindow(top))
            AddPlaced(now, top, w->x, w->y);
    }
    for (int i = 0; i <= COLOR_BTNHIGHLIGHT; ++i)
        now.colors[static_cast<size_t>(i)] = GetSysColor(i);
    now.active = ActiveTop(tops);
    now.width = GetSystemMetrics(SM_CXSCREEN);
    now.height = GetSystemMetrics(SM_CYSCREEN);
    if (now.windows == last.windows && now.colors == last.colors && now.active == last.active &&
        now.width == last.width && now.height == last.height)
        return true;
    // Keep copies of the titles: the windows' own texts change under the pointers.
    last.windows = now.windows;
    last.titles.assign(now.windows.size(), std::string());
    for (size_t i = 0; i < now.windows.size(); ++i) {
        last.titles[i] = *now.windows[i].text;
        last.windows[i].text = &last.titles[i];
    }
    last.colors = now.colors;
    last.active = now.active;
    last.width = now.width;
    last.height = now.height;
    return false;
}

// The screen the presenter shows, and the box windows drew into since it was composed.
struct Shown {
    Image image;
    Layout layout;
    Box drawn;
    bool valid = false;
};

Shown& ShownScreen() {
    static Shown shown;
    return shown;
}

} // namespace

void detail::NoteDrawn(const Window& w, Box box) {
    if (box.empty())
        return;
    POINT origin = SurfaceOrigin(w);
    box = Box{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
    Box& drawn = ShownScreen().drawn;
    drawn = drawn.empty()
                ? box
                : Box{std::min(drawn.left, box.left), std::min(drawn.top, box.top),
                      std::max(drawn.right, box.right), std::max(drawn.bottom, box.bottom)};
}

bool UpdateScreen(ScreenRows* rows) {
    detail::FitSurfaces();
    Shown& shown = ShownScreen();
    Box changed;
    if (!SameLayout(shown.layout) || !shown.valid) {
        shown.image = FreshScreen();
        HWND active = shown.layout.active;
        for (HWND top : detail::TopLevelWindows())
            PaintFrames(top, top == active);
        changed = Box{0, 0, shown.image.width, shown.image.height};
        shown.valid = true;
    } else {
        changed = detail::Intersect(shown.drawn, Box{0, 0, shown.image.width, shown.image.height});
    }
    shown.drawn = Box{};
    if (changed.empty())
        return false;
    Compose(shown.image, changed);
    if (rows)
        *rows = ScreenRows{&shown.image, changed.top, changed.bottom};
    return true;
}

Image ComposeScreen() {
    detail::FitSurfaces();
    Image image = FreshScreen();
    std::vector<HWND> tops = detail::TopLevelWindows();
    HWND active = ActiveTop(tops);
    for (HWND top : tops)
        PaintFrames(top, top == active);
    Compose(image, Box{0, 0, image.width, image.height});
    return image;
}

Image CaptureWindow(HWND hwnd) {
    Image image;
    // The part of the window on the screen, with what other windows cover of it painted.
    detail::WithWholeSurfaces(hwnd, [&image, hwnd](Box part) {
        if (part.empty())
            return;
        image.width = part.right - part.left;
        image.height = part.bottom - part.top;
        image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
        PaintFrames(hwnd, true);
        Blit(image, hwnd, -part.left, -part.top, Box{0, 0, image.width, image.height});
    });
    return image;
}

} // namespace win
