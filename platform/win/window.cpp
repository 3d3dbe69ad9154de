// window.cpp - USER windows: classes, the window tree, the message queue with paints and
// timers, focus, capture, enable and show, invalidation and painting, input injection,
// system metrics and colours, message boxes. Offers those parts of win16.h and winhost.h.
#include "ring.h"
#include "winhost.h"
#include "wininternal.h"
#include "winrecords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace win {
namespace detail {
namespace {

// The frame metrics GetSystemMetrics gives, of which window frames are made.
constexpr int kBorderWidth = 1;
constexpr int kDlgFrameWidth = 4;
constexpr int kFrameWidth = 4;
constexpr int kCaptionHeight = 20;

struct ClassRecord {
    WNDCLASS wc{};
    std::string name;
    std::string menuName;
};

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    uint32_t interval = 1;
    uint32_t due = 0;
    TIMERPROC proc = nullptr;
    uint64_t sequence = 0; // order of setting, for timers due at the same time
};

// The Windows 3.1 default colour scheme.
constexpr std::array<COLORREF, 21> kDefaultSysColors = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(192, 192, 192), // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 255), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};

// The system colours, apart from the rest of the state: a paint reads several, and a
// variable set before the program starts costs them no test of a guard.
std::array<COLORREF, 21> g_sysColors = kDefaultSysColors;

struct UserState {
    std::map<std::string, ClassRecord> classes; // by lower-case name
    std::vector<HWND> topLevels;                // bottom to top
    Ring<MSG> queue;
    // Windows whose update region became non-empty, in that order: the paint search takes
    // the first that is still shown and still has one. A window leaves the list when its
    // region is found empty or it is found hidden (showing it invalidates it again).
    Ring<HWND> toPaint;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    uint64_t timerSequence = 0;
    HWND focus = 0;
    HWND capture = 0;
    DWORD messageTime = 0;
    POINT cursor{0, 0};
    std::array<bool, 256> keyDown{};
    int screenWidth = 800;
    int screenHeight = 600;
    // Where on the screen places, sizes, order, visibility or frames changed since the
    // surfaces were fitted: only the windows whose box there meets it are fitted again.
    std::vector<Box> layoutChanged;
    std::vector<HWND> windowsChanged; // those whose own layout changed
    int wholeSurfaces = 0; // WithWholeSurfaces runs (within a paint it asks for): no fitting
    std::function<bool(uint32_t)> idleHook;
    MessageBoxPresenter messageBox;
};

// Inline, so that the many calls a message makes cost the test of the guard alone.
[[gnu::always_inline]] inline UserState& User() {
    static UserState state;
    return state;
}

std::string Lower(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    }
    return s;
}

bool IsTopLevel(const Window& w) {
    return (w.style & WS_CHILD) == 0;
}

// Whether the window and every parent up to its top-level window are visible.
bool IsShown(const Window* w) {
    for (; w != nullptr; w = IsTopLevel(*w) ? nullptr : FindWindow(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0)
            return false;
        if (IsTopLevel(*w))
            return true;
    }
    return false;
}

template <typename Visit> void ForEachInTree(HWND root, const Visit& visit) {
    Window* w = FindWindow(root);
    if (w == nullptr)
        return;
    visit(*w);
    HandleSnapshot children(w->children);
    for (HWND child : children)
        ForEachInTree(child, visit);
}

bool InTree(HWND root, HWND hwnd) {
    for (Window* w = FindWindow(hwnd); w != nullptr;
         w = IsTopLevel(*w) ? nullptr : FindWindow(w->parent)) {
        if (w->handle == root)
            return true;
    }
    return false;
}

// Puts a window whose update region is no longer empty on the list to paint.
void ListForPaint(Window& w) {
    if (w.listedForPaint || w.update.empty())
        return;
    w.listedForPaint = true;
    User().toPaint.push_back(w.handle);
}

void InvalidateWhole(Window& w, bool erase) {
    Box client = ClientBox(w);
    w.update = Region(Box{0, 0, client.right - client.left, client.bottom - client.top});
    w.erasePending = w.erasePending || erase;
    ListForPaint(w);
}

bool MatchesFilter(HWND hwnd, UINT message, HWND filter, UINT first, UINT last) {
    if (filter != 0 && hwnd != filter)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

// The window or the outermost of its parents that waits to be painted: parents are painted
// before their children, as a walk of the window tree finds them.
Window* OutermostToPaint(Window* w) {
    Window* found = w;
    for (Window* p = w; !IsTopLevel(*p) && (p = FindWindow(p->parent)) != nullptr;) {
        if (p->listedForPaint && !p->update.empty())
            found = p;
    }
    return found;
}

// The first window on the list to paint (of the filter, when given) that is shown and has
// an update region, or a parent of it that waits too; the windows found without one, hidden
// or gone leave the list.
Window* FindWindowToPaint(HWND filter) {
    FitSurfaces(); // what came into view waits to be painted
    Ring<HWND>& list = User().toPaint;
    for (size_t i = 0; i < list.size();) {
        HWND hwnd = list[i];
        Window* w = FindWindow(hwnd);
        if (w != nullptr && w->listedForPaint && filter != 0 && hwnd != filter) {
            ++i;
            continue;
        }
        if (w != nullptr && w->listedForPaint && !w->update.empty() && IsShown(w))
            return filter != 0 ? w : OutermostToPaint(w);
        if (w != nullptr)
            w->listedForPaint = false;
        list.erase(i);
    }
    return nullptr;
}

Timer* FindDueTimer(HWND filter, UINT first, UINT last) {
    UserState& u = User();
    uint32_t now = TickNow();
    Timer* best = nullptr;
    for (Timer& t : u.timers) {
        if (t.due > now || !MatchesFilter(t.hwnd, WM_TIMER, filter, first, last))
            continue;
        if (best == nullptr || t.due < best->due ||
            (t.due == best->due && t.sequence < best->sequence))
            best = &t;
    }
    return best;
}

// The key state that GetKeyState and TranslateMessage see is that of the input messages
// taken from the queue so far, not of input still waiting in it.
void TrackKeyState(const MSG& m) {
    auto& keys = User().keyDown;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: keys[m.wParam & 0xFF] = true; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: keys[m.wParam & 0xFF] = false; break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: keys[VK_LBUTTON] = true; break;
    case WM_LBUTTONUP: keys[VK_LBUTTON] = false; break;
    default: break;
    }
}

