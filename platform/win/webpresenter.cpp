// webpresenter.cpp - the presenter of the web build (Emscripten), in place of presenter.cpp:
// shows the stand-in's screen in the page's <canvas>, every screen pixel a crisp block of the
// scale, and feeds the page's keyboard and mouse into the message queue as presenter.cpp
// feeds SDL's. Offers the same functions as presenter.cpp.
//
// The page's script (web/page.js) keeps the canvas and a queue of its input events; while
// the queue is empty the idle hook waits for it, or for the next timer, without blocking
// the page (Asyncify). Timers run on the page's clock: the tick clock reads performance.now().
#include "presenting.h"
#include "winhost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The page's side (web/page.js): opens the canvas of width x height blocks of scale pixels
// (0: the page chooses) and returns the scale; draws rows top to bottom of an RGBA image;
// reads back one pixel of each block; gives the oldest input event; waits for input.
EM_JS(int, veskot_page_open, (int width, int height, int scale),
      { return Module.veskotPage.open(width, height, scale); });
EM_JS(void, veskot_page_draw, (const uint8_t* rgba, int top, int bottom),
      { Module.veskotPage.draw(rgba, top, bottom); });
EM_JS(void, veskot_page_read, (uint32_t * pixels), { Module.veskotPage.read(pixels); });
EM_JS(void, veskot_page_close, (), { Module.veskotPage.close(); });
// Fills kind, x, y, detail and name (a key's KeyboardEvent.code, then a tab and the character
// it types if it types one, UTF-8) of the oldest event and returns 1; 0 when there is none.
EM_JS(int, veskot_page_event, (int* fields, char* name, int size), {
    const e = Module.veskotPage.takeEvent();
    if (!e)
        return 0;
    HEAP32[fields >> 2] = e.kind;
    HEAP32[(fields >> 2) + 1] = e.x | 0;
    HEAP32[(fields >> 2) + 2] = e.y | 0;
    HEAP32[(fields >> 2) + 3] = e.detail | 0;
    stringToUTF8(e.name || "", name, size);
    return 1;
});
// Resolves when an event arrives or after ms milliseconds (-1: no time limit).
EM_ASYNC_JS(void, veskot_page_wait, (int ms), { await Module.veskotPage.wait(ms); });

