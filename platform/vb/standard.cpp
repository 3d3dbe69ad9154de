// standard.cpp - the standard properties the host keeps for every control: name, position and
// size in twips, visibility and enabling, tab order, border, font, colours, data binding and
// drag settings, with their window side effects. Offers SetStandard, GetStandard and the
// style, font and brush of a control window.
#include "vbinternal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vb::detail {
namespace {

// Turns Basic values into the typed fields of a Control and back, and carries each change over to
// the control's window if there is one. SetStandard converts and checks a value before it stores
// it, then moves, restyles, refonts or repaints the window; GetStandard answers from the fields.
// Before the window exists only the fields change, and ControlWindowStyle and MakeFont derive
// style and font from them. Tab order is the exception: it lives in one list in State() shared by
// the controls, not in a field.
constexpr int16_t kMaxMousePointer = 12;
constexpr float kMaxFontSize = 2048.0f;

struct NamedNumber {
    int number;
    const char* name;
};

// The order of entries is free, since ByNumber files them by number. A number without an entry
// keeps a null name, which the look-up by name skips.
constexpr NamedNumber kStdProps[] = {
    {STDPROP_NAME, "Name"},
    {STDPROP_INDEX, "Index"},
    {STDPROP_HWND, "hWnd"},
    {STDPROP_BACKCOLOR, "BackColor"},
    {STDPROP_FORECOLOR, "ForeColor"},
    {STDPROP_LEFT, "Left"},
    {STDPROP_TOP, "Top"},
    {STDPROP_WIDTH, "Width"},
    {STDPROP_HEIGHT, "Height"},
    {STDPROP_ENABLED, "Enabled"},
    {STDPROP_VISIBLE, "Visible"},
    {STDPROP_MOUSEPOINTER, "MousePointer"},
    {STDPROP_FONTNAME, "FontName"},
    {STDPROP_FONTBOLD, "FontBold"},
    {STDPROP_FONTITALIC, "FontItalic"},
    {STDPROP_FONTSTRIKETHRU, "FontStrikethru"},
    {STDPROP_FONTUNDERLINE, "FontUnderline"},
    {STDPROP_FONTSIZE, "FontSize"},
    {STDPROP_TABINDEX, "TabIndex"},
    {STDPROP_PARENT, "Parent"},
    {STDPROP_DRAGMODE, "DragMode"},
    {STDPROP_DRAGICON, "DragIcon"},
    {STDPROP_TABSTOP, "TabStop"},
    {STDPROP_TAG, "Tag"},
    {STDPROP_BORDERSTYLE, "BorderStyle"},
    {STDPROP_HELPCONTEXTID, "HelpContextID"},
    {STDPROP_DATASOURCE, "DataSource"},
    {STDPROP_DATAFIELD, "DataField"},
    {STDPROP_DATACHANGED, "DataChanged"},
};

constexpr NamedNumber kStdEvents[] = {
    {STDEVENT_CLICK, "Click"},         {STDEVENT_DBLCLICK, "DblClick"},
    {STDEVENT_DRAGDROP, "DragDrop"},   {STDEVENT_DRAGOVER, "DragOver"},
    {STDEVENT_GOTFOCUS, "GotFocus"},   {STDEVENT_KEYDOWN, "KeyDown"},
    {STDEVENT_KEYPRESS, "KeyPress"},   {STDEVENT_KEYUP, "KeyUp"},
    {STDEVENT_LOSTFOCUS, "LostFocus"}, {STDEVENT_MOUSEDOWN, "MouseDown"},
    {STDEVENT_MOUSEMOVE, "MouseMove"}, {STDEVENT_MOUSEUP, "MouseUp"},
};

// The names of a table by number (every number below kNumbers), for the property and event
// look-ups of every access by name.
constexpr int kNumbers = 64;
using NamesByNumber = std::array<const char*, kNumbers>;

// Runs while compiling, so a look-up at run time is a plain array index. If a number is listed
// twice, the later name wins.
template <size_t N> constexpr NamesByNumber ByNumber(const NamedNumber (&table)[N]) {
    NamesByNumber names{};
    for (const NamedNumber& entry : table) {
        if (entry.number < 0 || entry.number >= kNumbers)
            throw "standard number out of range"; // stops the compilation
        names[static_cast<size_t>(entry.number)] = entry.name;
    }
    return names;
}

constexpr NamesByNumber kStdPropNames = ByNumber(kStdProps);
constexpr NamesByNumber kStdEventNames = ByNumber(kStdEvents);

const char* NameOf(const NamesByNumber& names, int n) {
    return n >= 0 && n < kNumbers ? names[static_cast<size_t>(n)] : nullptr;
}

// Any number but 0 is true, so both -1 and 2 give true. On a conversion error *out keeps its
// value.
ERR ToBool(const Value& value, bool* out) {
    int16_t n = 0;
    ERR err = ToInt16(value, &n);
    if (err == 0)
        *out = n != 0;
    return err;
}

void MoveControlWindow(const Control& c) {
    if (c.hwnd != 0)
        MoveWindow(c.hwnd, c.x, c.y, c.width, c.height, TRUE);
}

// A new font from the font properties to the control; the old one is deleted after.
void ApplyFont(Control& c) {
    if (c.hwnd == 0)
        return; // the window gets its font when it is created
    // The old font stays alive until the control has taken the new one; deleting it first would
    // leave the control holding a dead handle while WM_SETFONT runs.
    HFONT old = c.font;
    c.font = MakeFont(c);
    SendMessage(c.hwnd, WM_SETFONT, c.font, TRUE);
    if (old != 0)
        DeleteObject(old);
}

// Changes the one bit and keeps the rest of the style. Without a window nothing is lost, as the
// callers have stored the field that ControlWindowStyle reads.
void SetStyleBit(const Control& c, DWORD bit, bool on) {
    if (c.hwnd == 0)
        return;
    DWORD style = static_cast<DWORD>(GetWindowLong(c.hwnd, GWL_STYLE));
    SetWindowLong(c.hwnd, GWL_STYLE, static_cast<LONG>(on ? style | bit : style & ~bit));
}

// The border changes the client area: the control lays itself out again.
void ApplyBorder(const Control& c) {
    if (c.hwnd == 0)
        return;
    SetStyleBit(c, WS_BORDER, c.borderStyle == 1);
    MoveControlWindow(c);
    RECT client;
    GetClientRect(c.hwnd, &client);
    // The outer size has not changed, so the move alone need not bring a WM_SIZE; it is sent here
    // with the client size.
    SendMessage(c.hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
}

// The index must not be negative, as it is cast to size_t; SetStandard checks that.
void SetTabIndex(const Control& c, int16_t index) {
    auto& order = State().tabOrder;
    // The control leaves the list first, so the index counts among the others and no handle
    // appears twice. With A, B, C, giving A index 1 leaves B, C and then makes B, A, C; index 99
    // is cut to 2 and puts A last.
    std::erase(order, c.handle);
    size_t at = std::min<size_t>(static_cast<size_t>(index), order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), c.handle);
}

// The position is searched for on each call, so moving one control renumbers others by itself. A
// control not in the list gets the list's length.
int TabIndexOf(const Control& c) {
    const auto& order = State().tabOrder;
    return static_cast<int>(std::find(order.begin(), order.end(), c.handle) - order.begin());
}

// Integer properties with a range of their own: 380 outside it.
ERR SetRanged(const Value& value, int16_t low, int16_t high, int16_t* field) {
    int16_t n = 0;
    if (ERR err = ToInt16(value, &n))
        return err;
    if (n < low || n > high)
        return ERR_INVPROPVAL;
    *field = n;
    return 0;
}

} // namespace