bool FetchMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    UserState& u = User();
    for (size_t i = 0; i < u.queue.size(); ++i) {
        const MSG& queued = u.queue[i];
        if (MatchesFilter(queued.hwnd, queued.message, filter, first, last)) {
            *msg = queued;
            if (remove) {
                u.queue.erase(i);
                TrackKeyState(*msg);
            }
            u.messageTime = msg->time;
            return true;
        }
    }
    if (u.quitPosted) {
        *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(u.quitCode), 0, TickNow(), u.cursor};
        if (remove)
            u.quitPosted = false;
        return true;
    }
    if (MatchesFilter(0, WM_PAINT, 0, first, last)) {
        if (Window* w = FindWindowToPaint(filter)) {
            *msg = MSG{w->handle, WM_PAINT, 0, 0, TickNow(), u.cursor};
            return true;
        }
    }
    if (Timer* t = FindDueTimer(filter, first, last)) {
        *msg =
            MSG{t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), TickNow(), u.cursor};
        if (remove)
            t->due = TickNow() + t->interval;
        u.messageTime = msg->time;
        return true;
    }
    return false;
}

uint32_t MsUntilNextTimer() {
    uint32_t now = TickNow();
    uint32_t wait = UINT32_MAX;
    for (const Timer& t : User().timers)
        wait = std::min(wait, t.due > now ? t.due - now : 0u);
    return wait;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool front = false) {
    UserState& u = User();
    MSG m{hwnd, message, wParam, lParam, TickNow(), u.cursor};
    if (front)
        u.queue.push_front(m);
    else
        u.queue.push_back(m);
}

void RemoveWindowRecord(HWND hwnd) {
    UserState& u = User();
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return;
    HandleSnapshot children(w->children);
    for (HWND child : children)
        RemoveWindowRecord(child);
    w = FindWindow(hwnd);
    if (w == nullptr)
        return;
    if (w->proc)
        w->proc(hwnd, WM_NCDESTROY, 0, 0);
    w = FindWindow(hwnd);
    if (w == nullptr)
        return;
    std::erase_if(u.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    u.queue.erase_if([hwnd](const MSG& m) { return m.hwnd == hwnd; });
    if (u.focus == hwnd)
        u.focus = 0;
    if (u.capture == hwnd)
        u.capture = 0;
    // Destruction goes from the last window made back, as a form is unloaded: searched
    // from the end, the sibling is found at once.
    Window* parent = IsTopLevel(*w) ? nullptr : FindWindow(w->parent);
    std::vector<HWND>& siblings = parent != nullptr ? parent->children : u.topLevels;
    if (auto it = std::find(siblings.rbegin(), siblings.rend(), hwnd); it != siblings.rend())
        siblings.erase(std::next(it).base());
    OrphanWindowDcs(hwnd);
    FreeHandle(hwnd);
    delete w;
}

char CharForKey(int vk) {
    UserState& u = User();
    bool shift = u.keyDown[VK_SHIFT];
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char>(shift ? vk : vk + ('a' - 'A'));
    if (vk >= '0' && vk <= '9' && !shift)
        return static_cast<char>(vk);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return '\x1b';
    default: return 0;
    }
}

} // namespace

// ---- Handles --------------------------------------------------------------------------

HANDLE AllocHandle(HandleKind kind, void* record) {
    HandleTable& t = g_handles;
    if (t.next == 0)
        t.next = HandleTable::kFirst + HandleOffset();
    HANDLE h = 0;
    if (t.next <= 0xFFFE) {
        h = static_cast<HANDLE>(t.next++);
    } else if (t.freeHead != 0) {
        h = t.freeHead;
        t.freeHead = t.slots[h].nextFree;
        if (t.freeHead == 0)
            t.freeTail = 0;
    } else {
        return 0;
    }
    t.slots[h] = HandleSlot{record, 0, kind};
    ++t.live[static_cast<size_t>(kind)];
    return h;
}

void FreeHandle(HANDLE handle) {
    HandleTable& t = g_handles;
    if (handle < HandleTable::kFirst || t.slots[handle].kind == HandleKind::Free)
        return;
    --t.live[static_cast<size_t>(t.slots[handle].kind)];
    t.slots[handle] = HandleSlot{};
    if (t.freeTail != 0)
        t.slots[t.freeTail].nextFree = handle;
    else
        t.freeHead = handle;
    t.freeTail = handle;
}

// ---- Window records -------------------------------------------------------------------

uint32_t* Surface::findInBlocks(int x, int y) {
    if (!bounds.contains(x, y))
        return nullptr;
    for (Block& block : blocks) {
        if (block.box.contains(x, y))
            return block.at(x, y);
    }
    return nullptr;
}

bool Surface::keeps(const Region& region) const {
    const BoxList& boxes = region.boxes();
    if (boxes.size() != blocks.size())
        return false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Box& a = blocks[i].box;
        const Box& b = boxes[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
            return false;
    }
    return true;
}

Region Surface::region() const {
    Region region;
    for (const Block& block : blocks)
        region.append(block.box);
    return region;
}

void Surface::keep(const Region& region, uint32_t fill) {
    std::vector<Block> next(region.boxes().size());
    // A box kept before as it is keeps its block: a window uncovered in one place keeps the
    // pixels of its other bands without a copy. Both lists run top to bottom.
    size_t from = 0;
    for (size_t i = 0; i < next.size(); ++i) {
        const Box& box = region.boxes()[i];
        next[i].box = box;
        for (size_t j = from; j < blocks.size(); ++j) {
            const Box& old = blocks[j].box;
            if (old.left == box.left && old.top == box.top && old.right == box.right &&
                old.bottom == box.bottom) {
                next[i].pixels.swap(blocks[j].pixels);
                blocks[j].box = Box{};
                from = j + 1;
                break;
            }
        }
    }
    for (Block& block : next) {
        if (!block.pixels.empty())
            continue;
        const Box& box = block.box;
        const size_t size = static_cast<size_t>(box.right - box.left) * (box.bottom - box.top);
        // Within one old block (a band of a parent cut by a child): its rows, written once.
        const Block* within = nullptr;
        for (const Block& old : blocks) {
            if (old.box.left <= box.left && old.box.top <= box.top && box.right <= old.box.right &&
                box.bottom <= old.box.bottom)
                within = &old;
        }
        if (within != nullptr) {
            block.pixels.reserve(size);
            for (int y = box.top; y < box.bottom; ++y)
                block.pixels.insert(block.pixels.end(), within->at(box.left, y),
                                    within->at(box.right, y));
            continue;
        }
        block.pixels.assign(size, fill);
        forEachKept(box, [&block](const Block& old, Box shared) {
            for (int y = shared.top; y < shared.bottom; ++y)
                std::copy(old.at(shared.left, y), old.at(shared.right, y),
                          block.at(shared.left, y));
        });
    }
    blocks.swap(next);
    bounds = region.bounds();
    placeOne();
}

