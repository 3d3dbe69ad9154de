// events.cpp - events and default processing: the control's own events through
// HostFireEvent, the standard events raised while default processing handles window
// messages, the host's answers to host messages, and host messages sent to a control.
// Offers HostFireEvent, HostDefControlProc, SetEventSink, SendControlMessage and
// HelpWentToDefault.
#include "internal.h"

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

// A standard event is raised only for a model that lists it.
void RaiseStd(HCTL hctl, int n) {
    Control* c = Find(hctl);
    if (c == nullptr)
        return;
    ListEvents(*c);
    if (c->stdEvents.test(static_cast<size_t>(n)))
        RaiseEvent(hctl, StdEventName(n));
}

} // namespace

void RaiseEvent(HCTL hctl, const char* name) {
    ControlUse use(hctl);
    Control* c = use.control();
    if (c == nullptr)
        return;
    // While a form is designed no code runs: its events reach nobody.
    if (IsAlive(*c) && State().mode == MODE_RUN) {
        EventSink sink = State().sink; // the Basic code may replace the sink meanwhile
        if (sink)
            sink(hctl, name);
    }
    MoveRecord(*c);
}

} // namespace detail

using namespace detail;

void SetEventSink(EventSink sink) {
    State().sink = std::move(sink);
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
    case WM_LBUTTONDOWN: RaiseStd(hctl, STDEVENT_MOUSEDOWN); break;
    case WM_LBUTTONUP:
        RaiseStd(hctl, STDEVENT_MOUSEUP);
        if (parentClass == nullptr)
            RaiseStd(hctl, STDEVENT_CLICK);
        break;
    case WM_LBUTTONDBLCLK: RaiseStd(hctl, STDEVENT_DBLCLICK); break;
    case WM_MOUSEMOVE: RaiseStd(hctl, STDEVENT_MOUSEMOVE); break;
    case WM_KEYDOWN: RaiseStd(hctl, STDEVENT_KEYDOWN); break;
    case WM_CHAR: RaiseStd(hctl, STDEVENT_KEYPRESS); break;
    case WM_KEYUP: RaiseStd(hctl, STDEVENT_KEYUP); break;
    case WM_SETFOCUS: RaiseStd(hctl, STDEVENT_GOTFOCUS); break;
    case WM_KILLFOCUS: RaiseStd(hctl, STDEVENT_LOSTFOCUS); break;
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