// With the top bit set the low byte is a system colour index up to COLOR_BTNHIGHLIGHT (20), and
// the bits between must be 0: 0x80000014 passes, 0x80000015 does not. Otherwise it is a plain RGB
// value, so 0x01000000 fails.
bool IsValidColor(int32_t color) {
    uint32_t bits = static_cast<uint32_t>(color);
    if (bits & 0x80000000u)
        return (bits & 0x7FFFFF00u) == 0 && (bits & 0xFF) <= COLOR_BTNHIGHLIGHT;
    return (bits & 0xFF000000u) == 0;
}

// Expects a colour that IsValidColor accepts. 0x80000005 asks for system colour 5 at each call, so
// a change of the system colours shows at the next use.
COLORREF ResolveColor(int32_t color) {
    uint32_t bits = static_cast<uint32_t>(color);
    return (bits & 0x80000000u) ? GetSysColor(static_cast<int>(bits & 0xFF)) : bits & 0x00FFFFFF;
}

ERR ToTwipsPixels(const Value& value, bool allowNegative, int* pixels) {
    float twips = 0;
    if (ERR err = ToSingle(value, &twips))
        return err;
    // Rounded before the range test, so a size slightly below zero that rounds to 0 pixels is
    // still accepted. In the default rounding mode a half goes to the even pixel: 2.5 becomes 2.
    double p = std::nearbyint(static_cast<double>(twips) / kTwipsPerPixel);
    if (p < (allowNegative ? INT16_MIN : 0) || p > INT16_MAX)
        return ERR_INVPROPVAL;
    *pixels = static_cast<int>(p);
    return 0;
}