Insets WindowInsets(const Window& w) {
    Insets in;
    int frame = 0;
    if (w.modalFrame)
        frame = kDlgFrameWidth;
    else if (w.style & WS_THICKFRAME)
        frame = kFrameWidth;
    else if ((w.style & WS_CAPTION) == WS_DLGFRAME)
        frame = kDlgFrameWidth;
    else if (w.style & WS_BORDER)
        frame = kBorderWidth;
    in.left = in.top = in.right = in.bottom = frame;
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        in.caption = kCaptionHeight - kBorderWidth;
        in.top += in.caption;
    }
    return in;
}

Box ClientBox(const Window& w) {
    Insets in = WindowInsets(w);
    Box b{in.left, in.top, w.width - in.right, w.height - in.bottom};
    if (b.right < b.left)
        b.right = b.left;
    if (b.bottom < b.top)
        b.bottom = b.top;
    return b;
}

const std::vector<HWND>& TopLevelWindows() {
    return User().topLevels;
}

POINT SurfaceOrigin(const Window& w) {
    int x = w.x, y = w.y;
    if (!IsTopLevel(w)) {
        if (Window* p = FindWindow(w.parent)) {
            POINT po = SurfaceOrigin(*p);
            Box client = ClientBox(*p);
            x += po.x + client.left;
            y += po.y + client.top;
        }
    }
    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

namespace {

// A window's box on the screen, and the part of the screen its parents' client areas leave
// it: where its surface (0, 0) lies, in ints (a position far out of view does not wrap).
struct Placed {
    int x = 0, y = 0;
    Box within; // the screen, within the client area of each parent
};

Placed PlaceOf(const Window& w) {
    const UserState& u = User();
    if (IsTopLevel(w))
        return Placed{w.x, w.y, Box{0, 0, u.screenWidth, u.screenHeight}};
    const Window* p = FindWindow(w.parent);
    if (p == nullptr)
        return Placed{w.x, w.y, Box{}};
    const Placed pp = PlaceOf(*p);
    const Box c = ClientBox(*p);
    const Box client{pp.x + c.left, pp.y + c.top, pp.x + c.right, pp.y + c.bottom};
    const Box parentBox{pp.x, pp.y, pp.x + p->width, pp.y + p->height};
    return Placed{client.left + w.x, client.top + w.y,
                  Intersect(pp.within, Intersect(parentBox, client))};
}

// The windows above a window, level by level: list[from...] are drawn over it, their boxes
// placed from (x, y) on the screen (their parent's client area).
struct Above {
    const std::vector<HWND>* list;
    size_t from;
    int x, y;
};

// The visible region of a window whose surface (0, 0) lies at (x, y) on the screen and whose
// box is `clip` there: less the visible windows above it and its own visible children, in
// window coordinates.
Region VisibleRegion(const Window& w, int x, int y, const Box& clip,
                     const std::vector<Above>& above) {
    static std::vector<Box> covers; // kept from call to call
    covers.clear();
    bool hidden = false; // under one window whole: none of it shows
    const auto cover = [&clip, &hidden](const Box& box) {
        if (!Intersect(box, clip).empty())
            covers.push_back(box);
        hidden = hidden || (box.left <= clip.left && box.top <= clip.top &&
                            clip.right <= box.right && clip.bottom <= box.bottom);
    };
    for (const Above& level : above) {
        for (size_t i = level.from; i < level.list->size() && !hidden; ++i) {
            const Window* s = FindWindow((*level.list)[i]);
            if (s != nullptr && (s->style & WS_VISIBLE))
                cover(Box{level.x + s->x, level.y + s->y, level.x + s->x + s->width,
                          level.y + s->y + s->height});
        }
    }
    if (hidden)
        return Region();
    const Box c = ClientBox(w);
    const Box client{x + c.left, y + c.top, x + c.right, y + c.bottom};
    for (HWND hwnd : w.children) {
        const Window* child = FindWindow(hwnd);
        if (child != nullptr && (child->style & WS_VISIBLE))
            cover(Intersect(client, Box{client.left + child->x, client.top + child->y,
                                        client.left + child->x + child->width,
                                        client.top + child->y + child->height}));
    }
    Region region = Region::Uncovered(clip, covers);
    region.offset(-x, -y);
    return region;
}

bool LayoutChangedAt(const Box& box) {
    for (const Box& changed : User().layoutChanged) {
        if (!Intersect(changed, box).empty())
            return true;
    }
    return false;
}

void NoteLayoutChange(const Box& box) {
    std::vector<Box>& changed = User().layoutChanged;
    if (box.empty() || std::any_of(changed.begin(), changed.end(),
                                   [&box](const Box& b) { return b.contains(box); }))
        return;
    changed.push_back(box);
    g_layoutChanged = true;
    // Many changes before a fit (a form's controls made one after another) are one box.
    constexpr size_t kMostBoxes = 16;
    if (changed.size() > kMostBoxes) {
        Region all;
        for (const Box& b : changed)
            all.append(b);
        changed.assign(1, all.bounds());
    }
}

// A window's place, size, visibility or frame changed, or it is to go: what it kept, and
// where it lies now, are to be fitted again, with the windows it covered or uncovered.
void NoteLayoutChange(Window& w) {
    if (!w.layoutChanged) {
        w.layoutChanged = true;
        User().windowsChanged.push_back(w.handle);
    }
    NoteLayoutChange(w.seen);
    if (IsShown(&w)) {
        const Placed at = PlaceOf(w);
        NoteLayoutChange(Intersect(at.within, Box{at.x, at.y, at.x + w.width, at.y + w.height}));
    }
}

// Walks a window and its descendants, each with its surface (0, 0) at (x, y) on the screen,
// its box there within `within` (its clip: empty for a window not visible) and the windows
// above it: visit(w, x, y, clip, above) says whether to go on to its children, whose boxes lie
// within the part of the clip in its client area.
template <typename Visit>
void WalkPlaced(Window& w, int x, int y, const Box& within, std::vector<Above>& above,
                const Visit& visit) {
    const Box box{x, y, x + w.width, y + w.height};
    const Box clip =
        (w.style & WS_VISIBLE) && !Intersect(within, box).empty() ? Intersect(within, box) : Box{};
    if (!visit(w, x, y, clip, above))
        return;
    const Box c = ClientBox(w);
    const Box client{x + c.left, y + c.top, x + c.right, y + c.bottom};
    const Box inside = Intersect(clip, client);
    above.push_back(Above{&w.children, 0, client.left, client.top});
    const size_t level = above.size() - 1;
    for (size_t i = 0; i < w.children.size(); ++i) {
        if (Window* child = FindWindow(w.children[i])) {
            above[level].from = i + 1;
            WalkPlaced(*child, client.left + child->x, client.top + child->y, inside, above, visit);
        }
    }
    above.pop_back();
}

// The client pixels of `region` that a window's surface does not keep, in client coordinates.
Region Unkept(const Window& w, const Region& region) {
    Region exposed = region;
    exposed.subtract(w.surface.region());
    const Box client = ClientBox(w);
    exposed.intersect(Region(client));
    exposed.offset(-client.left, -client.top);
    return exposed;
}

// Whether every change within a window's clip lies under one of its visible children that did
// not change itself: a child made or destroyed where another stays leaves the window's region
// as it was (none of it shows there, before or after), so it is not made again.
bool UnderUnchangedChildren(const Window& w, int x, int y, const Box& clip) {
    const Box c = ClientBox(w);
    const Box client{x + c.left, y + c.top, x + c.right, y + c.bottom};
    for (const Box& changed : User().layoutChanged) {
        const Box part = Intersect(changed, clip);
        if (part.empty())
            continue;
        if (!client.contains(part))
            return false;
        bool under = false;
        for (size_t i = 0; i < w.children.size() && !under; ++i) {
            const Window* child = FindWindow(w.children[i]);
            under =
                child != nullptr && (child->style & WS_VISIBLE) && !child->layoutChanged &&
                Box{client.left + child->x, client.top + child->y,
                    client.left + child->x + child->width, client.top + child->y + child->height}
                    .contains(part);
        }
        if (!under)
            return false;
    }
    return true;
}

// Fits a window's surface where the layout changed (and its descendants', inside it); a shown
// window is to paint the client pixels that came into view: they were not kept.
bool FitPlaced(Window& w, int x, int y, const Box& clip, const std::vector<Above>& above) {
    if (!LayoutChangedAt(clip) && !LayoutChangedAt(w.seen))
        return false; // nothing changed where it is or was: nor for its descendants
    const Box box{x, y, x + w.width, y + w.height};
    const bool same = !w.layoutChanged && w.fitted == box && w.seen == clip && !clip.empty() &&
                      UnderUnchangedChildren(w, x, y, clip);
    w.fitted = box;
    w.seen = clip;
    if (same)
        return true; // its region is as it was: its children may differ
    const Region region = clip.empty() ? Region() : VisibleRegion(w, x, y, clip, above);
    if (w.surface.keeps(region))
        return true;
    Region exposed = Unkept(w, region);
    w.surface.keep(region, ToPixel(GetSysColor(COLOR_WINDOW)));
    if (!exposed.empty()) {
        w.update.unite(exposed);
        w.erasePending = true;
        ListForPaint(w);
    }
    return true;
}

} // namespace

void FitChangedSurfaces() {
    UserState& u = User();
    if (u.layoutChanged.empty() || u.wholeSurfaces > 0)
        return;
    static std::vector<Above> above; // kept from fit to fit
    above.assign(1, Above{&u.topLevels, 0, 0, 0});
    const Box screen{0, 0, u.screenWidth, u.screenHeight};
    for (size_t i = 0; i < u.topLevels.size(); ++i) {
        if (Window* w = FindWindow(u.topLevels[i])) {
            above[0].from = i + 1;
            WalkPlaced(*w, w->x, w->y, screen, above, FitPlaced);
        }
    }
    u.layoutChanged.clear();
    for (HWND hwnd : u.windowsChanged) {
        if (Window* w = FindWindow(hwnd))
            w->layoutChanged = false;
    }
    u.windowsChanged.clear();
    g_layoutChanged = false;
}

void WithWholeSurfaces(HWND root, const std::function<void(Box)>& use) {
    FitSurfaces();
    UserState& u = User();
    Window* w = FindWindow(root);
    if (w == nullptr) {
        use(Box{});
        return;
    }
    const Placed at = PlaceOf(*w);
    const Box part = Intersect(at.within, Box{at.x, at.y, at.x + w->width, at.y + w->height});
    if (part.empty()) {
        use(Box{});
        return;
    }
    // Each window of the tree whose region differs from what it keeps gets a surface of
    // that region for the while, with its own pixels where it kept them.
    struct Saved {
        HWND hwnd;
        Surface surface;
        Region exposed; // client coordinates
    };
    std::vector<Saved> saved;
    // Whatever the paints below do (fail included), the windows get back what they kept.
    struct Restore {
        HWND root;
        bool wasVisible;
        std::vector<Saved>& saved;
        int& depth;
        ~Restore() {
            Window* w = FindWindow(root);
            if (w != nullptr && !wasVisible)
                w->style &= ~WS_VISIBLE;
            for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
                if (Window* each = FindWindow(it->hwnd))
                    each->surface = std::move(it->surface);
            }
            --depth;
        }
    } restore{root, (w->style & WS_VISIBLE) != 0, saved, u.wholeSurfaces};
    w->style |= WS_VISIBLE;
    ++u.wholeSurfaces;
    std::vector<Above> above;
    WalkPlaced(*w, at.x, at.y, at.within, above,
               [&saved](Window& each, int x, int y, const Box& clip, const auto& over) {
                   if (clip.empty())
                       return false;
                   const Region region = VisibleRegion(each, x, y, clip, over);
                   if (!each.surface.keeps(region)) {
                       saved.push_back(Saved{each.handle, each.surface, Unkept(each, region)});
                       each.surface.keep(region, ToPixel(GetSysColor(COLOR_WINDOW)));
                   }
                   return true;
               });
    // Parents first, as the paint search finds them; each paints only what it did not keep,
    // and its update region waits as it was.
    for (Saved& s : saved) {
        Window* each = FindWindow(s.hwnd);
        if (each == nullptr || s.exposed.empty())
            continue;
        Region update = std::move(each->update);
        const bool erase = each->erasePending;
        each->update = std::move(s.exposed);
        each->erasePending = true;
        UpdateWindow(s.hwnd);
        if ((each = FindWindow(s.hwnd)) != nullptr) {
            each->update = std::move(update);
            each->erasePending = erase;
        }
    }
    if (FindWindow(root) != nullptr)
        use(Box{part.left - at.x, part.top - at.y, part.right - at.x, part.bottom - at.y});
}

