// label.cpp - the host's own Label class: a plain static text that forms hold next to their
// controls. It paints its Caption, aligned left, right or centred and broken into lines at
// blanks, in the colours the form answers through WM_CTLCOLOR. Offers LabelModel.
#include "vbinternal.h"

#include <cstddef>
#include <string>

namespace vb::detail {
namespace {

#pragma pack(push, 1)
// Keeps the caption, alignment and font of a text control in a packed per-control record and
// redraws the client area when one of them changes. kLabelModel ties the record size, the property
// and event lists and LabelProc together. A caption is already in the record when HM_SETPROPERTY
// arrives, while an alignment gets there through SetProperty here, after its range check. The next
// WM_PAINT then reads the record afresh.
struct LABELDATA {
    LONG lReserved;        // position 0 means "not stored"
    HSTRFIELD hstrCaption; // Caption
    int16_t nAlignment;    // Alignment: 0 left, 1 right, 2 centre
    HFONT hFont;           // from WM_SETFONT
};
#pragma pack(pop)

// HM_SETPROPERTY carries the position in kProps counted from 0: Name is 0, Caption 6, Alignment 7.
// An entry inserted before kAlignment shifts it, and this constant must follow.
constexpr WORD IPROP_LABEL_ALIGNMENT = 7; // its index in kProps

LABELDATA* Data(HCTL hctl) {
    return static_cast<LABELDATA*>(HostDerefControl(hctl));
}

const PROPINFO kCaption = {"Caption",
                           PTYPE_HSTR | PF_SETDATA | PF_SETMSG | PF_GETDATA | PF_SAVEDATA,
                           static_cast<BYTE>(offsetof(LABELDATA, hstrCaption)),
                           0,
                           0,
                           nullptr,
                           0};
// Without PF_SETDATA the value comes by message alone, so a refused one leaves the record as it
// was. Each choice ends in a null, and the literal's own null closes the list.
const PROPINFO kAlignment = {"Alignment",
                             PTYPE_ENUM | PF_SETMSG | PF_GETDATA | PF_SAVEDATA | PF_DEFVAL,
                             static_cast<BYTE>(offsetof(LABELDATA, nAlignment)),
                             0,
                             0,
                             "0 - Left Justify\0"
                             "1 - Right Justify\0"
                             "2 - Center\0",
                             2};

const PROPENTRY kProps[] = {
    PROP_STD(STDPROP_NAME),
    PROP_STD(STDPROP_INDEX),
    PROP_STD(STDPROP_LEFT),
    PROP_STD(STDPROP_TOP),
    PROP_STD(STDPROP_WIDTH),
    PROP_STD(STDPROP_HEIGHT),
    &kCaption,
    &kAlignment,
    PROP_STD(STDPROP_BACKCOLOR),
    PROP_STD(STDPROP_FORECOLOR),
    PROP_STD(STDPROP_FONTNAME),
    PROP_STD(STDPROP_FONTBOLD),
    PROP_STD(STDPROP_FONTITALIC),
    PROP_STD(STDPROP_FONTSIZE),
    PROP_STD(STDPROP_FONTSTRIKETHRU),
    PROP_STD(STDPROP_FONTUNDERLINE),
    PROP_STD(STDPROP_ENABLED),
    PROP_STD(STDPROP_VISIBLE),
    PROP_STD(STDPROP_BORDERSTYLE),
    PROP_STD(STDPROP_TABINDEX),
    PROP_STD(STDPROP_TAG),
    PROP_STD(STDPROP_HWND),
    PROP_STD(STDPROP_PARENT),
    nullptr,
};

const EVENTENTRY kEvents[] = {
    EVENT_STD(STDEVENT_CLICK),     EVENT_STD(STDEVENT_DBLCLICK), EVENT_STD(STDEVENT_MOUSEDOWN),
    EVENT_STD(STDEVENT_MOUSEMOVE), EVENT_STD(STDEVENT_MOUSEUP),  nullptr,
};

ERR SetProperty(HCTL hctl, HWND hwnd, WORD index, LONG value) {
    if (index == IPROP_LABEL_ALIGNMENT) {
        // The low word is read as signed: 0xFFFF becomes -1 and is refused, as 3 is.
        auto alignment = static_cast<int16_t>(LOWORD(static_cast<DWORD>(value)));
        if (alignment < 0 || alignment > 2)
            return ERR_INVPROPVAL;
        Data(hctl)->nAlignment = alignment;
    }
    if (hwnd != 0)
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

void Paint(HCTL hctl, HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    // The parent may set colours in hdc while it answers, so this comes before the grey text
    // colour below, which must win for a disabled label.
    auto brush = static_cast<HBRUSH>(
        SendMessage(GetParent(hwnd), WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, CTLCOLOR_STATIC)));
    if (brush != 0)
        FillRect(hdc, &client, brush);
    const LABELDATA* data = Data(hctl);
    HGDIOBJ oldFont = SelectObject(hdc, data->hFont ? data->hFont : GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    if (!HostIsControlEnabled(hctl))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    // Indexed by Alignment, whose order differs from the DT_ values: 1 is right here, but
    // DT_CENTER is 1 and DT_RIGHT is 2.
    static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT align = kAlign[data->nAlignment >= 0 && data->nAlignment <= 2 ? data->nAlignment : 0];
    DrawText(hdc, HostDerefString(data->hstrCaption), -1, &client,
             align | DT_WORDBREAK | DT_NOPREFIX);
    // The font must not stay selected in the DC, or its owner could not delete it later.
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT LabelProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case HM_CREATED: TextFromName(hctl, offsetof(LABELDATA, hstrCaption)); return 0;
    case HM_SETPROPERTY: return SetProperty(hctl, hwnd, wp, static_cast<LONG>(lp));
    case WM_PAINT: Paint(hctl, hwnd); return 0;
    case WM_ERASEBKGND: return 1; // the paint fills the background
    case WM_SETFONT:
        // The record only borrows the font. ApplyFont in standard.cpp sends the new one before it
        // deletes the old, so the handle kept here stays valid.
        Data(hctl)->hFont = wp;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return Data(hctl)->hFont;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); break;
    default: break;
    }
    return HostDefControlProc(hctl, hwnd, msg, wp, lp);
}

const MODEL kLabelModel = {
    0x0300,  0, LabelProc, 0, 0, sizeof(LABELDATA), 0, "Label", "Label", nullptr, kProps,
    kEvents, 0, 0,         0, 0,
};

} // namespace

void TextFromName(HCTL hctl, size_t offset) {
    auto* field =
        reinterpret_cast<HSTRFIELD*>(static_cast<uint8_t*>(HostDerefControl(hctl)) + offset);
    // A caption handle already in the record, even one of an empty text, is kept; only a field of
    // 0 takes the control's name.
    if (*field != 0)
        return;
    std::string name = ControlName(hctl);
    HostSetString(field, name.c_str(), static_cast<WORD>(name.size()));
}

const MODEL& LabelModel() {
    return kLabelModel;
}

} // namespace vb::detail
