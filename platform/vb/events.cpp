// events.cpp - events and default processing: the control's own events through
// HostFireEvent, the standard events raised while default processing handles window
// messages, the host's answers to host messages, and host messages sent to a control.
// Offers HostFireEvent, HostDefControlProc, SetEventSink, SendControlMessage and
// HelpWentToDefault, with EventArguments and EventArgumentCount.
#include "vbinternal.h"

#include <algorithm>

namespace vb {
namespace detail {
namespace {

constexpr UINT kFirstHostMessage = 0x1000;
constexpr UINT kLastHostMessage = 0x10FF;

const char* EventName(EVENTENTRY entry) {
    int std = StdNumber(entry);
    return std >= 0 ? StdEventName(std) : entry->pszName;
}

void ListEvents(Control& c) {
    if (c.eventsListed)
        return;
    for (const EVENTENTRY* e = c.model->pEventList; e != nullptr && *e != nullptr; ++e) {
        c.eventNames.push_back(EventName(*e));
        if (int std = StdNumber(*e); std >= 0)
            c.stdEvents.set(static_cast<size_t>(std));
    }
    c.eventsListed = true;
}

// The arguments a standard event's procedure declares, in order.
struct StdEventParams {
    int n;
    int count; // KeyDown (KeyCode, Shift), KeyPress (KeyAscii), MouseDown (Button, Shift, X, Y),
               // DragDrop (Source, X, Y), DragOver (Source, X, Y, State)
};
constexpr StdEventParams kStdEventParams[] = {
    {STDEVENT_KEYDOWN, 2},   {STDEVENT_KEYUP, 2},   {STDEVENT_KEYPRESS, 1}, {STDEVENT_MOUSEDOWN, 4},
    {STDEVENT_MOUSEMOVE, 4}, {STDEVENT_MOUSEUP, 4}, {STDEVENT_DRAGDROP, 3}, {STDEVENT_DRAGOVER, 4},
};

int StdEventArgumentCount(int n) {
    for (const StdEventParams& p : kStdEventParams) {
        if (p.n == n)
            return p.count;
    }
    return 0;
}

// Shift as Basic passes it: 1 Shift, 2 Ctrl, 4 Alt held.
int32_t ShiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

// The arguments of a standard event from the window message that raises it: key codes and
// the characters as they are, mouse positions in twips.
EventArgs StdEventArguments(int n, WPARAM wp, LPARAM lp) {
    switch (n) {
    case STDEVENT_KEYDOWN:
    case STDEVENT_KEYUP: return {{int32_t{wp}, ShiftState()}, 2};
    case STDEVENT_KEYPRESS: return {{int32_t{wp}}, 1};
    case STDEVENT_MOUSEDOWN:
    case STDEVENT_MOUSEUP:
    case STDEVENT_MOUSEMOVE: {
        int32_t button =
            n == STDEVENT_MOUSEMOVE ? ((wp & MK_LBUTTON) ? 1 : 0) | ((wp & MK_RBUTTON) ? 2 : 0) : 1;
        int32_t shift = ((wp & MK_SHIFT) ? 1 : 0) | ((wp & MK_CONTROL) ? 2 : 0);
        auto x = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lp)));
        auto y = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lp)));
        return {{button, shift, static_cast<float>(x * kTwipsPerPixel),
                 static_cast<float>(y * kTwipsPerPixel)},
                4};
    }
    default: return {};
    }
}

// A standard event is raised only for a model that lists it; its arguments are made only
// for a sink that can read them.
void RaiseStd(HCTL hctl, int n, WPARAM wp, LPARAM lp) {
    Control* c = Find(hctl);
    if (c == nullptr)
        return;
    ListEvents(*c);
    if (!c->stdEvents.test(static_cast<size_t>(n)))
        return;
    if (State().sink == nullptr) {
        RaiseEvent(hctl, StdEventName(n));
        return;
    }
    EventArgs args = StdEventArguments(n, wp, lp);
    RaiseEvent(hctl, StdEventName(n), &args);
}

// Hands an event to the sink with its arguments, which stay readable (and changeable) from
// EventArguments until the sink returns; an event raised meanwhile has its own.
void Deliver(HCTL hctl, const char* name, EventArgs* args) {
    if (State().sink == nullptr)
        return;
    // The Basic code may replace the sink meanwhile; this one lives until it returns, and
    // sharing it copies no function.
    std::shared_ptr<const EventSink> sink = State().sink;
    EventArgs* outer = State().eventArgs;
    State().eventArgs = args; // null: none
    (*sink)(hctl, name);
    State().eventArgs = outer;
}

} // namespace

void RaiseEvent(HCTL hctl, const char* name, EventArgs* args) {
    ControlUse use(hctl);
    Control* c = use.control();
    if (c == nullptr)
        return;
    // While a form is designed no code runs: its events reach nobody.
    if (IsAlive(*c) && State().mode == MODE_RUN)
        Deliver(hctl, name, args);
    MoveRecord(*c);
}

void RaiseFormEvent(const char* name, EventArgs* args) {
    if (State().mode == MODE_RUN)
        Deliver(0, name, args);
}

} // namespace detail

using namespace detail;

