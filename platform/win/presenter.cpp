// presenter.cpp - the one file that knows SDL: shows the stand-in's screen in a real window,
// scaled by an integer factor, and feeds the real keyboard and mouse into the message queue.
// Offers win::OpenPresenter, ClosePresenter, ReadPresented and PresenterDriver.
#include "window.h"
#include "winhost.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace win {
namespace {

struct Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int scale = 1;
    int width = 0, height = 0;
    bool buttonDown = false;
    bool initialised = false;
};

Presenter& State() {
    static Presenter presenter;
    return presenter;
}

int VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_PAUSE: // Ctrl+Break
        return (SDL_GetModState() & KMOD_CTRL) != 0 ? VK_CANCEL : 0;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

POINT ScreenPoint(int x, int y) {
    const Presenter& p = State();
    return POINT{static_cast<int16_t>(std::clamp(x / p.scale, 0, p.width - 1)),
                 static_cast<int16_t>(std::clamp(y / p.scale, 0, p.height - 1))};
}

WPARAM MouseKeys(bool held) {
    WPARAM keys = held ? MK_LBUTTON : 0;
    if (GetKeyState(VK_SHIFT) < 0)
        keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        keys |= MK_CONTROL;
    return keys;
}

// A second click on a window whose class asks for double clicks arrives as one.
UINT ButtonDownMessage(POINT pt, int clicks) {
    if (clicks < 2)
        return WM_LBUTTONDOWN;
    HWND target = GetCapture() ? GetCapture() : WindowFromPoint(pt);
    detail::Window* w = detail::FindWindow(target);
    return w && (w->classStyle & CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
}

// Returns false when the window is closed.
bool Translate(const SDL_Event& e) {
    Presenter& p = State();
    switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
            p.buttonDown = true;
            POINT pt = ScreenPoint(e.button.x, e.button.y);
            InjectMouse(ButtonDownMessage(pt, e.button.clicks), pt, MouseKeys(true));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
            p.buttonDown = false;
            InjectMouse(WM_LBUTTONUP, ScreenPoint(e.button.x, e.button.y), MouseKeys(false));
        }
        break;
    case SDL_MOUSEMOTION:
        InjectMouse(WM_MOUSEMOVE, ScreenPoint(e.motion.x, e.motion.y), MouseKeys(p.buttonDown));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (int vk = VirtualKey(e.key.keysym.sym))
            InjectKey(e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk);
        break;
    case SDL_TEXTINPUT: {
        // Letters, digits and the blank come from the key messages (TranslateMessage);
        // every other character the keyboard types arrives here.
        std::string text = Utf8ToCp1252(e.text.text);
        for (char ch : text) {
            bool fromKeys = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= '0' && ch <= '9') || ch == ' ';
            if (!fromKeys)
                InjectChar(ch);
        }
        break;
    }
    default: break;
    }
    return true;
}

void Present() {
    Presenter& p = State();
    Image screen = ComposeScreen();
    if (screen.width != p.width || screen.height != p.height)
        return;
    SDL_UpdateTexture(p.texture, nullptr, screen.pixels.data(),
                      static_cast<int>(screen.width * sizeof(uint32_t)));
    SDL_RenderClear(p.renderer);
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    SDL_RenderPresent(p.renderer);
}

// The idle hook: shows the screen, then waits for input until the next timer is due.
bool Idle(uint32_t waitMs) {
    Present();
    SDL_Event e;
    int timeout = waitMs == UINT32_MAX ? 50 : static_cast<int>(std::min<uint32_t>(waitMs, 50));
    if (SDL_WaitEventTimeout(&e, timeout)) {
        if (!Translate(e))
            return false;
        while (SDL_PollEvent(&e)) {
            if (!Translate(e))
                return false;
        }
    }
    return true;
}

} // namespace

bool OpenPresenter(const std::string& title, int scale, std::string* error) {
    Presenter& p = State();
    if (p.window != nullptr)
        return true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("no window can be opened: ") + SDL_GetError();
        return false;
    }
    p.initialised = true;
    // Without a display SDL falls back to a driver that shows nothing; that is no window
    // unless the user asked for that driver (SDL_VIDEODRIVER).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(chosen && *chosen)) {
        if (error)
            *error = "no display for a window (SDL would use its " + driver + " driver)";
        ClosePresenter();
        return false;
    }
    p.width = GetSystemMetrics(SM_CXSCREEN);
    p.height = GetSystemMetrics(SM_CYSCREEN);
    SDL_Rect display{};
    if (scale > 0)
        p.scale = std::clamp(scale, 1, 8);
    else if (SDL_GetDisplayBounds(0, &display) == 0)
        p.scale = FittingScale(p.width, p.height, display.w, display.h);
    else
        p.scale = 1;
    p.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                p.width * p.scale, p.height * p.scale, 0);
    if (p.window)
        p.renderer = SDL_CreateRenderer(p.window, -1, 0);
    if (p.renderer)
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
    if (p.texture == nullptr) {
        if (error)
            *error = std::string("no window can be opened: ") + SDL_GetError();
        ClosePresenter();
        return false;
    }
    SDL_StartTextInput();
    SetIdleHook(Idle);
    return true;
}

bool ReadPresented(Image* image) {
    Presenter& p = State();
    if (p.renderer == nullptr || image == nullptr)
        return false;
    Present();
    std::vector<uint32_t> scaled(static_cast<size_t>(p.width) * p.scale * p.height * p.scale);
    if (SDL_RenderReadPixels(p.renderer, nullptr, SDL_PIXELFORMAT_RGB888, scaled.data(),
                             p.width * p.scale * static_cast<int>(sizeof(uint32_t))) != 0)
        return false;
    // One pixel of each scale x scale block: the window shows every screen pixel that big.
    image->width = p.width;
    image->height = p.height;
    image->pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x)
            image->pixels[static_cast<size_t>(y) * p.width + x] =
                scaled[static_cast<size_t>(y) * p.scale * p.width * p.scale +
                       static_cast<size_t>(x) * p.scale] &
                0x00FFFFFF;
    }
    return true;
}

std::string PresenterDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

void ClosePresenter() {
    Presenter& p = State();
    SetIdleHook(nullptr);
    if (p.texture)
        SDL_DestroyTexture(p.texture);
    if (p.renderer)
        SDL_DestroyRenderer(p.renderer);
    if (p.window)
        SDL_DestroyWindow(p.window);
    if (p.initialised)
        SDL_Quit();
    p = Presenter{};
}

int FittingScale(int width, int height, int displayWidth, int displayHeight) {
    int scale = 2;
    while (scale > 1 && (width * scale > displayWidth || height * scale > displayHeight))
        --scale;
    return scale;
}

} // namespace win
