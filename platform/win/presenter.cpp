// presenter.cpp - the one file that knows SDL: shows the stand-in's screen in a real window,
// scaled by an integer factor, and feeds the real keyboard and mouse into the message queue.
// Offers win::OpenPresenter, ClosePresenter, ReadPresented and PresenterDriver.
//
// SDL is loaded when the first window opens, not linked: with it come the display and
// sound libraries of every back-end, some fifty, and a headless run (a script, the demo's
// tour, --help) would load them all for nothing. The few SDL functions used are taken from
// the library into one table.
#include "presenting.h"
#include "winhost.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace win {
namespace {

// The SDL functions the presenter calls, from the library loaded by LoadSdl.
struct SdlTable {
    decltype(&::SDL_Init) Init = nullptr;
    decltype(&::SDL_Quit) Quit = nullptr;
    decltype(&::SDL_GetError) GetError = nullptr;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
    decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&::SDL_CreateRenderer) CreateRenderer = nullptr;
    decltype(&::SDL_DestroyRenderer) DestroyRenderer = nullptr;
    decltype(&::SDL_CreateTexture) CreateTexture = nullptr;
    decltype(&::SDL_DestroyTexture) DestroyTexture = nullptr;
    decltype(&::SDL_UpdateTexture) UpdateTexture = nullptr;
    decltype(&::SDL_RenderClear) RenderClear = nullptr;
    decltype(&::SDL_RenderCopy) RenderCopy = nullptr;
    decltype(&::SDL_RenderPresent) RenderPresent = nullptr;
    decltype(&::SDL_RenderReadPixels) RenderReadPixels = nullptr;
    decltype(&::SDL_StartTextInput) StartTextInput = nullptr;
    decltype(&::SDL_WaitEvent) WaitEvent = nullptr;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
    decltype(&::SDL_PollEvent) PollEvent = nullptr;
    decltype(&::SDL_GetModState) GetModState = nullptr;
    decltype(&::SDL_GetDisplayBounds) GetDisplayBounds = nullptr;
};

SdlTable& Sdl() {
    static SdlTable table;
    return table;
}

// Loads SDL and fills the table, once; false with a message when it cannot.
bool LoadSdl(std::string* error) {
    static void* library = nullptr;
    if (library != nullptr)
        return true;
    void* handle = dlopen(VESKOT_SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error)
            *error = std::string("no window can be opened: ") + dlerror();
        return false;
    }
    SdlTable& t = Sdl();
    bool complete = true;
    auto take = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        complete = complete && slot != nullptr;
    };
    take(t.Init, "SDL_Init");
    take(t.Quit, "SDL_Quit");
    take(t.GetError, "SDL_GetError");
    take(t.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver");
    take(t.CreateWindow, "SDL_CreateWindow");
    take(t.DestroyWindow, "SDL_DestroyWindow");
    take(t.CreateRenderer, "SDL_CreateRenderer");
    take(t.DestroyRenderer, "SDL_DestroyRenderer");
    take(t.CreateTexture, "SDL_CreateTexture");
    take(t.DestroyTexture, "SDL_DestroyTexture");
    take(t.UpdateTexture, "SDL_UpdateTexture");
    take(t.RenderClear, "SDL_RenderClear");
    take(t.RenderCopy, "SDL_RenderCopy");
    take(t.RenderPresent, "SDL_RenderPresent");
    take(t.RenderReadPixels, "SDL_RenderReadPixels");
    take(t.StartTextInput, "SDL_StartTextInput");
    take(t.WaitEvent, "SDL_WaitEvent");
    take(t.WaitEventTimeout, "SDL_WaitEventTimeout");
    take(t.PollEvent, "SDL_PollEvent");
    take(t.GetModState, "SDL_GetModState");
    take(t.GetDisplayBounds, "SDL_GetDisplayBounds");
    if (!complete) {
        if (error)
            *error = "no window can be opened: " VESKOT_SDL_LIBRARY " lacks a function";
        t = SdlTable{};
        dlclose(handle);
        return false;
    }
    library = handle; // kept to the end of the process: SDL cannot be unloaded safely
    return true;
}

struct Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int scale = 1;
    int width = 0, height = 0;
    bool buttonDown = false;
    long frames = 0; // shown since the presenter opened
    bool initialised = false;
    bool exposed = true; // the window lost what it showed: show the texture again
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
        return (Sdl().GetModState() & KMOD_CTRL) != 0 ? VK_CANCEL : 0;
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
    return detail::PresentedPoint(x, y, p.scale, p.width, p.height);
}