void SetEventSink(EventSink sink) {
    State().sink = sink ? std::make_shared<const EventSink>(std::move(sink)) : nullptr;
}

std::span<Value> EventArguments() {
    EventArgs* args = State().eventArgs;
    return args ? std::span<Value>(args->values.data(), args->count) : std::span<Value>();
}

int EventArgumentCount(const MODEL* model, const std::string& event) {
    if (model == nullptr) { // the form's own events
        static constexpr std::pair<const char*, int> kFormEvents[] = {
            {"Load", 0}, {"Click", 0}, {"Unload", 1}};
        for (const auto& [name, count] : kFormEvents) {
            if (lstrcmpi(name, event.c_str()) == 0)
                return count;
        }
        return -1;
    }
    for (const EVENTENTRY* e = model->pEventList; e != nullptr && *e != nullptr; ++e) {
        int std = StdNumber(*e);
        const char* name = std >= 0 ? StdEventName(std) : (*e)->pszName;
        if (name != nullptr && lstrcmpi(name, event.c_str()) == 0)
            return std >= 0 ? StdEventArgumentCount(std) : (*e)->cParams;
    }
    return -1;
}

LRESULT SendControlMessage(HCTL hctl, UINT msg, WPARAM wp, LPARAM lp) {
    Control* c = Find(hctl);
    if (c == nullptr || !IsAlive(*c))
        return 0;
    ControlUse use(hctl);
    if (msg == HM_HELP)
        State().helpWentToDefault = false;
    LRESULT result = CallControl(*c, c->hwnd, msg, wp, lp);
    // The host shows the popup window the control made for the property's "..." button.
    HWND popup = LOWORD(static_cast<uint32_t>(result));
    if (msg == HM_INITPROPPOPUP && popup != 0 && IsWindow(popup))
        ShowWindow(popup, SW_SHOW);
    return result;
}

bool HasEvent(HCTL hctl, const std::string& event) {
    Control* c = Find(hctl);
    if (c == nullptr)
        return false;
    ListEvents(*c);
    return std::any_of(c->eventNames.begin(), c->eventNames.end(), [&](const char* name) {
        return name != nullptr && lstrcmpi(name, event.c_str()) == 0;
    });
}

bool HelpWentToDefault() {
    return State().helpWentToDefault;
}

} // namespace vb

// ---- Host operations ------------------------------------------------------------------

using namespace vb::detail;

ERR HostFireEvent(HCTL hctl, WORD idEvent, LPVOID) {
    Control* c = Find(hctl);
    if (c == nullptr)
        return ERR_UNLOADED;
    ListEvents(*c);
    const char* name = idEvent < c->eventNames.size() ? c->eventNames[idEvent] : nullptr;
    if (name == nullptr) {
        MoveRecord(*c);
        return ERR_INVALIDCALL;
    }
    RaiseEvent(hctl, name);
    return 0;
}

LRESULT HostDefControlProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == HM_HELP) {
        State().helpWentToDefault = true; // the host's own help, which has nothing to show
        return 0;
    }
    if (msg >= kFirstHostMessage && msg <= kLastHostMessage)
        return 0; // nothing done: no property value, no popup, no method
    // A control built on a Windows class reports its clicks itself (a BUTTON's notification),
    // and that class's procedure does the rest of the default processing.
    const Control* self = hwnd != 0 ? Find(hctl) : nullptr;
    const char* parentClass = self != nullptr ? self->model->pszParentClass : nullptr;
    switch (msg) {
    case WM_LBUTTONDOWN: RaiseStd(hctl, STDEVENT_MOUSEDOWN, wp, lp); break;
    case WM_LBUTTONUP:
        RaiseStd(hctl, STDEVENT_MOUSEUP, wp, lp);
        if (parentClass == nullptr)
            RaiseStd(hctl, STDEVENT_CLICK, wp, lp);
        break;
    case WM_LBUTTONDBLCLK: RaiseStd(hctl, STDEVENT_DBLCLICK, wp, lp); break;
    case WM_MOUSEMOVE: RaiseStd(hctl, STDEVENT_MOUSEMOVE, wp, lp); break;
    case WM_KEYDOWN: RaiseStd(hctl, STDEVENT_KEYDOWN, wp, lp); break;
    case WM_CHAR: RaiseStd(hctl, STDEVENT_KEYPRESS, wp, lp); break;
    case WM_KEYUP: RaiseStd(hctl, STDEVENT_KEYUP, wp, lp); break;
    case WM_SETFOCUS: RaiseStd(hctl, STDEVENT_GOTFOCUS, wp, lp); break;
    case WM_KILLFOCUS: RaiseStd(hctl, STDEVENT_LOSTFOCUS, wp, lp); break;
    case WM_ERASEBKGND:
        // The background is the control's BackColor.
        if (Control* c = Find(hctl); c != nullptr && hwnd != 0) {
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(static_cast<HDC>(wp), &client, ControlBrush(*c));
            return 1;
        }
        break;
    default: break;
    }
    if (hwnd == 0)
        return 0;
    WNDCLASS base{};
    if (parentClass != nullptr && GetClassInfo(0, parentClass, &base))
        return CallWindowProc(base.lpfnWndProc, hwnd, msg, wp, lp);
    return DefWindowProc(hwnd, msg, wp, lp);
}