void ResetWindows() {
    UserState& u = User();
    std::vector<HWND> tops = u.topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        DestroyWindow(*it);
    // A window its destruction left (one being destroyed when the reset came) goes too.
    ForEachHandle<Window>(HandleKind::Window, [](HANDLE hwnd, Window* w) {
        FreeHandle(hwnd);
        delete w;
    });
    UserState fresh;
    std::swap(u, fresh);
    g_sysColors = kDefaultSysColors;
    g_layoutChanged = false;
}

void ForgetModuleClasses(HINSTANCE instance) {
    std::erase_if(User().classes,
                  [instance](const auto& entry) { return entry.second.wc.hInstance == instance; });
}

bool NextTimerDue(uint32_t limit, uint32_t* due) {
    bool any = false;
    for (const Timer& t : User().timers) {
        if (t.due <= limit && (!any || t.due < *due)) {
            *due = t.due;
            any = true;
        }
    }
    return any;
}

} // namespace detail

using namespace detail;

// ---- winhost.h: pump, input, presenters -----------------------------------------------

void PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(msg.wParam);
            return;
        }
        // Inside a modal dialog its keyboard (Enter, Escape, Tab) applies, as in its loop.
        HWND dialog = CurrentDialog();
        if (dialog != 0 && IsDialogMessage(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void SetIdleHook(std::function<bool(uint32_t)> hook) {
    User().idleHook = std::move(hook);
}

void InjectMouse(UINT message, POINT screenPoint, WPARAM keys) {
    UserState& u = User();
    u.cursor = screenPoint;
    HWND target = u.capture != 0 ? u.capture : WindowFromPoint(screenPoint);
    Window* w = FindWindow(target);
    if (w == nullptr)
        return;
    POINT client = screenPoint;
    ScreenToClient(target, &client);
    if (u.capture == 0) {
        Box box = ClientBox(*w);
        if (!Box{0, 0, box.right - box.left, box.bottom - box.top}.contains(client.x, client.y)) {
            // A press on the frame: where on it, in screen coordinates; the control-menu box
            // takes a second press of a double click too.
            LPARAM at =
                MAKELPARAM(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y));
            if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) &&
                InSystemMenuBox(*w, client)) {
                Post(target, WM_NCLBUTTONDOWN, HTSYSMENU, at);
            } else if (message == WM_LBUTTONDOWN) {
                bool right = client.x >= box.right - box.left,
                     bottom = client.y >= box.bottom - box.top;
                WPARAM hit = right && bottom                                         ? HTBOTTOMRIGHT
                             : right                                                 ? HTRIGHT
                             : bottom                                                ? HTBOTTOM
                             : client.y < 0 && client.y >= -WindowInsets(*w).caption ? HTCAPTION
                                                                                     : HTBORDER;
                Post(target, WM_NCLBUTTONDOWN, hit, at);
            }
            return;
        }
    }
    Post(target, message, keys,
         MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

void InjectKey(UINT message, int virtKey) {
    UserState& u = User();
    virtKey &= 0xFF;
    HWND target = u.focus;
    if (target == 0 && !u.topLevels.empty())
        target = u.topLevels.back();
    if (target == 0)
        return;
    bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    LPARAM lParam = up ? static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u)) : 1;
    Post(target, message, static_cast<WPARAM>(virtKey), lParam);
}