const char* StdPropName(int n) {
    return NameOf(kStdPropNames, n);
}

const char* StdEventName(int n) {
    return NameOf(kStdEventNames, n);
}

// The fields decide over the model's style for the tab stop, which is cleared as well as set. The
// border is decided this way only if the model lists BorderStyle; otherwise the model's own
// WS_BORDER stays.
DWORD ControlWindowStyle(const Control& c) {
    DWORD style = WS_CHILD | c.model->flWndStyle;
    style |= c.visible ? WS_VISIBLE : 0;
    style |= c.enabled ? 0 : WS_DISABLED;
    style = c.tabStop ? style | WS_TABSTOP : style & ~WS_TABSTOP;
    if (ModelHasStdProp(*c.model, STDPROP_BORDERSTYLE))
        style = c.borderStyle == 1 ? style | WS_BORDER : style & ~WS_BORDER;
    return style;
}

HFONT MakeFont(const Control& c) {
    // Points to pixels at 96 per inch: 8.25 points give 11, passed as -11, because a negative
    // height asks CreateFont for the character height without internal leading. The caller owns
    // the font.
    int height = -static_cast<int>(std::lround(static_cast<double>(c.fontSize) * 96.0 / 72.0));
    return CreateFont(height, 0, 0, 0, c.fontBold ? FW_BOLD : FW_NORMAL, c.fontItalic ? 1 : 0,
                      c.fontUnderline ? 1 : 0, c.fontStrikethru ? 1 : 0, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, c.fontName.c_str());
}

// The brush belongs to the control and is reused, so callers must not delete it. The resolved
// colour is compared, not backColor, so a changed system colour also makes a new brush.
HBRUSH ControlBrush(Control& c) {
    COLORREF color = ResolveColor(c.backColor);
    if (c.brush == 0 || c.brushColor != color) {
        if (c.brush != 0)
            DeleteObject(c.brush);
        c.brush = CreateSolidBrush(color);
        c.brushColor = color;
    }
    return c.brush;
}

COLORREF ForeColorOf(const Control& c) {
    return ResolveColor(c.foreColor);
}

