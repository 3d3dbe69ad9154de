// button.cpp - the host's own CommandButton class: a push button built on the Windows BUTTON
// class, which draws it as Windows 3.1 does (black frame with cut corners, 3-D faces, the
// thicker frame of the default button, the dotted focus frame) and reports its clicks. The
// host adds its Caption, Default and Cancel, and the Click event, which the mouse, Space,
// and Enter or Escape on the form (focus.cpp) raise. Offers ButtonModel and the Default and
// Cancel helpers of internal.h.
#include "vbinternal.h"

#include <cstddef>
#include <string>

namespace vb::detail {
namespace {

#pragma pack(push, 1)
struct BUTTONDATA {
    LONG lReserved;        // position 0 means "not stored"
    HSTRFIELD hstrCaption; // Caption
    int16_t fDefault;      // Default: Enter clicks it
    int16_t fCancel;       // Cancel: Escape clicks it
};
#pragma pack(pop)

constexpr WORD IPROP_BUTTON_CAPTION = 6; // indices in kProps
constexpr WORD IPROP_BUTTON_DEFAULT = 7;
constexpr WORD IPROP_BUTTON_CANCEL = 8;
constexpr WORD IEVENT_BUTTON_CLICK = 0; // index in kEvents

BUTTONDATA* Data(HCTL hctl) {
    return static_cast<BUTTONDATA*>(HostDerefControl(hctl));
}

constexpr DWORD kStored = PF_SETDATA | PF_SETMSG | PF_GETDATA | PF_SAVEDATA;

const PROPINFO kCaption = {"Caption",
                           PTYPE_HSTR | kStored,
                           static_cast<BYTE>(offsetof(BUTTONDATA, hstrCaption)),
                           0,
                           0,
                           nullptr,
                           0};
const PROPINFO kDefault = {"Default",
                           PTYPE_BOOL | kStored | PF_DEFVAL,
                           static_cast<BYTE>(offsetof(BUTTONDATA, fDefault)),
                           0,
                           0,
                           nullptr,
                           0};
const PROPINFO kCancel = {"Cancel",
                          PTYPE_BOOL | kStored | PF_DEFVAL,
                          static_cast<BYTE>(offsetof(BUTTONDATA, fCancel)),
                          0,
                          0,
                          nullptr,
                          0};

const PROPENTRY kProps[] = {
    PROP_STD(STDPROP_NAME),
    PROP_STD(STDPROP_INDEX),
    PROP_STD(STDPROP_LEFT),
    PROP_STD(STDPROP_TOP),
    PROP_STD(STDPROP_WIDTH),
    PROP_STD(STDPROP_HEIGHT),
    &kCaption,
    &kDefault,
    &kCancel,
    PROP_STD(STDPROP_BACKCOLOR),
    PROP_STD(STDPROP_FONTNAME),
    PROP_STD(STDPROP_FONTBOLD),
    PROP_STD(STDPROP_FONTITALIC),
    PROP_STD(STDPROP_FONTSIZE),
    PROP_STD(STDPROP_FONTSTRIKETHRU),
    PROP_STD(STDPROP_FONTUNDERLINE),
    PROP_STD(STDPROP_ENABLED),
    PROP_STD(STDPROP_VISIBLE),
    PROP_STD(STDPROP_MOUSEPOINTER),
    PROP_STD(STDPROP_TABINDEX),
    PROP_STD(STDPROP_TABSTOP),
    PROP_STD(STDPROP_HELPCONTEXTID),
    PROP_STD(STDPROP_TAG),
    PROP_STD(STDPROP_DRAGMODE),
    PROP_STD(STDPROP_HWND),
    PROP_STD(STDPROP_PARENT),
    nullptr,
};

const EVENTENTRY kEvents[] = {
    EVENT_STD(STDEVENT_CLICK),     EVENT_STD(STDEVENT_GOTFOCUS),
    EVENT_STD(STDEVENT_LOSTFOCUS), EVENT_STD(STDEVENT_KEYDOWN),
    EVENT_STD(STDEVENT_KEYPRESS),  EVENT_STD(STDEVENT_KEYUP),
    EVENT_STD(STDEVENT_MOUSEDOWN), EVENT_STD(STDEVENT_MOUSEMOVE),
    EVENT_STD(STDEVENT_MOUSEUP),   nullptr,
};

bool IsButton(const Control& c) {
    return c.model == &ButtonModel() && IsAlive(c);
}

// Default and Cancel each belong to one button of the form: setting one takes it from the
// others.
void TakeFromOthers(HCTL hctl, int16_t BUTTONDATA::*flag) {
    for (HCTL other : Controls()) {
        Control* c = Find(other);
        if (other != hctl && c != nullptr && IsButton(*c))
            Data(other)->*flag = 0;
    }
}

ERR SetProperty(HCTL hctl, HWND hwnd, WORD index) {
    switch (index) {
    case IPROP_BUTTON_CAPTION:
        if (hwnd != 0)
            SetWindowText(hwnd, HostDerefString(Data(hctl)->hstrCaption));
        break;
    case IPROP_BUTTON_DEFAULT:
        if (Data(hctl)->fDefault != 0)
            TakeFromOthers(hctl, &BUTTONDATA::fDefault);
        UpdateDefaultFrames();
        break;
    case IPROP_BUTTON_CANCEL:
        if (Data(hctl)->fCancel != 0)
            TakeFromOthers(hctl, &BUTTONDATA::fCancel);
        break;
    default: break;
    }
    return 0;
}

LRESULT ButtonProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case HM_CREATED: TextFromName(hctl, offsetof(BUTTONDATA, hstrCaption)); return 0;
    case HM_SETPROPERTY: return SetProperty(hctl, hwnd, wp);
    case WM_CREATE: SetWindowText(hwnd, HostDerefString(Data(hctl)->hstrCaption)); break;
    case CM_COMMAND:
        if (HIWORD(static_cast<uint32_t>(lp)) == BN_CLICKED)
            ClickButton(hctl);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        LRESULT result = HostDefControlProc(hctl, hwnd, msg, wp, lp);
        UpdateDefaultFrames();
        return result;
    }
    default: break;
    }
    return HostDefControlProc(hctl, hwnd, msg, wp, lp);
}