void InjectChar(char ch) {
    UserState& u = User();
    if (u.focus != 0)
        Post(u.focus, WM_CHAR, static_cast<uint8_t>(ch), 1);
}

void SetScreenSize(int width, int height) {
    User().screenWidth = std::clamp(width, 1, 4096);
    User().screenHeight = std::clamp(height, 1, 4096);
    NoteLayoutChange(Box{0, 0, 4096, 4096});
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    User().messageBox = std::move(presenter);
}

void Reset() {
    detail::ResetWindows();
    detail::ResetDialogs();
    detail::ResetHelp();
    detail::ResetSystemMenu();
    detail::ResetGdi();
    detail::ResetProfile();
    detail::ResetDateTime();
    detail::ResetClock();
}

unsigned HandleOffset() {
    static const unsigned offset = [] {
        constexpr unsigned kMaxOffset = 4096;
        const char* text = std::getenv("VESKOT_HANDLE_OFFSET");
        if (text == nullptr || *text == '\0')
            return 0u;
        unsigned value = 0;
        const char* end = text + std::strlen(text);
        auto [last, error] = std::from_chars(text, end, value);
        if (error != std::errc{} || last != end || value > kMaxOffset) {
            std::fprintf(stderr, "VESKOT_HANDLE_OFFSET=%s is not a number from 0 to %u: ignored\n",
                         text, kMaxOffset);
            return 0u;
        }
        return value;
    }();
    return offset;
}

} // namespace win

using namespace win::detail;
using win::detail::User;

// ---- Classes --------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr ||
        wc->lpszClassName[0] == 0)
        return 0;
    auto& classes = User().classes;
    std::string key = Lower(wc->lpszClassName);
    if (classes.count(key))
        return 0;
    ClassRecord rec;
    rec.wc = *wc;
    rec.name = wc->lpszClassName;
    rec.menuName = wc->lpszMenuName ? wc->lpszMenuName : "";
    rec.wc.lpszClassName = nullptr;
    rec.wc.lpszMenuName = nullptr;
    classes.emplace(key, std::move(rec));
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    auto& u = User();
    std::string key = Lower(className);
    bool inUse = false;
    ForEachHandle<Window>(HandleKind::Window, [&](HANDLE, const Window* w) {
        inUse = inUse || Lower(w->className.c_str()) == key;
    });
    if (inUse)
        return FALSE;
    return u.classes.erase(key) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    auto& classes = User().classes;
    auto it = classes.find(Lower(className));
    if (it == classes.end()) { // the system's classes are there from the start
        RegisterSystemClasses();
        it = classes.find(Lower(className));
    }
    if (it == classes.end() || wc == nullptr)
        return FALSE;
    *wc = it->second.wc;
    wc->lpszClassName = it->second.name.c_str();
    wc->lpszMenuName = it->second.menuName.empty() ? nullptr : it->second.menuName.c_str();
    return TRUE;
}