ERR SetStandard(Control& c, int n, const Value& value, SetBy by) {
    // The run-time refusals apply to Basic code alone; other callers may still set Name and
    // BorderStyle while the program runs.
    bool runMode = State().mode == MODE_RUN && by == SetBy::Code;
    switch (n) {
    case STDPROP_NAME:
        if (runMode)
            return ERR_NORUNTIMESET;
        return RenameControl(c, ToText(value));
    case STDPROP_INDEX: return runMode ? ERR_NORUNTIMESET : ERR_INVPROPVAL; // no control arrays
    case STDPROP_HWND: return ERR_NOSETPROP;
    case STDPROP_PARENT: return ERR_NOPROPERTY;
    case STDPROP_LEFT:
    case STDPROP_TOP:
    case STDPROP_WIDTH:
    case STDPROP_HEIGHT: {
        // Left and Top may be negative, Width and Height may not.
        bool isPosition = n == STDPROP_LEFT || n == STDPROP_TOP;
        int pixels = 0;
        if (ERR err = ToTwipsPixels(value, isPosition, &pixels))
            return err;
        int& field = n == STDPROP_LEFT    ? c.x
                     : n == STDPROP_TOP   ? c.y
                     : n == STDPROP_WIDTH ? c.width
                                          : c.height;
        // Stored in whole pixels, so reading the property back can give slightly different twips
        // from those set.
        field = pixels;
        MoveControlWindow(c);
        return 0;
    }
    case STDPROP_ENABLED:
    case STDPROP_VISIBLE:
    case STDPROP_TABSTOP:
    case STDPROP_DATACHANGED: {
        bool on = false;
        if (ERR err = ToBool(value, &on))
            return err;
        if (n == STDPROP_ENABLED) {
            // The field is set before the window call because EnableWindow sends WM_ENABLE at
            // once, and a handler should find the new state.
            c.enabled = on;
            if (c.hwnd)
                EnableWindow(c.hwnd, on ? TRUE : FALSE);
        } else if (n == STDPROP_VISIBLE) {
            c.visible = on;
            if (c.hwnd)
                ShowWindow(c.hwnd, on ? SW_SHOW : SW_HIDE);
        } else if (n == STDPROP_TABSTOP) {
            c.tabStop = on;
            SetStyleBit(c, WS_TABSTOP, on);
        } else {
            // Only the flag changes; the window is not told.
            c.flags = on ? c.flags | CTLFLG_DATACHANGED : c.flags & ~CTLFLG_DATACHANGED;
        }
        return 0;
    }
    case STDPROP_FONTBOLD:
    case STDPROP_FONTITALIC:
    case STDPROP_FONTSTRIKETHRU:
    case STDPROP_FONTUNDERLINE: {
        bool on = false;
        if (ERR err = ToBool(value, &on))
            return err;
        bool& field = n == STDPROP_FONTBOLD         ? c.fontBold
                      : n == STDPROP_FONTITALIC     ? c.fontItalic
                      : n == STDPROP_FONTSTRIKETHRU ? c.fontStrikethru
                                                    : c.fontUnderline;
        field = on;
        ApplyFont(c);
        return 0;
    }
    case STDPROP_FONTNAME: {
        std::string name = ToText(value);
        if (name.empty())
            return ERR_INVPROPVAL;
        c.fontName = name;
        ApplyFont(c);
        return 0;
    }
    case STDPROP_FONTSIZE: {
        float size = 0;
        if (ERR err = ToSingle(value, &size))
            return err;
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!(size > 0 && size <= kMaxFontSize))
            return ERR_INVPROPVAL;
        c.fontSize = size;
        ApplyFont(c);
        return 0;
    }
    case STDPROP_BACKCOLOR:
    case STDPROP_FORECOLOR: {
        int32_t color = 0;
        if (ERR err = ToInt32(value, &color))
            return err;
        if (!IsValidColor(color))
            return ERR_INVPROPVAL;
        if (n == STDPROP_BACKCOLOR) {
            c.backColor = color;
            // ControlBrush makes a new brush when it is next asked, and the repaint requested
            // below then uses the new colour.
            if (c.brush != 0) {
                DeleteObject(c.brush);
                c.brush = 0;
            }
        } else {
            c.foreColor = color;
        }
        if (c.hwnd)
            InvalidateRect(c.hwnd, nullptr, TRUE);
        return 0;
    }
    case STDPROP_MOUSEPOINTER: return SetRanged(value, 0, kMaxMousePointer, &c.mousePointer);
    case STDPROP_DRAGMODE: return SetRanged(value, 0, 1, &c.dragMode);
    case STDPROP_DRAGICON: return ERR_INVPROPVAL;
    case STDPROP_TABINDEX: {
        // A local takes the checked number, as there is no field for it; SetTabIndex turns it into
        // a place in the shared list.
        int16_t index = 0;
        if (ERR err = SetRanged(value, 0, INT16_MAX, &index))
            return err;
        SetTabIndex(c, index);
        return 0;
    }
    case STDPROP_BORDERSTYLE: {
        if (runMode)
            return ERR_NORUNTIMESET;
        int16_t style = c.borderStyle;
        if (ERR err = SetRanged(value, 0, 1, &style))
            return err;
        // Setting the same style again skips the restyling and the WM_SIZE that goes with it.
        if (style != c.borderStyle) {
            c.borderStyle = style;
            ApplyBorder(c);
        }
        return 0;
    }
    case STDPROP_HELPCONTEXTID: return ToInt32(value, &c.helpContextId);
    case STDPROP_TAG: c.tag = ToText(value); return 0;
    case STDPROP_DATASOURCE: c.dataSource = ToText(value); return 0;
    case STDPROP_DATAFIELD: c.dataField = ToText(value); return 0;
    default: return ERR_NOPROPERTY;
    }
}

