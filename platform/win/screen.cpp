// screen.cpp - the desktop: window frames (border, title bar) drawn into each window's
// surface, and the screen composed from the visible windows. Offers win::ComposeScreen and
// win::CaptureWindow.
#include "winhost.h"
#include "winrecords.h"

#include <algorithm>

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

// Copies a window and its visible children onto an image, the window's surface at (x, y),
// within the clip box of the image.
void Blit(Image& image, HWND hwnd, int x, int y, Box clip, bool active) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0)
        return;
    PaintFrame(*w, active);
    const detail::Surface& s = w->surface;
    clip = detail::Intersect(clip, Box{x, y, x + w->width, y + w->height});
    Box drawn = detail::Intersect(clip, Box{x, y, x + s.width, y + s.height});
    for (int row = drawn.top; row < drawn.bottom; ++row) {
        for (int col = drawn.left; col < drawn.right; ++col)
            image.pixels[static_cast<size_t>(row) * image.width + col] =
                s.pixels[static_cast<size_t>(row - y) * s.width + (col - x)];
    }
    Box client = detail::ClientBox(*w);
    Box childClip = detail::Intersect(
        clip, Box{x + client.left, y + client.top, x + client.right, y + client.bottom});
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (Window* c = FindWindow(child))
            Blit(image, child, x + client.left + c->x, y + client.top + c->y, childClip, active);
    }
}

} // namespace

Image ComposeScreen() {
    Image image;
    image.width = GetSystemMetrics(SM_CXSCREEN);
    image.height = GetSystemMetrics(SM_CYSCREEN);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height,
                        detail::ToPixel(GetSysColor(COLOR_BACKGROUND)));
    std::vector<HWND> tops = detail::TopLevelWindows();
    HWND active = 0;
    for (HWND top : tops) {
        if (IsWindowVisible(top))
            active = top;
    }
    for (HWND top : tops) {
        if (Window* w = FindWindow(top))
            Blit(image, top, w->x, w->y, Box{0, 0, image.width, image.height}, top == active);
    }
    return image;
}

Image CaptureWindow(HWND hwnd) {
    Image image;
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return image;
    image.width = w->surface.width;
    image.height = w->surface.height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    bool visible = (w->style & WS_VISIBLE) != 0;
    w->style |= WS_VISIBLE;
    Blit(image, hwnd, 0, 0, Box{0, 0, image.width, image.height}, true);
    if (!visible)
        w->style &= ~WS_VISIBLE;
    return image;
}

} // namespace win