// ---- Creation and destruction ---------------------------------------------------------

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    auto& u = User();
    auto cls = u.classes.find(Lower(className));
    if (cls == u.classes.end()) {
        RegisterSystemClasses();
        cls = u.classes.find(Lower(className));
    }
    if (cls == u.classes.end())
        return 0;
    if ((style & WS_CHILD) && FindWindow(parent) == nullptr)
        return 0;
    if (parent != 0 && FindWindow(parent) == nullptr)
        return 0;
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = 400;
        height = 300;
    }
    auto w = std::make_unique<Window>();
    w->className = cls->second.name;
    w->proc = cls->second.wc.lpfnWndProc;
    w->classStyle = cls->second.wc.style;
    w->background = cls->second.wc.hbrBackground;
    w->instance = instance;
    w->style = style & ~WS_VISIBLE;
    w->parent = parent;
    w->id = (style & WS_CHILD) ? menuOrId : 0;
    w->x = x;
    w->y = y;
    w->width = std::max(width, 0);
    w->height = std::max(height, 0);
    w->extra.assign(static_cast<size_t>(std::max(cls->second.wc.cbWndExtra, 0)), 0);
    // The handle is taken once nothing more can fail: a record that cannot be had leaves no
    // slot naming it. The window keeps no pixels until it is shown.
    HWND hwnd = AllocHandle(HandleKind::Window, w.get());
    if (hwnd == 0)
        return 0;
    w->handle = hwnd;
    Window* rec = w.release(); // the handle owns it from here

    if (style & WS_CHILD)
        FindWindow(parent)->children.push_back(hwnd);
    else
        u.topLevels.push_back(hwnd);

    Box client = ClientBox(*rec);
    CREATESTRUCT cs{param,
                    instance,
                    menuOrId,
                    parent,
                    static_cast<int16_t>(height),
                    static_cast<int16_t>(width),
                    static_cast<int16_t>(y),
                    static_cast<int16_t>(x),
                    static_cast<LONG>(style),
                    windowName,
                    className};
    LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    if (!SendMessage(hwnd, WM_NCCREATE, 0, csParam) || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (SendMessage(hwnd, WM_CREATE, 0, csParam) == -1 || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return 0;
    }
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(client.right - client.left),
                           static_cast<WORD>(client.bottom - client.top)));
    SendMessage(hwnd, WM_MOVE, 0,
                MAKELPARAM(static_cast<WORD>(x + client.left), static_cast<WORD>(y + client.top)));
    if ((style & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    auto& u = User();
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return FALSE;
    if (w->destroying)
        return TRUE;
    ForEachInTree(hwnd, [](Window& each) { each.destroying = true; });
    if (u.capture != 0 && InTree(hwnd, u.capture))
        u.capture = 0;
    if (u.focus != 0 && InTree(hwnd, u.focus)) {
        HWND parent = IsTopLevel(*w) ? 0 : w->parent;
        SetFocus(parent);
        if (u.focus != 0 && InTree(hwnd, u.focus))
            u.focus = 0;
    }
    NoteLayoutChange(*w); // what it covered comes into view
    // WM_DESTROY goes to the window before its children, WM_NCDESTROY after them.
    ForEachInTree(hwnd, [](Window& each) {
        if (each.proc)
            each.proc(each.handle, WM_DESTROY, 0, 0);
    });
    RemoveWindowRecord(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return FindWindow(hwnd) != nullptr ? TRUE : FALSE;
}

// ---- Geometry -------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    if (show != wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = FindWindow(hwnd);
        if (w == nullptr)
            return wasVisible ? TRUE : FALSE;
        if (show) {
            w->style |= WS_VISIBLE;
            ForEachInTree(hwnd, [](Window& each) { InvalidateWhole(each, true); });
        } else {
            w->style &= ~WS_VISIBLE;
        }
        NoteLayoutChange(*w);
    }
    if (show && IsTopLevel(*w) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) {
        auto& tops = User().topLevels;
        if (tops.back() != hwnd) {
            std::erase(tops, hwnd);
            tops.push_back(hwnd);
            NoteLayoutChange(*w);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    return IsShown(FindWindow(hwnd)) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return FALSE;
    width = std::max(width, 0);
    height = std::max(height, 0);
    bool moved = x != w->x || y != w->y;
    bool sized = width != w->width || height != w->height;
    w->x = x;
    w->y = y;
    if (sized) {
        w->width = width;
        w->height = height;
        Box client = ClientBox(*w);
        w->update.intersect(
            Region(Box{0, 0, client.right - client.left, client.bottom - client.top}));
    }
    if (moved || sized)
        NoteLayoutChange(*w);
    if (repaint && IsWindowVisible(hwnd))
        InvalidateWhole(*w, true);
    Box client = ClientBox(*w);
    if (sized)
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(client.right - client.left),
                               static_cast<WORD>(client.bottom - client.top)));
    if (moved && IsWindow(hwnd))
        SendMessage(
            hwnd, WM_MOVE, 0,
            MAKELPARAM(static_cast<WORD>(x + client.left), static_cast<WORD>(y + client.top)));
    return TRUE;
}

void GetClientRect(HWND hwnd, LPRECT rect) {
    if (rect == nullptr)
        return;
    SetRectEmpty(rect);
    if (Window* w = FindWindow(hwnd)) {
        Box b = ClientBox(*w);
        SetRect(rect, 0, 0, b.right - b.left, b.bottom - b.top);
    }
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (rect == nullptr)
        return;
    SetRectEmpty(rect);
    if (Window* w = FindWindow(hwnd)) {
        POINT o = SurfaceOrigin(*w);
        SetRect(rect, o.x, o.y, o.x + w->width, o.y + w->height);
    }
}

void ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || point == nullptr)
        return;
    POINT o = SurfaceOrigin(*w);
    Box b = ClientBox(*w);
    point->x = static_cast<int16_t>(point->x + o.x + b.left);
    point->y = static_cast<int16_t>(point->y + o.y + b.top);
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || point == nullptr)
        return;
    POINT o = SurfaceOrigin(*w);
    Box b = ClientBox(*w);
    point->x = static_cast<int16_t>(point->x - o.x - b.left);
    point->y = static_cast<int16_t>(point->y - o.y - b.top);
}

namespace {

// The topmost of the windows, visible and enabled, whose rectangle holds the point; 0 if none.
HWND TopmostAt(const std::vector<HWND>& windows, POINT pt) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = FindWindow(*it);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0 || (w->style & WS_DISABLED))
            continue;
        RECT r;
        GetWindowRect(*it, &r);
        if (PtInRect(&r, pt))
            return *it;
    }
    return 0;
}

} // namespace

HWND WindowFromPoint(POINT pt) {
    // Topmost visible window under the point; hidden and disabled windows are skipped.
    HWND found = TopmostAt(User().topLevels, pt);
    for (HWND child = found; child != 0; child = TopmostAt(FindWindow(found)->children, pt))
        found = child;
    return found;
}

HWND GetParent(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? w->parent : 0;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    if (relation == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    const std::vector<HWND>* siblings = &User().topLevels;
    if (!IsTopLevel(*w)) {
        Window* p = FindWindow(w->parent);
        if (p == nullptr)
            return 0;
        siblings = &p->children;
    }
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return it + 1 < siblings->end() ? *(it + 1) : 0;
    case GW_HWNDPREV: return it != siblings->begin() ? *(it - 1) : 0;
    default: return 0;
    }
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || buffer == nullptr || size <= 0)
        return 0;
    lstrcpyn(buffer, w->className.c_str(), size);
    return lstrlen(buffer);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    return parent != hwnd && InTree(parent, hwnd) ? TRUE : FALSE;
}