// Returns false when the window is closed.
bool Translate(const SDL_Event& e) {
    Presenter& p = State();
    switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
            p.exposed = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
            p.buttonDown = true;
            POINT pt = ScreenPoint(e.button.x, e.button.y);
            InjectMouse(detail::PresentedButtonDown(pt, e.button.clicks), pt,
                        detail::PresentedMouseKeys(true));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
            p.buttonDown = false;
            InjectMouse(WM_LBUTTONUP, ScreenPoint(e.button.x, e.button.y),
                        detail::PresentedMouseKeys(false));
        }
        break;
    case SDL_MOUSEMOTION:
        InjectMouse(WM_MOUSEMOVE, ScreenPoint(e.motion.x, e.motion.y),
                    detail::PresentedMouseKeys(p.buttonDown));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (int vk = VirtualKey(e.key.keysym.sym))
            InjectKey(e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk);
        break;
    case SDL_TEXTINPUT:
        // Letters, digits and the blank come from the key messages (TranslateMessage);
        // every other character the keyboard types arrives here.
        detail::InjectTyped(e.text.text);
        break;
    default: break;
    }
    return true;
}

// Shows what changed on the screen: its rows go into the texture, and the window shows
// the texture again. With nothing changed and nothing uncovered, nothing is done.
void Present() {
    Presenter& p = State();
    ScreenRows rows;
    bool changed = UpdateScreen(&rows);
    if (changed && rows.image->width == p.width && rows.image->height == p.height) {
        SDL_Rect band{0, rows.top, p.width, rows.bottom - rows.top};
        Sdl().UpdateTexture(p.texture, &band,
                            rows.image->pixels.data() + static_cast<size_t>(rows.top) * p.width,
                            static_cast<int>(p.width * sizeof(uint32_t)));
    } else if (!p.exposed) {
        return;
    }
    p.exposed = false;
    Sdl().RenderClear(p.renderer);
    Sdl().RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    Sdl().RenderPresent(p.renderer);
    detail::NotePresentedFrame(++p.frames);
}

// The idle hook: shows what changed, then sleeps until input arrives or the next timer
// is due.
bool Idle(uint32_t waitMs) {
    Present();
    SDL_Event e;
    int got =
        waitMs == UINT32_MAX
            ? Sdl().WaitEvent(&e)
            : Sdl().WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(waitMs, INT32_MAX)));
    if (got) {
        if (!Translate(e))
            return false;
        while (Sdl().PollEvent(&e)) {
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
    if (!LoadSdl(error))
        return false;
    if (Sdl().Init(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("no window can be opened: ") + Sdl().GetError();
        return false;
    }
    p.initialised = true;
    // Without a display SDL falls back to a driver that shows nothing; that is no window
    // unless the user asked for that driver (SDL_VIDEODRIVER).
    std::string driver = Sdl().GetCurrentVideoDriver() ? Sdl().GetCurrentVideoDriver() : "";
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
    else if (Sdl().GetDisplayBounds(0, &display) == 0)
        p.scale = FittingScale(p.width, p.height, display.w, display.h);
    else
        p.scale = 1;
    p.window = Sdl().CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  p.width * p.scale, p.height * p.scale, 0);
    if (p.window)
        p.renderer = Sdl().CreateRenderer(p.window, -1, 0);
    if (p.renderer)
        p.texture = Sdl().CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
    if (p.texture == nullptr) {
        if (error)
            *error = std::string("no window can be opened: ") + Sdl().GetError();
        ClosePresenter();
        return false;
    }
    Sdl().StartTextInput();
    SetIdleHook(Idle);
    return true;
}

bool ReadPresented(Image* image) {
    Presenter& p = State();
    if (p.renderer == nullptr || image == nullptr)
        return false;
    Present();
    Sdl().RenderCopy(p.renderer, p.texture, nullptr, nullptr); // the back buffer, as shown
    std::vector<uint32_t> scaled(static_cast<size_t>(p.width) * p.scale * p.height * p.scale);
    if (Sdl().RenderReadPixels(p.renderer, nullptr, SDL_PIXELFORMAT_RGB888, scaled.data(),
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
    const char* driver = Sdl().GetCurrentVideoDriver ? Sdl().GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

void ClosePresenter() {
    Presenter& p = State();
    SetIdleHook(nullptr);
    if (p.texture)
        Sdl().DestroyTexture(p.texture);
    if (p.renderer)
        Sdl().DestroyRenderer(p.renderer);
    if (p.window)
        Sdl().DestroyWindow(p.window);
    if (p.initialised)
        Sdl().Quit();
    p = Presenter{};
}

int FittingScale(int width, int height, int displayWidth, int displayHeight) {
    int scale = 2;
    while (scale > 1 && (width * scale > displayWidth || height * scale > displayHeight))
        --scale;
    return scale;
}

} // namespace win