namespace win {
namespace {

// The event kinds the page queues (web/page.js, same numbers).
enum EventKind {
    kMouseDown = 1,
    kMouseUp = 2,
    kMouseMove = 3,
    kKeyDown = 4,
    kKeyUp = 5,
};

struct Presenter {
    bool open = false;
    int scale = 1;
    int width = 0, height = 0;
    bool buttonDown = false;
    long frames = 0;            // shown since the presenter opened
    std::vector<uint32_t> rgba; // the rows being drawn, as the canvas takes them
};

Presenter& State() {
    static Presenter presenter;
    return presenter;
}

// The virtual key of a key by its KeyboardEvent.code (the key's place, whatever the layout
// types), as presenter.cpp maps SDL's key codes; 0 for a key the stand-in has none for.
int VirtualKey(const std::string& code, bool ctrl) {
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return code[3];
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
        return code[5];
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' &&
        code.find_first_not_of("0123456789", 1) == std::string::npos) {
        int n = std::atoi(code.c_str() + 1);
        return n >= 1 && n <= 12 ? VK_F1 + n - 1 : 0;
    }
    struct Named {
        const char* code;
        int vk;
    };
    static const Named kNamed[] = {
        {"Backspace", VK_BACK},
        {"Tab", VK_TAB},
        {"Enter", VK_RETURN},
        {"NumpadEnter", VK_RETURN},
        {"Escape", VK_ESCAPE},
        {"Space", VK_SPACE},
        {"PageUp", VK_PRIOR},
        {"PageDown", VK_NEXT},
        {"End", VK_END},
        {"Home", VK_HOME},
        {"ArrowLeft", VK_LEFT},
        {"ArrowUp", VK_UP},
        {"ArrowRight", VK_RIGHT},
        {"ArrowDown", VK_DOWN},
        {"Insert", VK_INSERT},
        {"Delete", VK_DELETE},
        {"ShiftLeft", VK_SHIFT},
        {"ShiftRight", VK_SHIFT},
        {"ControlLeft", VK_CONTROL},
        {"ControlRight", VK_CONTROL},
        {"AltLeft", VK_MENU},
        {"AltRight", VK_MENU},
    };
    if (code == "Pause") // Ctrl+Break
        return ctrl ? VK_CANCEL : 0;
    for (const Named& n : kNamed) {
        if (code == n.code)
            return n.vk;
    }
    return 0;
}

POINT ScreenPoint(int x, int y) {
    const Presenter& p = State();
    return detail::PresentedPoint(x, y, p.scale, p.width, p.height);
}

// One event of the page: its kind, the canvas pixel of a mouse event and (extra) its click
// count, or for a key its code and, when it types one, its character, and extra 1 with Ctrl.
void Translate(int kind, int x, int y, int extra, const std::string& name) {
    Presenter& p = State();
    switch (kind) {
    case kMouseDown:
        p.buttonDown = true;
        InjectMouse(detail::PresentedButtonDown(ScreenPoint(x, y), extra), ScreenPoint(x, y),
                    detail::PresentedMouseKeys(true));
        break;
    case kMouseUp:
        p.buttonDown = false;
        InjectMouse(WM_LBUTTONUP, ScreenPoint(x, y), detail::PresentedMouseKeys(false));
        break;
    case kMouseMove:
        InjectMouse(WM_MOUSEMOVE, ScreenPoint(x, y), detail::PresentedMouseKeys(p.buttonDown));
        break;
    case kKeyDown:
    case kKeyUp: {
        // name is "CODE" or "CODE\tCHARACTER" for a key that types a character.
        size_t tab = name.find('\t');
        std::string code = name.substr(0, tab);
        if (int vk = VirtualKey(code, (extra & 1) != 0))
            InjectKey(kind == kKeyDown ? WM_KEYDOWN : WM_KEYUP, vk);
        if (kind == kKeyDown && tab != std::string::npos)
            detail::InjectTyped(name.substr(tab + 1));
        break;
    }
    default: break;
    }
}

// Draws what changed on the screen into the canvas; with nothing changed, nothing is drawn.
void Present() {
    Presenter& p = State();
    ScreenRows rows;
    if (!UpdateScreen(&rows) || rows.image->width != p.width || rows.image->height != p.height)
        return;
    // 0x00RRGGBB words become the canvas's R, G, B, A bytes.
    size_t first = static_cast<size_t>(rows.top) * p.width;
    size_t count = static_cast<size_t>(rows.bottom - rows.top) * p.width;
    p.rgba.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = rows.image->pixels[first + i];
        p.rgba[i] = 0xFF000000u | (c & 0x0000FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
    }
    veskot_page_draw(reinterpret_cast<const uint8_t*>(p.rgba.data()), rows.top, rows.bottom);
    detail::NotePresentedFrame(++p.frames);
}

// The idle hook: draws what changed, then waits until input arrives or the next timer is due.
bool Idle(uint32_t waitMs) {
    Present();
    int fields[4];
    char name[64];
    if (!veskot_page_event(fields, name, sizeof name)) {
        veskot_page_wait(
            waitMs == UINT32_MAX ? -1 : static_cast<int>(std::min<uint32_t>(waitMs, INT32_MAX)));
    }
    while (veskot_page_event(fields, name, sizeof name))
        Translate(fields[0], fields[1], fields[2], fields[3], name);
    return true; // the page ends the loop with WM_QUIT
}

} // namespace

bool OpenPresenter(const std::string&, int scale, std::string*) {
    Presenter& p = State();
    if (p.open)
        return true;
    p.width = GetSystemMetrics(SM_CXSCREEN);
    p.height = GetSystemMetrics(SM_CYSCREEN);
    p.scale = veskot_page_open(p.width, p.height, scale > 0 ? std::clamp(scale, 1, 8) : 0);
    p.open = true;
    SetIdleHook(Idle);
    return true;
}

bool ReadPresented(Image* image) {
    Presenter& p = State();
    if (!p.open || image == nullptr)
        return false;
    Present();
    // One pixel of each scale x scale block, 0x00RRGGBB.
    image->width = p.width;
    image->height = p.height;
    image->pixels.resize(static_cast<size_t>(p.width) * p.height);
    veskot_page_read(image->pixels.data());
    return true;
}

std::string PresenterDriver() {
    return State().open ? "canvas" : "";
}

void ClosePresenter() {
    Presenter& p = State();
    SetIdleHook(nullptr);
    if (p.open)
        veskot_page_close();
    p = Presenter{};
}

} // namespace win