// ---- Enable, focus, capture -----------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        if (User().focus == hwnd)
            SetFocus(0);
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
    auto& u = User();
    if (hwnd != 0 && FindWindow(hwnd) == nullptr)
        return 0;
    HWND old = u.focus;
    if (old == hwnd)
        return old;
    u.focus = hwnd;
    if (old != 0 && FindWindow(old))
        SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd != 0 && u.focus == hwnd && FindWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() {
    return User().focus;
}

HWND SetCapture(HWND hwnd) {
    auto& u = User();
    HWND old = u.capture;
    u.capture = FindWindow(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() {
    User().capture = 0;
}
HWND GetCapture() {
    return User().capture;
}

int win::LiveWindowCount() {
    return static_cast<int>(g_handles.live[static_cast<size_t>(HandleKind::Window)]);
}

int win::LiveTimerCount() {
    return static_cast<int>(User().timers.size());
}

size_t win::KeptPixelCount() {
    FitSurfaces();
    size_t count = 0;
    ForEachHandle<Window>(HandleKind::Window, [&count](HANDLE, const Window* w) {
        for (const Surface::Block& block : w->surface.blocks)
            count += block.pixels.size();
    });
    return count;
}

// ---- Text and window words ------------------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text) {
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT,
                                        static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

WORD GetWindowWord(HWND hwnd, int offset) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    switch (offset) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return w->parent;
    case GWW_ID: return w->id;
    default: break;
    }
    if (offset < 0 || static_cast<size_t>(offset) + 2 > w->extra.size())
        return 0;
    WORD value;
    std::memcpy(&value, w->extra.data() + offset, 2);
    return value;
}

WORD SetWindowWord(HWND hwnd, int offset, WORD value) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    WORD old = GetWindowWord(hwnd, offset);
    if (offset == GWW_ID)
        w->id = value;
    else if (offset >= 0 && static_cast<size_t>(offset) + 2 <= w->extra.size())
        std::memcpy(w->extra.data() + offset, &value, 2);
    return old;
}

LONG GetWindowLong(HWND hwnd, int offset) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    if (offset == GWL_STYLE)
        return static_cast<LONG>(w->style);
    if (offset < 0 || static_cast<size_t>(offset) + 4 > w->extra.size())
        return 0;
    LONG value;
    std::memcpy(&value, w->extra.data() + offset, 4);
    return value;
}

LONG SetWindowLong(HWND hwnd, int offset, LONG value) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    LONG old = GetWindowLong(hwnd, offset);
    if (offset == GWL_STYLE) {
        // Visibility and enabling change only through ShowWindow and EnableWindow.
        const DWORD kept = WS_VISIBLE | WS_DISABLED | WS_CHILD;
        w->style = (w->style & kept) | (static_cast<DWORD>(value) & ~kept);
        NoteLayoutChange(*w); // a new frame moves the client area, and the children in it
    } else if (offset >= 0 && static_cast<size_t>(offset) + 4 <= w->extra.size()) {
        std::memcpy(w->extra.data() + offset, &value, 4);
    }
    return old;
}