const MODEL kButtonModel = {
    0x0300,
    MODEL_FOCUSOK,
    ButtonProc,
    0,
    BS_PUSHBUTTON,
    sizeof(BUTTONDATA),
    0,
    "Command",
    "CommandButton",
    "BUTTON",
    kProps,
    kEvents,
    0,
    0,
    0,
    0,
};

} // namespace

const MODEL& ButtonModel() {
    return kButtonModel;
}

bool IsDefaultButton(const Control& c) {
    return IsButton(c) && Data(c.handle)->fDefault != 0;
}

bool IsCancelButton(const Control& c) {
    return IsButton(c) && Data(c.handle)->fCancel != 0;
}

void ClickButton(HCTL hctl) {
    HostFireEvent(hctl, IEVENT_BUTTON_CLICK, nullptr);
}

void UpdateDefaultFrames() {
    Control* focused = FindByWindow(GetFocus());
    if (focused != nullptr && !IsButton(*focused))
        focused = nullptr;
    for (HCTL hctl : Controls()) {
        Control* c = Find(hctl);
        if (c == nullptr || !IsButton(*c) || c->hwnd == 0)
            continue;
        bool thick = focused != nullptr ? c == focused : Data(hctl)->fDefault != 0;
        auto style = static_cast<DWORD>(GetWindowLong(c->hwnd, GWL_STYLE));
        DWORD wanted = (style & ~DWORD{0x0F}) | (thick ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (wanted != style) {
            SetWindowLong(c->hwnd, GWL_STYLE, static_cast<LONG>(wanted));
            InvalidateRect(c->hwnd, nullptr, FALSE);
        }
    }
}

} // namespace vb::detail
