// textbox.cpp - the host's own TextBox class: a single-line edit box as Windows 3.1 draws it
// (the window's border, the text from its left edge, the selection in the highlight colours
// while it has the focus, a blinking caret one pixel wide). Typing inserts at the caret or
// replaces the selection up to MaxLength, Backspace and Delete remove, the arrows, Home and
// End move the caret (with Shift they select), the mouse places the caret and drags a
// selection, a double click selects a word; the text scrolls to keep the caret in view.
// Every change of the text raises Change. Offers TextBoxModel.
#include "vbinternal.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace vb::detail {
namespace {

#pragma pack(push, 1)
struct TEXTDATA {
    LONG lReserved;     // position 0 means "not stored"
    HSTRFIELD hstrText; // Text
    int16_t nMaxLength; // MaxLength: at most this many characters; 0 (or less) no limit
    int16_t iCaret;     // the caret, between characters: 0 before the first
    int16_t iAnchor;    // the other end of the selection (the caret's own place: none)
    int16_t iFirst;     // the first character shown
    int16_t fCaretOn;   // the blinking caret is shown now
    int16_t fHasFocus;
    HFONT hFont; // from WM_SETFONT
};
#pragma pack(pop)

constexpr WORD IPROP_TEXT_TEXT = 6; // indices in kProps
constexpr WORD IPROP_TEXT_MAXLENGTH = 7;
constexpr WORD IPROP_TEXT_SELSTART = 8;
constexpr WORD IPROP_TEXT_SELLENGTH = 9;
constexpr WORD IEVENT_TEXT_CHANGE = 0; // index in kEvents

constexpr int kMarginX = 2; // the text's distance from the client area's left edge
constexpr int kMarginY = 1;
constexpr UINT kCaretTimer = 1;
constexpr UINT kCaretBlinkMs = 530; // Windows 3.1's default blink time
constexpr int kMaxText = 32767;     // the longest text the box holds

TEXTDATA* Data(HCTL hctl) {
    return static_cast<TEXTDATA*>(HostDerefControl(hctl));
}

std::string Text(HCTL hctl) {
    const char* text = HostDerefString(Data(hctl)->hstrText);
    return text != nullptr ? text : "";
}

const PROPINFO kText = {"Text",
                        PTYPE_HSTR | PF_SETMSG | PF_GETDATA | PF_SAVEDATA,
                        static_cast<BYTE>(offsetof(TEXTDATA, hstrText)),
                        0,
                        0,
                        nullptr,
                        0};
const PROPINFO kMaxLength = {"MaxLength",
                             PTYPE_SHORT | PF_SETMSG | PF_GETDATA | PF_SAVEDATA | PF_DEFVAL,
                             static_cast<BYTE>(offsetof(TEXTDATA, nMaxLength)),
                             0,
                             0,
                             nullptr,
                             0};
const PROPINFO kSelStart = {
    "SelStart", PTYPE_SHORT | PF_SETMSG | PF_GETMSG | PF_NOSHOW, 0, 0, 0, nullptr, 0};
const PROPINFO kSelLength = {
    "SelLength", PTYPE_SHORT | PF_SETMSG | PF_GETMSG | PF_NOSHOW, 0, 0, 0, nullptr, 0};

const PROPENTRY kProps[] = {
    PROP_STD(STDPROP_NAME),
    PROP_STD(STDPROP_INDEX),
    PROP_STD(STDPROP_LEFT),
    PROP_STD(STDPROP_TOP),
    PROP_STD(STDPROP_WIDTH),
    PROP_STD(STDPROP_HEIGHT),
    &kText,
    &kMaxLength,
    &kSelStart,
    &kSelLength,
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

const EVENTINFO kChange = {"Change", 0, 0, nullptr, nullptr, 0};

const EVENTENTRY kEvents[] = {
    &kChange,
    EVENT_STD(STDEVENT_CLICK),
    EVENT_STD(STDEVENT_DBLCLICK),
    EVENT_STD(STDEVENT_GOTFOCUS),
    EVENT_STD(STDEVENT_LOSTFOCUS),
    EVENT_STD(STDEVENT_KEYDOWN),
    EVENT_STD(STDEVENT_KEYPRESS),
    EVENT_STD(STDEVENT_KEYUP),
    EVENT_STD(STDEVENT_MOUSEDOWN),
    EVENT_STD(STDEVENT_MOUSEMOVE),
    EVENT_STD(STDEVENT_MOUSEUP),
    nullptr,
};

int Length(HCTL hctl) {
    return static_cast<int>(Text(hctl).size());
}

int SelStart(const TEXTDATA* d) {
    return std::min(d->iCaret, d->iAnchor);
}

int SelEnd(const TEXTDATA* d) {
    return std::max(d->iCaret, d->iAnchor);
}

// The widths of single characters in the box's font, measured on a DC of its window. A line
// of bitmap font characters is as wide as its characters together, so measuring goes only as
// far as the box shows, however long the text.
class Measure {
public:
    Measure(HWND hwnd, HFONT font) : hwnd_(hwnd), hdc_(GetDC(hwnd)) {
        old_ = SelectObject(hdc_, font ? font : GetStockObject(SYSTEM_FONT));
    }
    ~Measure() {
        SelectObject(hdc_, old_);
        ReleaseDC(hwnd_, hdc_);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    int Width(char ch) const { return LOWORD(GetTextExtent(hdc_, &ch, 1)); }

private:
    HWND hwnd_;
    HDC hdc_;
    HGDIOBJ old_;
};

// Scrolls so that the caret is in view, then shows it (it starts a new blink) and repaints.
void CaretMoved(HCTL hctl, HWND hwnd) {
    TEXTDATA* d = Data(hctl);
    if (hwnd != 0) {
        std::string text = Text(hctl);
        RECT client;
        GetClientRect(hwnd, &client);
        int room = std::max(client.right - 2 * kMarginX, 1);
        // The first character from which the text up to the caret fits.
        int fits = d->iCaret, width = 0;
        {
            Measure measure(hwnd, d->hFont);
            while (fits > 0 && width + measure.Width(text[static_cast<size_t>(fits - 1)]) < room)
                width += measure.Width(text[static_cast<size_t>(--fits)]);
        }
        d->iFirst = static_cast<int16_t>(std::clamp<int>(d->iFirst, fits, d->iCaret));
        if (d->fHasFocus)
            SetTimer(hwnd, kCaretTimer, kCaretBlinkMs, nullptr);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    d->fCaretOn = 1;
}

void Select(HCTL hctl, HWND hwnd, int anchor, int caret) {
    int length = Length(hctl);
    TEXTDATA* d = Data(hctl);
    d->iAnchor = static_cast<int16_t>(std::clamp(anchor, 0, length));
    d->iCaret = static_cast<int16_t>(std::clamp(caret, 0, length));
    CaretMoved(hctl, hwnd);
}

// Puts text in place of the selection, the caret after it, and raises Change.
void ReplaceSelection(HCTL hctl, HWND hwnd, const std::string& insert) {
    std::string text = Text(hctl);
    TEXTDATA* d = Data(hctl);
    int start = SelStart(d), end = SelEnd(d);
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
    if (HostSetString(&d->hstrText, text.c_str(), static_cast<WORD>(text.size())) != 0)
        return; // out of strings: the text stays as it was
    d = Data(hctl);
    int caret = start + static_cast<int>(insert.size());
    d->iAnchor = d->iCaret = static_cast<int16_t>(caret);
    CaretMoved(hctl, hwnd);
    HostFireEvent(hctl, IEVENT_TEXT_CHANGE, nullptr);
}

void TypeCharacter(HCTL hctl, HWND hwnd, char ch) {
    TEXTDATA* d = Data(hctl);
    int start = SelStart(d), end = SelEnd(d);
    if (ch == '\b') {
        if (start == end && start == 0)
            return;
        if (start == end)
            d->iAnchor = static_cast<int16_t>(start - 1);
        ReplaceSelection(hctl, hwnd, "");
        return;
    }
    if (static_cast<unsigned char>(ch) < 0x20)
        return; // a single line takes no control character
    int limit = d->nMaxLength > 0 ? d->nMaxLength : kMaxText;
    if (Length(hctl) - (end - start) >= limit)
        return; // full
    ReplaceSelection(hctl, hwnd, std::string(1, ch));
}

void KeyDown(HCTL hctl, HWND hwnd, WPARAM vk) {
    TEXTDATA* d = Data(hctl);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    int caret = d->iCaret;
    switch (vk) {
    case VK_LEFT:
        // Without Shift a selection collapses to its start.
        caret = !shift && SelStart(d) != SelEnd(d) ? SelStart(d) : caret - 1;
        break;
    case VK_RIGHT: caret = !shift && SelStart(d) != SelEnd(d) ? SelEnd(d) : caret + 1; break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = Length(hctl); break;
    case VK_DELETE:
        if (SelStart(d) == SelEnd(d)) {
            if (d->iCaret >= Length(hctl))
                return;
            d->iAnchor = static_cast<int16_t>(d->iCaret + 1);
        }
        ReplaceSelection(hctl, hwnd, "");
        return;
    default: return;
    }
    Select(hctl, hwnd, shift ? d->iAnchor : caret, caret);
}

// The place between characters nearest to client x.
int PlaceAt(HCTL hctl, HWND hwnd, int x) {
    std::string text = Text(hctl);
    const TEXTDATA* d = Data(hctl);
    int first = std::clamp<int>(d->iFirst, 0, static_cast<int>(text.size()));
    if (x < kMarginX)
        return std::max(first - 1, 0); // left of the text: scroll back one
    Measure measure(hwnd, d->hFont);
    int place = first;
    int left = kMarginX;
    while (place < static_cast<int>(text.size())) {
        int right = left + measure.Width(text[static_cast<size_t>(place)]);
        if (x < (left + right) / 2)
            break;
        left = right;
        ++place;
    }
    return place;
}

void Mouse(HCTL hctl, HWND hwnd, UINT msg, WPARAM keys, LPARAM lp) {
    int x = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lp)));
    if (msg == WM_LBUTTONDOWN) {
        SetFocus(hwnd);
        SetCapture(hwnd);
        int place = PlaceAt(hctl, hwnd, x);
        Select(hctl, hwnd, (keys & MK_SHIFT) ? Data(hctl)->iAnchor : place, place);
    } else if (msg == WM_LBUTTONDBLCLK) {
        // The word under the mouse: the characters between the blanks around it.
        std::string text = Text(hctl);
        int start = PlaceAt(hctl, hwnd, x), end = start;
        while (start > 0 && text[static_cast<size_t>(start - 1)] != ' ')
            --start;
        while (end < static_cast<int>(text.size()) && text[static_cast<size_t>(end)] != ' ')
            ++end;
        SetCapture(hwnd);
        Select(hctl, hwnd, start, end);
    } else if (msg == WM_MOUSEMOVE && GetCapture() == hwnd) {
        Select(hctl, hwnd, Data(hctl)->iAnchor, PlaceAt(hctl, hwnd, x));
    } else if (msg == WM_LBUTTONUP && GetCapture() == hwnd) {
        ReleaseCapture();
    }
}

void Paint(HCTL hctl, HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    auto brush = static_cast<HBRUSH>(
        SendMessage(GetParent(hwnd), WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, CTLCOLOR_EDIT)));
    if (brush != 0)
        FillRect(hdc, &client, brush);
    const TEXTDATA* d = Data(hctl);
    std::string text = Text(hctl);
    int first = std::clamp<int>(d->iFirst, 0, static_cast<int>(text.size()));
    HGDIOBJ oldFont = SelectObject(hdc, d->hFont ? d->hFont : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SetBkMode(hdc, TRANSPARENT);
    if (!HostIsControlEnabled(hctl))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    // Left of the selection, the selection (shown only with the focus), right of it.
    int selStart = std::max(SelStart(d), first), selEnd = std::max(SelEnd(d), first);
    if (!d->fHasFocus)
        selStart = selEnd = first;
    auto width = [&](int from, int to) {
        return to > from ? LOWORD(GetTextExtent(hdc, text.c_str() + from, to - from)) : 0;
    };
    int x = kMarginX;
    TextOut(hdc, x, kMarginY, text.c_str() + first, selStart - first);
    x += width(first, selStart);
    if (selEnd > selStart) {
        RECT box;
        SetRect(&box, x, kMarginY, x + width(selStart, selEnd), kMarginY + tm.tmHeight);
        FillRect(hdc, &box, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        COLORREF oldColor = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(hdc, x, kMarginY, text.c_str() + selStart, selEnd - selStart);
        SetTextColor(hdc, oldColor);
        x = box.right;
    }
    TextOut(hdc, x, kMarginY, text.c_str() + selEnd, static_cast<int>(text.size()) - selEnd);
    // The caret inverts the pixels it covers.
    if (d->fHasFocus && d->fCaretOn && d->iCaret >= first) {
        int caretX = kMarginX + width(first, d->iCaret);
        for (int y = kMarginY; y < kMarginY + tm.tmHeight; ++y)
            SetPixel(hdc, caretX, y, GetPixel(hdc, caretX, y) ^ 0x00FFFFFF);
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

// Text as code sets it: cut at MaxLength, the caret before it, Change when it differs.
ERR SetText(HCTL hctl, HWND hwnd, HSTR hstr) {
    const char* given = HostDerefString(hstr);
    std::string text = given != nullptr ? given : "";
    int limit = Data(hctl)->nMaxLength > 0 ? Data(hctl)->nMaxLength : kMaxText;
    if (static_cast<int>(text.size()) > limit)
        text.resize(static_cast<size_t>(limit));
    bool changed = text != Text(hctl);
    if (ERR err =
            HostSetString(&Data(hctl)->hstrText, text.c_str(), static_cast<WORD>(text.size())))
        return err;
    TEXTDATA* d = Data(hctl);
    d->iCaret = d->iAnchor = d->iFirst = 0;
    CaretMoved(hctl, hwnd);
    if (changed)
        HostFireEvent(hctl, IEVENT_TEXT_CHANGE, nullptr);
    return 0;
}

ERR SetProperty(HCTL hctl, HWND hwnd, WORD index, LONG value) {
    auto n = static_cast<int16_t>(LOWORD(static_cast<DWORD>(value)));
    TEXTDATA* d = Data(hctl);
    switch (index) {
    case IPROP_TEXT_TEXT: return SetText(hctl, hwnd, static_cast<HSTR>(value));
    case IPROP_TEXT_MAXLENGTH:
        if (n < 0)
            return ERR_INVPROPVAL;
        d->nMaxLength = n;
        return 0;
    case IPROP_TEXT_SELSTART:
        if (n < 0)
            return ERR_INVPROPVAL;
        Select(hctl, hwnd, n, n);
        return 0;
    case IPROP_TEXT_SELLENGTH:
        if (n < 0)
            return ERR_INVPROPVAL;
        Select(hctl, hwnd, SelStart(d), SelStart(d) + n);
        return 0;
    default: return 0;
    }
}

ERR GetProperty(HCTL hctl, WORD index, LPARAM lp) {
    const TEXTDATA* d = Data(hctl);
    int16_t value = 0;
    if (index == IPROP_TEXT_SELSTART)
        value = static_cast<int16_t>(SelStart(d));
    else if (index == IPROP_TEXT_SELLENGTH)
        value = static_cast<int16_t>(SelEnd(d) - SelStart(d));
    else
        return ERR_NOPROPERTY;
    *reinterpret_cast<int16_t*>(lp) = value;
    return 0;
}

// A new box shows its name, and a text stored in a form keeps to the longest it holds.
void Created(HCTL hctl) {
    TextFromName(hctl, offsetof(TEXTDATA, hstrText));
    std::string text = Text(hctl);
    if (text.size() > static_cast<size_t>(kMaxText))
        HostSetString(&Data(hctl)->hstrText, text.c_str(), kMaxText);
}

void Focus(HCTL hctl, HWND hwnd, bool gained) {
    Data(hctl)->fHasFocus = gained ? 1 : 0;
    if (gained) {
        CaretMoved(hctl, hwnd);
    } else {
        KillTimer(hwnd, kCaretTimer);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

LRESULT TextBoxProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case HM_CREATED: Created(hctl); return 0;
    case HM_SETPROPERTY: return SetProperty(hctl, hwnd, wp, static_cast<LONG>(lp));
    case HM_GETPROPERTY: return GetProperty(hctl, wp, lp);
    case WM_PAINT: Paint(hctl, hwnd); return 0;
    case WM_ERASEBKGND: return 1; // the paint fills the background
    case WM_SETFONT:
        Data(hctl)->hFont = wp;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return Data(hctl)->hFont;
    case WM_GETTEXT: { // the window's text is the box's: at most wp - 1 bytes and a zero
        if (wp == 0 || lp == 0)
            return 0;
        return lstrlen(lstrcpyn(reinterpret_cast<LPSTR>(lp), Text(hctl).c_str(), wp));
    }
    case WM_GETTEXTLENGTH: return Length(hctl);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Focus(hctl, hwnd, msg == WM_SETFOCUS); break;
    case WM_TIMER:
        if (wp == kCaretTimer) {
            Data(hctl)->fCaretOn ^= 1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        break;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_SIZE: CaretMoved(hctl, hwnd); break;
    case WM_DESTROY: KillTimer(hwnd, kCaretTimer); break;
    default: break;
    }
    // The standard events come first, then the box does its work.
    LRESULT result = HostDefControlProc(hctl, hwnd, msg, wp, lp);
    if (HostGetMode() != MODE_RUN || hwnd == 0)
        return result;
    switch (msg) {
    case WM_KEYDOWN: KeyDown(hctl, hwnd, wp); break;
    case WM_CHAR: TypeCharacter(hctl, hwnd, static_cast<char>(wp)); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: Mouse(hctl, hwnd, msg, wp, lp); break;
    default: break;
    }
    return result;
}

const MODEL kTextBoxModel = {
    0x0300,      MODEL_FOCUSOK,
    TextBoxProc, CS_DBLCLKS,
    WS_BORDER,   sizeof(TEXTDATA),
    0,           "Text",
    "TextBox",   nullptr,
    kProps,      kEvents,
    0,           0,
    0,           0,
};

} // namespace

const MODEL& TextBoxModel() {
    return kTextBoxModel;
}

} // namespace vb::detail