// ---- Messages -------------------------------------------------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        w->text = cs && cs->lpszName ? cs->lpszName : "";
        return TRUE;
    }
    case WM_SETTEXT: w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : ""; return TRUE;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU)
            OpenSystemMenu(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE)
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0)
            return 0;
        lstrcpyn(reinterpret_cast<LPSTR>(lParam), w->text.c_str(), wParam);
        return lstrlen(reinterpret_cast<LPSTR>(lParam));
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_ERASEBKGND: {
        if (w->background == 0)
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(static_cast<HDC>(wParam), &rc, w->background);
        return 1;
    }
    case WM_PAINT: {
        // Validates what is invalid; with nothing invalid (the window painted itself before
        // it passed the message on), BeginPaint and EndPaint would change nothing.
        FitSurfaces();
        if (w->update.empty() && !w->erasePending)
            return 0;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_CTLCOLOR: {
        HDC hdc = static_cast<HDC>(wParam);
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        return COLOR_WINDOW + 1;
    }
    default: return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // The windows as they were when it began: a handler may make or destroy some.
        HandleSnapshot tops(User().topLevels);
        for (HWND top : tops) {
            if (Window* w = FindWindow(top); w && w->proc)
                w->proc(top, message, wParam, lParam);
        }
        return 0;
    }
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->proc == nullptr)
        return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : User().topLevels)
            Post(top, message, wParam, lParam);
        return TRUE;
    }
    if (hwnd != 0 && FindWindow(hwnd) == nullptr)
        return FALSE;
    Post(hwnd, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    User().quitPosted = true;
    User().quitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (msg == nullptr)
        return FALSE;
    auto& u = User();
    for (;;) {
        if (FetchMessage(msg, hwnd, first, last, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        uint32_t wait = MsUntilNextTimer();
        if (u.idleHook) {
            if (!u.idleHook(wait)) {
                *msg = MSG{0, WM_QUIT, 0, 0, TickNow(), u.cursor};
                return FALSE;
            }
            // Whatever the hook did, the caller sees a message: a loop that waits for a
            // state (a dialog's end) looks at it again before the hook runs once more.
            if (!FetchMessage(msg, hwnd, first, last, true))
                *msg = MSG{0, WM_NULL, 0, 0, TickNow(), u.cursor};
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (win::IsVirtualClock() || wait == UINT32_MAX) {
            // Nothing can arrive: no input source and no timer that time will bring.
            *msg = MSG{0, WM_QUIT, 0, 0, TickNow(), u.cursor};
            return FALSE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    if (msg == nullptr)
        return FALSE;
    return FetchMessage(msg, hwnd, first, last, (flags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN)
        return FALSE;
    char ch = CharForKey(msg->wParam);
    if (ch == 0)
        return FALSE;
    // The character comes before anything queued after the key.
    Post(msg->hwnd, WM_CHAR, static_cast<uint8_t>(ch), msg->lParam, true);
    return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
    if (msg == nullptr)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    LONG result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A window that neither paints nor passes WM_PAINT on would be asked again and again.
    if (msg->message == WM_PAINT) {
        if (Window* w = FindWindow(msg->hwnd); w && !w->update.empty())
            ValidateRect(msg->hwnd, nullptr);
    }
    return result;
}

DWORD GetMessageTime() {
    return User().messageTime;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    auto& u = User();
    if (hwnd != 0 && FindWindow(hwnd) == nullptr)
        return 0;
    if (hwnd == 0) {
        // Thread timers get an id of their own.
        id = 1;
        while (std::any_of(u.timers.begin(), u.timers.end(),
                           [id](const Timer& t) { return t.hwnd == 0 && t.id == id; }))
            ++id;
    }
    uint32_t interval = std::max<uint32_t>(elapse, 1);
    Timer t{hwnd, id, interval, TickNow() + interval, proc, ++u.timerSequence};
    auto it = std::find_if(u.timers.begin(), u.timers.end(),
                           [&](const Timer& e) { return e.hwnd == hwnd && e.id == id; });
    if (it != u.timers.end())
        *it = t;
    else
        u.timers.push_back(t);
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& timers = User().timers;
    auto n = std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n ? TRUE : FALSE;
}

int16_t GetKeyState(int virtKey) {
    return User().keyDown[static_cast<size_t>(virtKey & 0xFF)] ? static_cast<int16_t>(-128) : 0;
}

// ---- Painting -------------------------------------------------------------------------

namespace {

// Leaves in a clip (surface coordinates) with bounds b only the pixels the surface keeps.
void ClipToKept(const Surface& surface, Region& clip, const Box& b) {
    const Box& kept = surface.bounds;
    if (surface.blocks.size() == 1 && b.left >= kept.left && b.top >= kept.top &&
        b.right <= kept.right && b.bottom <= kept.bottom)
        return; // all of it is kept: the common case, a window nothing overlaps
    clip.intersect(surface.region());
}

} // namespace

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd == 0) {
        for (HWND top : User().topLevels)
            ForEachInTree(top, [erase](Window& w) {
                if (IsWindowVisible(w.handle))
                    InvalidateWhole(w, erase);
            });
        return;
    }
    Window* w = FindWindow(hwnd);
    if (!IsShown(w))
        return;
    Box client = ClientBox(*w);
    Box area{0, 0, client.right - client.left, client.bottom - client.top};
    if (rect)
        area = Intersect(area, Box{rect->left, rect->top, rect->right, rect->bottom});
    if (area.empty())
        return;
    w->update.unite(area);
    w->erasePending = w->erasePending || erase;
    ListForPaint(*w);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    FitSurfaces(); // what came into view before is validated too
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return;
    if (rect == nullptr)
        w->update = Region();
    else
        w->update.subtract(Region(Box{rect->left, rect->top, rect->right, rect->bottom}));
    if (w->update.empty())
        w->erasePending = false;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    FitSurfaces();
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return FALSE;
    Box b = w->update.bounds();
    if (rect)
        SetRect(rect, b.left, b.top, b.right, b.bottom);
    if (erase && w->erasePending && !w->update.empty()) {
        w->erasePending = false;
        HDC hdc = GetDC(hwnd);
        SendMessage(hwnd, WM_ERASEBKGND, hdc, 0);
        ReleaseDC(hwnd, hdc);
    }
    return b.empty() ? FALSE : TRUE;
}

void UpdateWindow(HWND hwnd) {
    FitSurfaces();
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->update.empty())
        return;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if ((w = FindWindow(hwnd)) != nullptr && !w->update.empty())
        ValidateRect(hwnd, nullptr);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    FitSurfaces();
    Window* w = FindWindow(hwnd);
    if (w == nullptr || ps == nullptr) {
        if (ps)
            *ps = PAINTSTRUCT{};
        return 0;
    }
    const Box client = ClientBox(*w);
    const Box area{0, 0, client.right - client.left, client.bottom - client.top};
    Region clip = std::move(w->update); // leaves the update region empty
    Box bounds = clip.bounds();
    if (bounds.left < area.left || bounds.top < area.top || bounds.right > area.right ||
        bounds.bottom > area.bottom) {
        // What was invalidated before the window shrank.
        clip.intersect(Region(area));
        bounds = clip.bounds();
    }
    clip.offset(client.left, client.top);
    // Painting costs what can be seen.
    ClipToKept(w->surface, clip,
               Box{bounds.left + client.left, bounds.top + client.top, bounds.right + client.left,
                   bounds.bottom + client.top});
    bool erase = w->erasePending;
    w->erasePending = false;
    HDC hdc = CreateWindowDc(hwnd, client.left, client.top, clip);
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    SetRect(&ps->rcPaint, bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (erase)
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps == nullptr || ps->hdc == 0)
        return;
    ReleaseWindowDc(ps->hdc);
    if (Window* w = FindWindow(hwnd)) {
        Box client = ClientBox(*w);
        const RECT& r = ps->rcPaint;
        NoteDrawn(*w, Box{client.left + r.left, client.top + r.top, client.left + r.right,
                          client.top + r.bottom});
    }
}

HDC GetDC(HWND hwnd) {
    if (hwnd == 0)
        return CreateWindowDc(0, 0, 0, Region()); // the screen: measures, draws nowhere
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    FitSurfaces();
    Box client = ClientBox(*w);
    Region clip(client);
    ClipToKept(w->surface, clip, client);
    return CreateWindowDc(hwnd, client.left, client.top, clip);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    if (hdc == 0)
        return 0;
    ReleaseWindowDc(hdc);
    if (Window* w = hwnd ? FindWindow(hwnd) : nullptr)
        NoteDrawn(*w, ClientBox(*w));
    return 1;
}

// ---- Metrics, colours, message boxes --------------------------------------------------

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return User().screenWidth;
    case SM_CYSCREEN: return User().screenHeight;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorderWidth;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDlgFrameWidth;
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrameWidth;
    default: return 0;
    }
}

COLORREF GetSysColor(int index) {
    const auto& colors = g_sysColors;
    if (index < 0 || index >= static_cast<int>(colors.size()))
        return 0;
    return colors[static_cast<size_t>(index)];
}

void SetSysColors(int count, const int* indices, const COLORREF* colors) {
    if (indices == nullptr || colors == nullptr)
        return;
    auto& sys = g_sysColors;
    for (int i = 0; i < count; ++i) {
        if (indices[i] >= 0 && indices[i] < static_cast<int>(sys.size()))
            sys[static_cast<size_t>(indices[i])] = colors[i] & 0x00FFFFFF;
    }
    SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    InvalidateRect(0, nullptr, TRUE);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    auto& u = User();
    if (u.messageBox)
        return u.messageBox(owner, text ? text : "", caption ? caption : "Error", style);
    static constexpr std::array<std::array<int, 3>, 6> kButtons = {{
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDCANCEL},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDNO},
        {IDRETRY, IDCANCEL, IDCANCEL},
    }};
    size_t kind = std::min<size_t>(style & 0x0F, kButtons.size() - 1);
    size_t def = std::min<size_t>((style >> 8) & 0x0F, 2);
    return kButtons[kind][def];
}
