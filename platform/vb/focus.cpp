// focus.cpp - the keyboard of a running form as Basic gives it: the focus at start on the
// first control in TabIndex order that takes it, Tab and Shift+Tab through those controls,
// Enter for the focused or the Default CommandButton, Escape for the Cancel button. Offers
// FocusFirstControl and FormKeyMessage.
#include "vbinternal.h"
#include "winhost.h"

#include <algorithm>

namespace vb {
namespace detail {
namespace {

// The controls Tab reaches, in TabIndex order: shown, enabled, with TabStop True.
std::vector<Control*> TabStops() {
    std::vector<Control*> stops;
    for (HCTL hctl : State().tabOrder) {
        Control* c = Find(hctl);
        if (c != nullptr && IsAlive(*c) && !c->replaced && c->hwnd != 0 && c->tabStop &&
            ModelHasStdProp(*c->model, STDPROP_TABSTOP) && IsWindowVisible(c->hwnd) &&
            IsWindowEnabled(c->hwnd))
            stops.push_back(c);
    }
    return stops;
}

bool MoveFocus(bool backward) {
    std::vector<Control*> stops = TabStops();
    if (stops.empty())
        return false;
    HWND focus = GetFocus();
    auto it = std::find_if(stops.begin(), stops.end(),
                           [focus](const Control* c) { return c->hwnd == focus; });
    size_t n = stops.size();
    size_t next = 0;
    if (it != stops.end()) {
        auto current = static_cast<size_t>(it - stops.begin());
        next = backward ? (current + n - 1) % n : (current + 1) % n;
    }
    SetFocus(stops[next]->hwnd);
    return true;
}

// The button Enter or Escape clicks, when it can be clicked.
template <typename Predicate> Control* ButtonWhere(Predicate wanted) {
    for (HCTL hctl : Controls()) {
        Control* c = Find(hctl);
        if (c != nullptr && wanted(*c) && c->hwnd != 0 && IsWindowVisible(c->hwnd) &&
            IsWindowEnabled(c->hwnd))
            return c;
    }
    return nullptr;
}

bool Click(Control* button) {
    if (button == nullptr)
        return false;
    ClickButton(button->handle);
    return true;
}

} // namespace
} // namespace detail

using namespace detail;

bool FocusFirstControl() {
    std::vector<Control*> stops = TabStops();
    if (stops.empty())
        return false;
    SetFocus(stops.front()->hwnd);
    return true;
}

bool FormKeyMessage(const MSG& msg) {
    HostState& s = State();
    if (s.mode != MODE_RUN || msg.message != WM_KEYDOWN || s.form == 0)
        return false;
    // Keys for a window of the form only (not for a dialog box or another window); with no
    // focus anywhere and no dialog open, the keyboard is the form's.
    HWND target = msg.hwnd != 0 ? msg.hwnd : win::CurrentDialog() == 0 ? s.form : 0;
    if (target != s.form && !IsChild(s.form, target))
        return false;
    switch (msg.wParam) {
    case VK_TAB: return MoveFocus(GetKeyState(VK_SHIFT) < 0);
    case VK_RETURN: {
        Control* focused = FindByWindow(msg.hwnd);
        if (focused != nullptr && focused->model == &ButtonModel())
            return Click(focused);
        return Click(ButtonWhere(IsDefaultButton));
    }
    case VK_ESCAPE: return Click(ButtonWhere(IsCancelButton));
    default: return false;
    }
}

} // namespace vb