ERR GetStandard(const Control& c, int n, Value* value) {
    // The reverse of ToTwipsPixels, exact for the whole pixels held in the fields.
    auto twips = [](int pixels) { return static_cast<float>(pixels * kTwipsPerPixel); };
    switch (n) {
    case STDPROP_NAME: *value = c.name; return 0;
    case STDPROP_INDEX: return ERR_NOTARRAY;
    case STDPROP_PARENT: return ERR_NOPROPERTY;
    // Only the low 16 bits are kept, with their sign: a handle of 0xFFF0 reads as -16.
    case STDPROP_HWND: *value = int32_t{static_cast<int16_t>(c.hwnd)}; return 0; // an Integer
    case STDPROP_LEFT: *value = twips(c.x); return 0;
    case STDPROP_TOP: *value = twips(c.y); return 0;
    case STDPROP_WIDTH: *value = twips(c.width); return 0;
    case STDPROP_HEIGHT: *value = twips(c.height); return 0;
    case STDPROP_ENABLED: *value = c.enabled; return 0;
    case STDPROP_VISIBLE: *value = c.visible; return 0;
    case STDPROP_TABSTOP: *value = c.tabStop; return 0;
    case STDPROP_DATACHANGED: *value = (c.flags & CTLFLG_DATACHANGED) != 0; return 0;
    case STDPROP_FONTBOLD: *value = c.fontBold; return 0;
    case STDPROP_FONTITALIC: *value = c.fontItalic; return 0;
    case STDPROP_FONTSTRIKETHRU: *value = c.fontStrikethru; return 0;
    case STDPROP_FONTUNDERLINE: *value = c.fontUnderline; return 0;
    case STDPROP_FONTNAME: *value = c.fontName; return 0;
    case STDPROP_FONTSIZE: *value = c.fontSize; return 0;
    case STDPROP_BACKCOLOR: *value = c.backColor; return 0;
    case STDPROP_FORECOLOR: *value = c.foreColor; return 0;
    case STDPROP_MOUSEPOINTER: *value = static_cast<int32_t>(c.mousePointer); return 0;
    case STDPROP_DRAGMODE: *value = static_cast<int32_t>(c.dragMode); return 0;
    case STDPROP_DRAGICON: *value = int32_t{0}; return 0;
    case STDPROP_TABINDEX: *value = static_cast<int32_t>(TabIndexOf(c)); return 0;
    case STDPROP_BORDERSTYLE: *value = static_cast<int32_t>(c.borderStyle); return 0;
    case STDPROP_HELPCONTEXTID: *value = c.helpContextId; return 0;
    case STDPROP_TAG: *value = c.tag; return 0;
    case STDPROP_DATASOURCE: *value = c.dataSource; return 0;
    case STDPROP_DATAFIELD: *value = c.dataField; return 0;
    default: return ERR_NOPROPERTY;
    }
}

} // namespace vb::detail
