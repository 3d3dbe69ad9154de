// designer.cpp - the design environment's windows: a toolbox whose buttons arm the drawing of
// a new control on the form (the host's Label, TextBox and CommandButton, and DateEdit), the
// selection of a control with a frame of black handles (dragged to move or size it on the
// grid; Delete removes it) or of the form itself, and the property window that lists, edits
// and explains the selected object's properties, with drop-down lists of values.
#include "designer.h"

#include "environment.h"
#include "scriptwords.h"

#include "winhost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern const MODULERESOURCES ToolboxResources; // the pictures of the host's own classes

namespace veskot {
namespace {

constexpr char kToolboxClass[] = "VeskotToolbox";
constexpr char kPropertiesClass[] = "VeskotProperties";
constexpr char kMarkClass[] = "VeskotMark";
constexpr char kListClass[] = "VeskotPropertyList";
// The toolbox's client area follows from these: two columns of 28 pixels between margins of 4 give
// a width of 2 * 28 + 2 * 4 = 64.
constexpr int kToolSize = 28, kToolMargin = 4, kToolColumns = 2;
constexpr int kGap = 8;                                 // between the windows on the screen
constexpr int kDefaultWidth = 160, kDefaultHeight = 24; // a control made by a plain click
constexpr int kMinDrag = 4;                             // a smaller drag counts as a plain click
// Names take the left 100 of the 230 pixels; values, and the drop-down list under them, take the
// other 130. Rows start below the settings box, so row 3 begins at 20 + 3 * 14 = 62. Painting and
// hit testing both compute from these numbers and must stay in step.
constexpr int kPropWidth = 230, kNameWidth = 100, kRowHeight = 14, kEditHeight = 20;
constexpr int kDotsWidth = 16;
constexpr int kSwatch = 14; // a colour of the palette

// A button of the toolbox: the class it draws and its pictures, up and pressed.
struct Tool {
    std::string className;
    HINSTANCE instance;
    // Resource numbers; MakeTools takes the pressed picture to be the one numbered right after the
    // bitmap.
    UINT bitmap, pressed;
};

// An entry of the drop-down list: a text, or a colour (shown as a swatch, with its name for
// a system colour).
struct ListItem {
    // Left empty for a standard colour: ItemRect tells the swatch grid from the named rows by
    // that.
    std::string text;
    vb::Value value;
    bool swatch = false;
    // With the top bit set, the low byte is a system colour's number; otherwise it is the colour
    // itself.
    int32_t color = 0;
};

// Draw, Move and Size show a band and take effect on release. Frame sizes the form while the mouse
// moves, so TakeMouse handles it on its own path.
enum class Drag { None, Draw, Move, Size, Frame };

// The state shared by the window procedures, the message filter and the public functions.
// CloseDesigner puts back a fresh one, so the initial values here are also the values after
// closing.
struct DesignerState {
    HWND toolbox = 0;
    HWND properties = 0;
    HWND list = 0;
    std::vector<Tool> tools;
    // An index into tools, or -1 when no button is down.
    int armed = -1; // the toolbox button that is down: the next press on the form draws
    Drag drag = Drag::None;
    // From 0 to 7 for a handle, as HandleRect numbers them; -1 while drawing or moving.
    int handle = -1; // the handle being dragged, or the frame's side (HTRIGHT ...)
    // For a drag of the form's frame this holds the form's client rectangle instead.
    RECT start{};    // the selected control's rectangle when the drag began
    // Where the button went down and where the mouse is now, both in the form's client area.
    POINT anchor{}, corner{};
    HCTL selected = 0;         // 0: the form
    std::vector<HWND> handles; // the selection frame
    std::vector<HWND> band;    // the outline of the control being drawn, moved or sized
    // In the order of PropertyWindowOrder. SelectControl replaces the whole list, so an index into
    // it holds only until the selection changes.
    std::vector<vb::PropertyDesc> rows;
    // -1 when no row is selected, which the code tests before it indexes rows.
    int row = -1;         // the selected row
    std::string rowName;  // kept when another control is selected
    bool editing = false; // the value text has been typed over
    // The text shown for the selected row, typed or not; SelectRow fills it from the property's
    // value.
    std::string editText;
    std::vector<ListItem> items; // of the open list
    // Must stay below items.size(): Enter in the list reads items[pick] without a test.
    size_t pick = 0;             // its highlighted item
};

DesignerState& D() {
    static DesignerState state;
    return state;
}

// The negative height asks for characters 11 pixels high rather than a cell of that height. The
// caller owns the font and must delete it.
HFONT SmallFont() {
    return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

RECT MakeRect(int left, int top, int right, int bottom) {
    RECT rc;
    SetRect(&rc, left, top, right, bottom);
    return rc;
}

// Coordinates are signed: with the mouse captured, a point left of the window arrives as, say,
// 0xFFFB, which has to become -5 and not 65531.
int16_t LoX(LPARAM lp) {
    return static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lp)));
}
int16_t HiY(LPARAM lp) {
    return static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lp)));
}

// Matches a control's own window only; 0 means that the window belongs to no control or is itself
// 0.
HCTL ControlOfWindow(HWND hwnd) {
    for (HCTL hctl : vb::Controls()) {
        if (hwnd != 0 && vb::ControlWindow(hctl) == hwnd)
            return hctl;
    }
    return 0;
}

bool IsMark(HWND hwnd) {
    const auto& d = D();
    return std::find(d.handles.begin(), d.handles.end(), hwnd) != d.handles.end() ||
           std::find(d.band.begin(), d.band.end(), hwnd) != d.band.end();
}

// A control's rectangle in the form's client area.
RECT ControlRect(HCTL hctl) {
    RECT rc{};
    HWND hwnd = vb::ControlWindow(hctl);
    GetWindowRect(hwnd, &rc);
    POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
    ScreenToClient(vb::FormWindow(), &tl);
    ScreenToClient(vb::FormWindow(), &br);
    return MakeRect(tl.x, tl.y, br.x, br.y);
}

// Gives a top-level window a client area of width x height.
void SetClientSize(HWND hwnd, int x, int y, int width, int height) {
    RECT outer, client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    MoveWindow(hwnd, x, y, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, TRUE);
}

// The marks are children of the form and go with it when it is destroyed, so a handle kept here
// may be dead and is tested first. The list is empty afterwards.
void DestroyAll(std::vector<HWND>* windows) {
    for (HWND hwnd : *windows) {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    windows->clear();
}

// A side of zero would leave nothing to see, so a mark is at least one pixel each way. A band has
// no width or height at the start of a drawing or along a straight drag.
HWND NewMark(int x, int y, int width, int height) {
    return CreateWindow(kMarkClass, "", WS_CHILD | WS_VISIBLE, x, y, std::max(width, 1),
                        std::max(height, 1), vb::FormWindow(), 0, 0, nullptr);
}

// Builds the frame anew from where the control is now, so it is called again after a change of
// position or size. With the form selected there are no handles.
void ShowHandles() {
    auto& d = D();
    DestroyAll(&d.handles);
    if (d.selected == 0)
        return;
    RECT r = ControlRect(d.selected);
    // The order of creation matters: TakeMouse uses a handle's place in this list as the number it
    // gives to DraggedRect.
    for (int h = 0; h < 8; ++h) {
        RECT mark = HandleRect(r, h);
        d.handles.push_back(NewMark(mark.left, mark.top, kHandleSize, kHandleSize));
    }
}

// The mouse may go up or left of where it was pressed; taking the smaller and larger coordinates
// keeps left <= right and top <= bottom.
RECT DragRect() {
    const auto& d = D();
    return MakeRect(std::min(d.anchor.x, d.corner.x), std::min(d.anchor.y, d.corner.y),
                    std::max(d.anchor.x, d.corner.x), std::max(d.anchor.y, d.corner.y));
}

// The rectangle a drag would give now: the drawn one, or the selected control moved or sized.
RECT BandRect() {
    const auto& d = D();
    if (d.drag == Drag::Draw)
        return DragRect();
    return DraggedRect(d.start, d.drag == Drag::Size ? d.handle : -1, d.corner.x - d.anchor.x,
                       d.corner.y - d.anchor.y);
}

void ShowBand() {
    auto& d = D();
    DestroyAll(&d.band);
    RECT r = BandRect();
    int w = r.right - r.left, h = r.bottom - r.top;
    d.band.push_back(NewMark(r.left, r.top, w, 1));
    // One pixel longer than the top line, to fill the corner where the bottom and the right line
    // meet: the right line stops just above it.
    d.band.push_back(NewMark(r.left, r.bottom, w + 1, 1));
    d.band.push_back(NewMark(r.left, r.top, 1, h));
    d.band.push_back(NewMark(r.right, r.top, 1, h));
}

// ---- Property values as the property window shows and takes them -----------------------

bool IsColor(const vb::PropertyDesc& p) {
    return p.standard && (p.name == "BackColor" || p.name == "ForeColor");
}

bool IsFontName(const vb::PropertyDesc& p) {
    return p.standard && p.name == "FontName";
}

// Control 0 is the form.
ERR GetValue(HCTL hctl, const std::string& name, vb::Value* value) {
    return hctl == 0 ? vb::GetFormProperty(name, value) : vb::GetProperty(hctl, name, value);
}

ERR SetValue(HCTL hctl, const std::string& name, const vb::Value& value) {
    return hctl == 0 ? vb::SetFormProperty(name, value) : vb::SetProperty(hctl, name, value);
}

// Takes the first form that fits: a string as it is, a number as the value text it indexes, a
// colour in Basic's hexadecimal, and the rest through FormatValue. A property that cannot be read
// shows as empty.
std::string ValueText(HCTL hctl, const vb::PropertyDesc& p) {
    vb::Value value;
    if (GetValue(hctl, p.name, &value) != 0)
        return "";
    if (const auto* text = std::get_if<std::string>(&value))
        return *text; // shown as it stands, in code page 1252
    if (const auto* n = std::get_if<int32_t>(&value)) {
        // Numbers outside the list of texts, negative ones included, fall through to the other
        // forms.
        if (*n >= 0 && static_cast<size_t>(*n) < p.valueTexts.size())
            return p.valueTexts[static_cast<size_t>(*n)];
        if (IsColor(p)) {
            char buffer[16];
            // The unsigned cast keeps the bits of a system colour, which is negative as a signed
            // number: -2147483643 is written &H80000005&. The longest result takes 12 bytes with
            // its end, so 16 are enough.
            std::snprintf(buffer, sizeof buffer, "&H%08X&", static_cast<uint32_t>(*n));
            return buffer;
        }
    }
    return FormatValue(value);
}

// The value a typed text stands for: one of the row's value texts by its number (or the
// Boolean), else the text itself, which the host converts with Basic's rules.
vb::Value TypedValue(const vb::PropertyDesc& p, const std::string& text) {
    for (size_t i = 0; i < p.valueTexts.size(); ++i) {
        // The comparison ignores case, so typing "true" finds the text "True".
        if (lstrcmpi(text.c_str(), p.valueTexts[i].c_str()) == 0) {
            // A Boolean's texts stand in the order false, true: index 0 gives false and index 1
            // gives true.
            if ((p.flags & PTYPE_MASK) == PTYPE_BOOL)
                return i != 0;
            return static_cast<int32_t>(i);
        }
    }
    return text;
}

// Such a row gets a "..." button and takes no typing; its value comes from the popup the control
// itself offers.
bool HasPopup(const vb::PropertyDesc& p) {
    return !p.standard && (p.flags & PTYPE_MASK) == PTYPE_HSZ;
}

// A row that opens a drop-down list: an enumeration, a Boolean, a colour, the font's face.
bool HasList(const vb::PropertyDesc& p) {
    return !p.valueTexts.empty() || IsColor(p) || IsFontName(p);
}

void UpdateCaption() {
    const auto& d = D();
    std::string caption = "Properties - ";
    caption += d.selected != 0 ? vb::ControlName(d.selected) : vb::FormName();
    SetWindowText(d.properties, caption.c_str());
    InvalidateRect(d.properties, nullptr, TRUE);
}

// Declared early because the three functions call each other: CommitTyped sets a value through
// SetRowValue, which reselects the row with SelectRow, which commits first. It ends because
// SetRowValue clears editing before it calls SelectRow, so the inner CommitTyped finds nothing to
// set.
void CommitTyped();

// Selecting another row sets what was typed into the row left.
void SelectRow(int row) {
    auto& d = D();
    // Must come before d.row changes, or the typed text would go into the row being entered.
    CommitTyped();
    // A row out of range, also one asked for while there are no rows, becomes -1, no row.
    d.row = row >= 0 && row < static_cast<int>(d.rows.size()) ? row : -1;
    // Without a row the last name is kept, so the next object that has this property gets its row
    // selected again.
    d.rowName = d.row >= 0 ? d.rows[static_cast<size_t>(d.row)].name : d.rowName;
    d.editing = false;
    // Read back from the object, so the row shows the value as the host took it, not as it was
    // typed.
    d.editText = d.row >= 0 ? ValueText(d.selected, d.rows[static_cast<size_t>(d.row)]) : "";
    InvalidateRect(d.properties, nullptr, TRUE);
}

// Sets the selected row's property; an error shows Basic's message and leaves the value.
void SetRowValue(const vb::Value& value) {
    auto& d = D();
    if (d.row < 0)
        return;
    // A copy, so that p does not depend on d.rows staying unchanged while the property is set.
    const vb::PropertyDesc p = d.rows[static_cast<size_t>(d.row)];
    // Cleared before the message box can open: the box takes the focus, and the property window's
    // WM_KILLFOCUS would otherwise commit the same bad text again.
    d.editing = false;
    if (ERR err = SetValue(d.selected, p.name, value)) {
        MessageBox(d.properties, vb::ErrorMessage(err).c_str(), "Visual Basic",
                   MB_OK | MB_ICONEXCLAMATION);
    } else {
        MarkDesignChanged();
    }
    // Setting a property or showing the message box can let other messages run, so the window is
    // tested again before it is used.
    if (IsWindow(d.properties)) {
        SelectRow(d.row);
        UpdateCaption(); // a new Name
        ShowHandles();   // a new position or size
    }
}

// What was typed into the row is set (Enter, Tab, leaving the row or the window).
void CommitTyped() {
    auto& d = D();
    if (d.editing && d.row >= 0)
        SetRowValue(TypedValue(d.rows[static_cast<size_t>(d.row)], d.editText));
    d.editing = false;
}

// Enter: a typed text is set; without one, an enumeration steps to its next value.
void CommitRow() {
    auto& d = D();
    if (d.row < 0)
        return;
    const vb::PropertyDesc& p = d.rows[static_cast<size_t>(d.row)];
    if (d.editing) {
        CommitTyped();
        return;
    }
    if (p.valueTexts.empty())
        return;
    // The current value is looked up by its text and the index after it is taken, wrapping at the
    // end: with three texts and the last one current, (2 + 1) % 3 = 0 leads back to the first.
    std::string current = ValueText(d.selected, p);
    size_t i = 0;
    while (i < p.valueTexts.size() && p.valueTexts[i] != current)
        ++i;
    SetRowValue(TypedValue(p, p.valueTexts[(i + 1) % p.valueTexts.size()]));
}

// Asks the selected control for its popup window by the property's index. The form has none, so
// nothing happens while it is selected.
void OpenPopup() {
    const auto& d = D();
    if (d.selected == 0 || d.row < 0)
        return;
    HCTL hctl = d.selected;
    LRESULT r =
        vb::SendControlMessage(hctl, HM_INITPROPPOPUP, d.rows[static_cast<size_t>(d.row)].index, 0);
    // The window's handle is the low word of the answer; an answer that is not a window opens
    // nothing.
    auto popup = static_cast<HWND>(LOWORD(static_cast<uint32_t>(r)));
    if (popup != 0 && IsWindow(popup))
        ShowWindow(popup, SW_SHOW); // the control's popup opens its dialog from there
}

// F1: help on the selected row's property, or on the control as a whole.
void AskHelp(bool onRow) {
    const auto& d = D();
    if (d.selected == 0)
        return;
    WPARAM kind = 0;
    // The low byte 1 says that a property is meant and the next byte holds its index: property 3
    // gives 1 | 3 << 8 = 0x301. Plain 0 asks about the control as a whole.
    if (onRow && d.row >= 0)
        kind = static_cast<WPARAM>(1 | d.rows[static_cast<size_t>(d.row)].index << 8);
    vb::SendControlMessage(d.selected, HM_HELP, kind, 0);
}

// The right end of a row's value: for row 2, from x = 214 to 230 and from y = 48 to 62. Painting
// and the mouse both use it, so the button is where it looks to be.
RECT DotsRect(int row) {
    int top = kEditHeight + row * kRowHeight;
    return MakeRect(kPropWidth - kDotsWidth, top, kPropWidth, top + kRowHeight);
}

// ---- The drop-down list -----------------------------------------------------------------

// The names of the system colours, by number.
constexpr const char* kSystemColors[] = {"Scroll Bars",
                                         "Desktop",
                                         "Active Title Bar",
                                         "Inactive Title Bar",
                                         "Menu Bar",
                                         "Window Background",
                                         "Window Frame",
                                         "Menu Text",
                                         "Window Text",
                                         "Title Bar Text",
                                         "Active Border",
                                         "Inactive Border",
                                         "Application Workspace",
                                         "Highlight",
                                         "Highlight Text",
                                         "Button Face",
                                         "Button Shadow",
                                         "Disabled Text",
                                         "Button Text",
                                         "Inactive Title Bar Text",
                                         "Button Highlight"};
// A name is found by the colour's number, so the table has to run without gaps from 0 to
// COLOR_BTNHIGHLIGHT; a missing or extra name stops the build here.
static_assert(std::size(kSystemColors) == COLOR_BTNHIGHLIGHT + 1);

// The 16 standard colours as Basic writes them (&H00BBGGRR&), in QBColor's order.
constexpr int32_t kStandardColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                         0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                         0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The standard colours must come first and together, since ItemRect counts them from the front of
// the list.
std::vector<ListItem> ListItems(const vb::PropertyDesc& p) {
    std::vector<ListItem> items;
    if (IsColor(p)) {
        for (int32_t color : kStandardColors)
            items.push_back({"", color, true, color});
        for (int n = 0; n <= COLOR_BTNHIGHLIGHT; ++n) {
            // Basic marks a system colour with the top bit and puts its number below: Button Face,
            // number 15, is &H8000000F&.
            int32_t color = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(n));
            items.push_back({kSystemColors[n], color, true, color});
        }
    } else if (IsFontName(p)) {
        for (const std::string& face : win::FontFaces())
            items.push_back({face, face});
    } else {
        for (const std::string& text : p.valueTexts)
            items.push_back({text, TypedValue(p, text)});
    }
    return items;
}

// The palette's standard colours fill rows of eight swatches; every other item has a row.
RECT ItemRect(size_t i) {
    const auto& items = D().items;
    size_t swatches = 0;
    while (swatches < items.size() && items[swatches].swatch && items[swatches].text.empty())
        ++swatches;
    if (i < swatches) {
        int x = static_cast<int>(i % 8) * kSwatch, y = static_cast<int>(i / 8) * kSwatch;
        return MakeRect(x, y, x + kSwatch, y + kSwatch);
    }
    // The swatch rows are rounded up, so a last row that is not full still gets its whole height.
    int top = static_cast<int>((swatches + 7) / 8) * kSwatch +
              static_cast<int>(i - swatches) * kRowHeight;
    return MakeRect(0, top, kPropWidth - kNameWidth, top + kRowHeight);
}

// Testing for visibility makes a second call do nothing, such as the one from WM_KILLFOCUS when
// the list loses the focus by being closed.
void CloseList() {
    auto& d = D();
    if (IsWindow(d.list) && IsWindowVisible(d.list))
        ShowWindow(d.list, SW_HIDE);
}

// Opens the selected row's list under its value.
void OpenList() {
    auto& d = D();
    if (d.row < 0 || !HasList(d.rows[static_cast<size_t>(d.row)]))
        return;
    // Typed text is given up before the focus moves to the list; the property window's
    // WM_KILLFOCUS would otherwise commit it.
    d.editing = false;
    d.items = ListItems(d.rows[static_cast<size_t>(d.row)]);
    // An empty list is never shown. The code below and the list's keys count on at least one item
    // when they use size() - 1.
    if (d.items.empty())
        return;
    vb::Value current;
    GetValue(d.selected, d.rows[static_cast<size_t>(d.row)].name, &current);
    // The first item stays highlighted when none equals the current value.
    d.pick = 0;
    for (size_t i = 0; i < d.items.size(); ++i) {
        if (d.items[i].value == current)
            d.pick = i;
    }
    // The last item is also the lowest, so its bottom is the height needed: the palette's 16
    // swatches and 21 names take 28 + 21 * 14 = 322 pixels.
    RECT last = ItemRect(d.items.size() - 1);
    POINT at{kNameWidth, static_cast<int16_t>(kEditHeight + (d.row + 1) * kRowHeight)};
    ClientToScreen(d.properties, &at);
    SetClientSize(d.list, at.x, at.y, kPropWidth - kNameWidth, last.bottom);
    ShowWindow(d.list, SW_SHOW);
    // The list needs the focus for its keys, and losing it again is what closes the list when the
    // user clicks elsewhere.
    SetFocus(d.list);
    InvalidateRect(d.list, nullptr, TRUE);
}

// A paint of the property window or its list: the window's colour under the small font, text
// drawn transparent.
struct WindowPaint {
    HWND hwnd;
    // Must stay declared before hdc: members are initialised in this order, and clearing ps after
    // BeginPaint had filled it would lose what EndPaint needs.
    PAINTSTRUCT ps{};
    HDC hdc;
    RECT client{};
    HFONT font = SmallFont();
    HGDIOBJ oldFont;

    explicit WindowPaint(HWND window) : hwnd(window), hdc(BeginPaint(window, &ps)) {
        GetClientRect(hwnd, &client);
        // A system colour's number plus one stands for its brush, which is not owned here and is
        // not deleted.
        FillRect(hdc, &client, static_cast<HBRUSH>(COLOR_WINDOW + 1));
        oldFont = SelectObject(hdc, font);
        SetBkMode(hdc, TRANSPARENT);
    }
    ~WindowPaint() {
        // The order matters: the font has to be out of the device context before it is deleted,
        // and the context is given back last.
        SelectObject(hdc, oldFont);
        DeleteObject(font);
        EndPaint(hwnd, &ps);
    }
    // A copy would delete the font and end the paint a second time.
    WindowPaint(const WindowPaint&) = delete;
    WindowPaint& operator=(const WindowPaint&) = delete;
};

void PaintList(HWND hwnd) {
    const auto& d = D();
    WindowPaint paint(hwnd);
    HDC hdc = paint.hdc;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const ListItem& item = d.items[i];
        RECT r = ItemRect(i);
        RECT text = r;
        text.left += 3;
        bool picked = i == d.pick;
        if (picked)
            FillRect(hdc, &r, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        SetTextColor(hdc, GetSysColor(picked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        if (item.swatch) {
            // The rows of named colours are as high as a swatch, so the box is a square in both
            // parts of the palette.
            RECT box = MakeRect(r.left + 2, r.top + 2, r.left + kSwatch - 2, r.bottom - 2);
            uint32_t bits = static_cast<uint32_t>(item.color);
            // The top bit chooses between a system colour, looked up by its low byte, and a plain
            // one. Basic's &H00BBGGRR& has the byte order of a COLORREF, so 0x0000FF is red
            // without any conversion.
            COLORREF rgb = (bits & 0x80000000u) ? GetSysColor(static_cast<int>(bits & 0xFF))
                                                : bits & 0x00FFFFFF;
            HBRUSH brush = CreateSolidBrush(rgb);
            // A black square with the colour filled in one pixel smaller gives the swatch its
            // border.
            FillRect(hdc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&box, -1, -1);
            FillRect(hdc, &box, brush);
            DeleteObject(brush);
            text.left = r.left + kSwatch + 2;
        }
        DrawText(hdc, item.text.c_str(), -1, &text,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto& d = D();
    switch (msg) {
    case WM_PAINT: PaintList(hwnd); return 0;
    case WM_LBUTTONDOWN: {
        POINT pt{LoX(lp), HiY(lp)};
        for (size_t i = 0; i < d.items.size(); ++i) {
            RECT r = ItemRect(i);
            if (PtInRect(&r, pt)) {
                // The value is copied while the item is sure to be there. The list is closed and
                // the focus given back before the value is set, since setting it can open a
                // message box.
                vb::Value value = d.items[i].value;
                CloseList();
                SetFocus(d.properties);
                SetRowValue(value);
                return 0;
            }
        }
        return 0;
    }
    case WM_KEYDOWN: // Up and Down pick, Enter sets the value picked, Escape closes
        if (wp == VK_UP || wp == VK_LEFT || wp == VK_DOWN || wp == VK_RIGHT) {
            bool back = wp == VK_UP || wp == VK_LEFT;
            // Moves one item at a time and stops at both ends. In the palette, too, Up and Down go
            // to the neighbouring swatch, not to the row of eight above or below.
            d.pick =
                back ? (d.pick == 0 ? 0 : d.pick - 1) : std::min(d.pick + 1, d.items.size() - 1);
            InvalidateRect(hwnd, nullptr, TRUE);
        } else if (wp == VK_RETURN || wp == VK_ESCAPE) {
            vb::Value value = d.items[d.pick].value;
            CloseList();
            SetFocus(d.properties);
            if (wp == VK_RETURN)
                SetRowValue(value);
        }
        return 0;
    // A click in another window closes the list and sets nothing.
    case WM_KILLFOCUS: CloseList(); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

// ---- Window procedures ------------------------------------------------------------------

void PaintProperties(HWND hwnd) {
    const auto& d = D();
    WindowPaint paint(hwnd);
    HDC hdc = paint.hdc;
    const RECT& client = paint.client;
    HPEN grey = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(hdc, grey);

    // The settings box: the selected row's value, as typed
    RECT box = MakeRect(0, 0, client.right, kEditHeight - 2);
    FillRect(hdc, &box, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    RECT text = MakeRect(4, 2, client.right - 4, kEditHeight - 4);
    FillRect(hdc, &text, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    RECT inner = text;
    InflateRect(&inner, -2, 0);
    // The bar after the text stands for the caret, since the box is painted by hand and is no edit
    // control.
    std::string shown = d.editText + (d.editing ? "|" : "");
    DrawText(hdc, shown.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    for (size_t i = 0; i < d.rows.size(); ++i) {
        int top = kEditHeight + static_cast<int>(i) * kRowHeight;
        RECT name = MakeRect(0, top, kNameWidth, top + kRowHeight);
        bool current = static_cast<int>(i) == d.row;
        if (current) {
            FillRect(hdc, &name, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        }
        RECT label = name;
        label.left += 3;
        DrawText(hdc, d.rows[i].name.c_str(), -1, &label,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        RECT value = MakeRect(kNameWidth + 3, top, client.right, top + kRowHeight);
        // The selected row repeats the settings box, so typed text appears in both places; the
        // other rows are read from the object at each paint.
        std::string valueText = current ? d.editText : ValueText(d.selected, d.rows[i]);
        DrawText(hdc, valueText.c_str(), -1, &value,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // "..." opens the control's dialog; on the selected row, an arrow opens the list
        const char* button = HasPopup(d.rows[i])             ? "..."
                             : current && HasList(d.rows[i]) ? "v"
                                                             : nullptr;
        if (button != nullptr) {
            // Painted after the value, so the button covers the end of a long text.
            RECT dots = DotsRect(static_cast<int>(i));
            FillRect(hdc, &dots, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
            DrawText(hdc, button, -1, &dots, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        MoveTo(hdc, 0, top + kRowHeight - 1);
        LineTo(hdc, client.right, top + kRowHeight - 1);
        MoveTo(hdc, kNameWidth, top);
        LineTo(hdc, kNameWidth, top + kRowHeight);
    }
    // The pen has to be out of the device context before it is deleted.
    SelectObject(hdc, oldPen);
    DeleteObject(grey);
}

void PropertiesKey(int vk) {
    auto& d = D();
    switch (vk) {
    case VK_RETURN: CommitRow(); break;
    // Sets what was typed but stays on the same row.
    case VK_TAB: CommitTyped(); break;
    case VK_ESCAPE: // what was typed goes: the row shows its value again
        // Cleared first, because SelectRow commits typed text and would set what Escape is meant
        // to drop.
        d.editing = false;
        SelectRow(d.row);
        break;
    // With no row selected, both Up and Down lead to the first one; at the ends they stay where
    // they are.
    case VK_UP: SelectRow(d.row <= 0 ? 0 : d.row - 1); break;
    case VK_DOWN: SelectRow(std::min(d.row + 1, static_cast<int>(d.rows.size()) - 1)); break;
    case VK_F1: AskHelp(true); break;
    case VK_F4: OpenList(); break;
    case VK_BACK:
        // Shortens typed text only; a value not yet typed over is left as it is.
        if (d.editing && !d.editText.empty()) {
            d.editText.pop_back();
            InvalidateRect(d.properties, nullptr, TRUE);
        }
        break;
    default: break;
    }
}

void PropertiesChar(char ch) {
    auto& d = D();
    // Characters below 0x20 are those of Enter, Tab, Escape and Backspace, which PropertiesKey
    // handles as keys. The unsigned cast keeps accented letters, negative as signed characters,
    // from being taken for them.
    if (static_cast<uint8_t>(ch) < 0x20 || d.row < 0 ||
        HasPopup(d.rows[static_cast<size_t>(d.row)]))
        return;
    // The first character replaces the shown value; the following ones are added to it.
    if (!d.editing)
        d.editText.clear();
    d.editing = true;
    d.editText += ch;
    InvalidateRect(d.properties, nullptr, TRUE);
}

LRESULT PropertiesProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto& d = D();
    switch (msg) {
    case WM_PAINT: PaintProperties(hwnd); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd);
        int x = LoX(lp), y = HiY(lp);
        // A click in the settings box only gives the window the focus.
        if (y < kEditHeight)
            return 0;
        // The row under the mouse: y = 50 gives (50 - 20) / 14 = 2.
        int row = (y - kEditHeight) / kRowHeight;
        if (row >= static_cast<int>(d.rows.size()))
            return 0;
        // Noted before SelectRow changes it. The list's arrow is painted on the selected row only,
        // so a press there on another row selects that row and opens nothing.
        bool wasSelected = row == d.row;
        if (!wasSelected)
            SelectRow(row);
        const vb::PropertyDesc& p = d.rows[static_cast<size_t>(row)];
        POINT pt{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        RECT dots = DotsRect(row);
        if (HasPopup(p) && PtInRect(&dots, pt))
            OpenPopup();
        else if (wasSelected && HasList(p) && PtInRect(&dots, pt))
            OpenList();
        else if (msg == WM_LBUTTONDBLCLK && x >= kNameWidth && !d.editing)
            CommitRow(); // a double click steps an enumeration
        return 0;
    }
    // Leaving the window counts as leaving the row, so typed text is set.
    case WM_KILLFOCUS: CommitTyped(); return 0;
    case WM_KEYDOWN: PropertiesKey(wp); return 0;
    case WM_CHAR: PropertiesChar(static_cast<char>(wp)); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

// Fills the columns from left to right, then down: button 3 is at x = 32, y = 32.
RECT ToolRect(size_t i) {
    int x = kToolMargin + static_cast<int>(i % kToolColumns) * kToolSize;
    int y = kToolMargin + static_cast<int>(i / kToolColumns) * kToolSize;
    return MakeRect(x, y, x + kToolSize, y + kToolSize);
}

LRESULT ToolboxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto& d = D();
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(hdc, &rc, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
        for (size_t i = 0; i < d.tools.size(); ++i) {
            const Tool& tool = d.tools[i];
            RECT r = ToolRect(i);
            // The armed button shows its pressed picture, so a change of armed needs a repaint of
            // the toolbox.
            win::DrawResourceBitmap(hdc, r.left, r.top, tool.instance,
                                    d.armed == static_cast<int>(i) ? tool.pressed : tool.bitmap);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        POINT pt{LoX(lp), HiY(lp)};
        for (size_t i = 0; i < d.tools.size(); ++i) {
            RECT r = ToolRect(i);
            if (PtInRect(&r, pt)) {
                // A press on the button that is down releases it; a press on another moves the
                // arming there, so one button at most is down.
                d.armed = d.armed == static_cast<int>(i) ? -1 : static_cast<int>(i);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

// A mark is a black rectangle, which serves for the handles and for the lines of the band alike.
LRESULT MarkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
    return 0;
}

// Leaves out hidden properties by the same test as SelectControl, so the count equals the rows
// that a control of this class will have.
size_t ShownRows(const MODEL* model) {
    auto list = vb::ModelProperties(model);
    return static_cast<size_t>(std::count_if(
        list.begin(), list.end(), [](const auto& p) { return (p.flags & PF_NOSHOW) == 0; }));
}

// The toolbox's buttons: the host's own classes, then the library's.
std::vector<Tool> MakeTools() {
    HINSTANCE own = win::LoadModule(&ToolboxResources);
    std::vector<Tool> tools;
    // The same number names the class's string and its picture: 100 is the text "Label" is read
    // from, the bitmap, and 101 its pressed form.
    for (UINT id : {100, 104, 102}) { // Label, TextBox, CommandButton
        char name[32] = "";
        LoadString(own, id, name, sizeof name);
        tools.push_back({name, own, id, static_cast<UINT>(id + 1)});
    }
    // The button appears only when the class is registered, so the toolbox has three or four.
    if (const MODEL* model = vb::RegisteredModel("DateEdit"))
        tools.push_back({model->pszClassName, vb::ModelInstance(model), model->idBmpToolbox,
                         static_cast<UINT>(model->idBmpToolbox + 1)});
    return tools;
}

// ---- The form in design mode ------------------------------------------------------------

// The first free name of the class's default name and a number: Date1, Date2 ...
std::string FreeName(const MODEL& model) {
    // Numbers are tried from 1 upwards, so the name of a deleted control is used again: with Date1
    // and Date3 on the form, the next is Date2.
    for (int n = 1;; ++n) {
        std::string name = std::string(model.pszDefName) + std::to_string(n);
        if (vb::FindControl(name) == 0)
            return name;
    }
}

// Whether the mouse went far enough from where it was pressed to move or size a control.
bool Moved() {
    const auto& d = D();
    // The two distances are added: 2 across and 2 down is a drag, 3 across alone still a click.
    return std::abs(d.corner.x - d.anchor.x) + std::abs(d.corner.y - d.anchor.y) >= kMinDrag;
}

// Rectangles that depend on the drag must be taken before this call, as both its callers do.
void EndDrag() {
    auto& d = D();
    DestroyAll(&d.band);
    d.drag = Drag::None;
    ReleaseCapture();
}

void DrawNewControl() {
    auto& d = D();
    // Copied while armed still points at the button; it is reset a few lines further on.
    const std::string className = d.tools[static_cast<size_t>(d.armed)].className;
    RECT r = DragRect();
    EndDrag();
    d.armed = -1;
    InvalidateRect(d.toolbox, nullptr, FALSE);
    const MODEL* model = vb::RegisteredModel(className);
    if (model == nullptr)
        return;
    // Both sides have to be short for a plain click. A long but flat drag keeps its length and
    // gets its height from the grid step below.
    if (r.right - r.left < kMinDrag && r.bottom - r.top < kMinDrag)
        r = MakeRect(r.left, r.top, r.left + kDefaultWidth, r.top + kDefaultHeight);
    // On the grid, at least a step each way
    r = MakeRect(SnapToGrid(r.left), SnapToGrid(r.top), SnapToGrid(r.right), SnapToGrid(r.bottom));
    r.right = std::max<int>(r.right, r.left + kGridPixels);
    r.bottom = std::max<int>(r.bottom, r.top + kGridPixels);
    std::string error;
    HCTL hctl = vb::CreateControl(className, FreeName(*model), r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, &error);
    if (hctl == 0) {
        MessageBox(vb::FormWindow(), error.c_str(), "Visual Basic", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    MarkDesignChanged();
    // Selecting the new control also gives it its handles and fills the property window.
    SelectControl(hctl);
}

// The end of a move or a size: the control takes the rectangle, in twips.
void PlaceSelected() {
    auto& d = D();
    // The rectangle and the distance are taken before EndDrag resets the drag they are computed
    // from.
    RECT r = BandRect();
    bool moved = Moved();
    EndDrag();
    if (d.selected == 0 || !moved || EqualRect(&r, &d.start))
        return; // a click selects and leaves the control where it is
    // A pixel is 15 twips, at 1440 twips and 96 pixels to the inch: a left edge at 16 becomes 240.
    const std::pair<const char*, int> values[] = {{"Left", r.left * 15},
                                                  {"Top", r.top * 15},
                                                  {"Width", (r.right - r.left) * 15},
                                                  {"Height", (r.bottom - r.top) * 15}};
    for (const auto& [name, twips] : values) {
        if (ERR err = vb::SetProperty(d.selected, name, twips)) {
            MessageBox(vb::FormWindow(), vb::ErrorMessage(err).c_str(), "Visual Basic",
                       MB_OK | MB_ICONEXCLAMATION);
            // The first property refused ends the placing, but those set before it stay set. The
            // design is therefore marked as changed and the handles are placed anew in either
            // case.
            break;
        }
    }
    MarkDesignChanged();
    ShowHandles();
    SelectRow(d.row); // the row shows the new value
}

// A point of a message on the form or one of its children, in the form's client area.
POINT FormPoint(const MSG& msg) {
    POINT pt{LoX(msg.lParam), HiY(msg.lParam)};
    // While the form holds the capture its messages are in its own coordinates already; a press on
    // a control or a mark comes in that window's coordinates.
    if (msg.hwnd != vb::FormWindow()) {
        ClientToScreen(msg.hwnd, &pt);
        ScreenToClient(vb::FormWindow(), &pt);
    }
    return pt;
}

void StartDrag(Drag drag, int handle, POINT at) {
    auto& d = D();
    d.drag = drag;
    d.handle = handle;
    d.anchor = d.corner = at;
    // Taken from the selected control, so for a move the control must be selected before the drag
    // starts.
    d.start = d.selected != 0 ? ControlRect(d.selected) : RECT{};
    // With the capture, moves and the release arrive even when the mouse is outside the form.
    SetCapture(vb::FormWindow());
}

// The form's frame dragged by its right or bottom side or their corner: the client area
// follows the mouse, and ClientWidth and ClientHeight are set when the button is released.
void SizeForm(bool done) {
    auto& d = D();
    // Computed from the size at the start and the whole distance, so that steps do not add up over
    // many moves. A client width of 200 dragged by 30 gives 230 pixels, set as 3450 twips.
    int width = d.start.right, height = d.start.bottom;
    // The bottom side alone leaves the width, the right side alone the height; the corner changes
    // both. Neither goes below one pixel.
    if (d.handle != static_cast<int>(HTBOTTOM))
        width = std::max(width + d.corner.x - d.anchor.x, 1);
    if (d.handle != static_cast<int>(HTRIGHT))
        height = std::max(height + d.corner.y - d.anchor.y, 1);
    vb::SetFormProperty("ClientWidth", width * 15);
    vb::SetFormProperty("ClientHeight", height * 15);
    if (!done)
        return;
    EndDrag();
    // Set during the drag many times, but marked as a change once and only if the size differs at
    // the end.
    if (width != d.start.right || height != d.start.bottom)
        MarkDesignChanged();
    SelectRow(d.row); // the row shows the new value
}

bool TakeFrame(const MSG& msg) {
    auto& d = D();
    // Other parts of the frame, such as the caption, are left to the window's usual handling.
    if (msg.wParam != HTRIGHT && msg.wParam != HTBOTTOM && msg.wParam != HTBOTTOMRIGHT)
        return false;
    // Messages for the frame carry screen coordinates, unlike those for the client area.
    POINT at{LoX(msg.lParam), HiY(msg.lParam)};
    ScreenToClient(vb::FormWindow(), &at);
    d.drag = Drag::Frame;
    d.handle = static_cast<int>(msg.wParam);
    d.anchor = d.corner = at;
    // StartDrag is not used here because it would put the selected control's rectangle into start.
    GetClientRect(vb::FormWindow(), &d.start);
    SetCapture(vb::FormWindow());
    return true;
}

// A running drag comes first, then an armed tool, the handles, and last the selection with a
// possible move. It returns true throughout, so the form and its controls see no mouse message in
// design mode.
bool TakeMouse(const MSG& msg, HCTL onControl) {
    auto& d = D();
    if (d.drag == Drag::Frame) {
        d.corner = FormPoint(msg);
        if (msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE)
            SizeForm(msg.message == WM_LBUTTONUP);
        return true;
    }
    if (d.drag != Drag::None) {
        d.corner = FormPoint(msg);
        if (msg.message == WM_LBUTTONUP) {
            if (d.drag == Drag::Draw)
                DrawNewControl();
            else
                PlaceSelected();
        } else if (msg.message == WM_MOUSEMOVE && (d.drag == Drag::Draw || Moved())) {
            ShowBand();
        }
        return true;
    }
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_RBUTTONDOWN)
        return true;
    SetFocus(vb::FormWindow()); // no control takes the focus in design mode
    POINT at = FormPoint(msg);
    bool left = msg.message == WM_LBUTTONDOWN;
    // Tested before the handles and controls, so a new control can be drawn starting on top of
    // them.
    if (d.armed >= 0 && left) {
        StartDrag(Drag::Draw, -1, at);
        return true;
    }
    auto handle = std::find(d.handles.begin(), d.handles.end(), msg.hwnd);
    if (handle != d.handles.end()) {
        // A right press on a handle is swallowed and leaves the selection as it is.
        if (left)
            StartDrag(Drag::Size, static_cast<int>(handle - d.handles.begin()), at);
        return true;
    }
    if (!IsMark(msg.hwnd))
        SelectControl(onControl);
    // Comes after the selection, because StartDrag measures the selected control. Until the mouse
    // has gone far enough the press remains a plain click.
    if (left && onControl != 0)
        StartDrag(Drag::Move, -1, at);
    return true;
}

bool TakeKey(const MSG& msg) {
    auto& d = D();
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE && d.selected != 0) {
        HCTL gone = d.selected;
        // The form is selected before the control is destroyed: this sets any typed text while the
        // control still exists, and leaves neither selection nor handles pointing at a control
        // that is gone.
        SelectControl(0);
        vb::DestroyControl(gone);
        MarkDesignChanged();
    } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        AskHelp(false);
    } else if (msg.message == WM_CHAR && d.row >= 0 && static_cast<uint8_t>(msg.wParam) >= 0x20) {
        // Typing on the form goes to the selected property, as in the property window
        SetFocus(d.properties);
        PropertiesChar(static_cast<char>(msg.wParam));
    } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        CommitRow();
    }
    return true;
}

} // namespace

// Rounds down first, also below zero where division would round towards zero, then goes a step up
// if half a step or more remains. With a grid of 8, 11 gives 8, 12 gives 16 and -12 gives -8.
int SnapToGrid(int pixels) {
    int down = pixels >= 0 ? pixels / kGridPixels : -((-pixels + kGridPixels - 1) / kGridPixels);
    int rest = pixels - down * kGridPixels;
    return (down + (2 * rest >= kGridPixels ? 1 : 0)) * kGridPixels;
}

// Handles 0 to 2 run along the top from left to right, 3 and 4 are the left and right middle, 5 to
// 7 run along the bottom. Column i and row j pick the place: handle 6 has i = 1 and j = 2, the
// middle of the bottom. DraggedRect relies on this numbering.
RECT HandleRect(const RECT& r, int handle) {
    int i = handle < 3 ? handle : handle < 5 ? (handle == 3 ? 0 : 2) : handle - 5;
    int j = handle < 3 ? 0 : handle < 5 ? 1 : 2;
    int xs[3] = {r.left - kHandleSize / 2, (r.left + r.right - kHandleSize) / 2,
                 r.right - kHandleSize / 2};
    int ys[3] = {r.top - kHandleSize / 2, (r.top + r.bottom - kHandleSize) / 2,
                 r.bottom - kHandleSize / 2};
    return MakeRect(xs[i], ys[j], xs[i] + kHandleSize, ys[j] + kHandleSize);
}

// Where handles overlap on a small control, the lowest number wins; -1 means none is hit.
int HandleAt(const RECT& control, POINT pt) {
    for (int h = 0; h < 8; ++h) {
        RECT r = HandleRect(control, h);
        if (PtInRect(&r, pt))
            return h;
    }
    return -1;
}

RECT DraggedRect(const RECT& start, int handle, int dx, int dy) {
    if (handle < 0) {
        // A move snaps the left top corner and keeps the size, even one that does not fit the
        // grid.
        int left = SnapToGrid(start.left + dx), top = SnapToGrid(start.top + dy);
        return MakeRect(left, top, left + start.right - start.left, top + start.bottom - start.top);
    }
    RECT r = start;
    // The left column of handles moves the left side, the right column the right side; a middle
    // handle of the top or bottom moves neither.
    bool moveLeft = handle == 0 || handle == 3 || handle == 5;
    bool moveRight = handle == 2 || handle == 4 || handle == 7;
    bool moveTop = handle <= 2, moveBottom = handle >= 5;
    // The side stops one grid step before the opposite one, so the rectangle cannot turn over.
    // With a grid of 8 and sides at 10 and 50, dragging the left by 60 snaps to 72 but is held at
    // 42. Sides not dragged keep their place, on the grid or not.
    if (moveLeft)
        r.left = static_cast<int16_t>(std::min(SnapToGrid(start.left + dx), r.right - kGridPixels));
    if (moveRight)
        r.right =
            static_cast<int16_t>(std::max(SnapToGrid(start.right + dx), r.left + kGridPixels));
    if (moveTop)
        r.top = static_cast<int16_t>(std::min(SnapToGrid(start.top + dy), r.bottom - kGridPixels));
    if (moveBottom)
        r.bottom =
            static_cast<int16_t>(std::max(SnapToGrid(start.bottom + dy), r.top + kGridPixels));
    return r;
}

// Names in brackets, such as "(About)", go to the top; the rest follow by name without regard to
// case. A stable sort leaves names that compare equal in the order they came.
std::vector<vb::PropertyDesc> PropertyWindowOrder(std::vector<vb::PropertyDesc> list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        bool pa = !a.name.empty() && a.name[0] == '(', pb = !b.name.empty() && b.name[0] == '(';
        if (pa != pb)
            return pa;
        return lstrcmpi(a.name.c_str(), b.name.c_str()) < 0;
    });
    return list;
}

// Needs the form's window to exist. On failure it fills error, takes down what was made and
// returns false.
bool OpenDesigner(std::string* error) {
    auto& d = D();
    HWND form = vb::FormWindow();
    if (form == 0 || !IsWindow(form)) {
        *error = "the form has no window";
        return false;
    }
    // Opening twice starts afresh instead of leaving a second set of windows.
    CloseDesigner();
    WNDCLASS wc{};
    wc.lpfnWndProc = ToolboxProc;
    // One structure serves the four classes, with the procedure and name changed in between. The
    // results are not tested: on a later opening the classes exist already, and a class that is
    // missing shows as a window that cannot be made.
    wc.lpszClassName = kToolboxClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = PropertiesProc;
    wc.lpszClassName = kPropertiesClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = MarkProc;
    wc.lpszClassName = kMarkClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = ListProc;
    wc.lpszClassName = kListClass;
    RegisterClass(&wc);

    RECT rc;
    GetWindowRect(form, &rc);
    DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    d.toolbox = CreateWindow(kToolboxClass, "Toolbox", style, 0, 0, 80, 80, 0, 0, 0, nullptr);
    d.properties =
        CreateWindow(kPropertiesClass, "Properties", style, 0, 0, 80, 80, 0, 0, 0, nullptr);
    // Made without WS_VISIBLE; OpenList shows it when needed.
    d.list = CreateWindow(kListClass, "", WS_POPUP | WS_BORDER, 0, 0, 80, 80, 0, 0, 0, nullptr);
    if (d.toolbox == 0 || d.properties == 0 || d.list == 0) {
        *error = "the designer's windows cannot be made";
        CloseDesigner();
        return false;
    }
    d.tools = MakeTools();
    // Rounded up, so three buttons take two rows just as four do.
    int toolRows = static_cast<int>(d.tools.size() + kToolColumns - 1) / kToolColumns;
    SetClientSize(d.toolbox, kGap, rc.top, kToolColumns * kToolSize + 2 * kToolMargin,
                  toolRows * kToolSize + 2 * kToolMargin);
    RECT tool;
    GetWindowRect(d.toolbox, &tool);
    // The form moves right only if the toolbox would cover it; its top and size stay.
    int formX = std::max<int>(rc.left, tool.right + kGap);
    MoveWindow(form, formX, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    // Tall enough for every row of the toolbox's class (and of the form's other controls)
    size_t rows = vb::FormProperties().size();
    for (const Tool& tool : d.tools)
        rows = std::max(rows, ShownRows(vb::RegisteredModel(tool.className)));
    // Taking the largest count lets the property window keep one height whatever is selected.
    for (HCTL hctl : vb::Controls())
        rows = std::max(rows, ShownRows(vb::ControlModel(hctl)));
    SetClientSize(d.properties, formX + (rc.right - rc.left) + kGap, rc.top, kPropWidth,
                  kEditHeight + static_cast<int>(rows) * kRowHeight);
    // The first DateEdit starts selected, else the first control of any class, else the form.
    std::vector<HCTL> controls = vb::Controls();
    auto first = std::find_if(controls.begin(), controls.end(), [](HCTL hctl) {
        return vb::ControlModel(hctl) == vb::RegisteredModel("DateEdit");
    });
    SelectControl(first != controls.end() ? *first : controls.empty() ? 0 : controls.front());
    return true;
}

// Can be called when nothing is open, or when only some of the windows were made.
void CloseDesigner() {
    auto& d = D();
    DestroyAll(&d.handles);
    DestroyAll(&d.band);
    for (HWND hwnd : {d.toolbox, d.properties, d.list}) {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    if (d.drag != Drag::None)
        ReleaseCapture();
    // Reset last, because the window procedures run while their windows are destroyed and still
    // read the state.
    d = DesignerState{};
}

// The rectangle on the screen around the form and those designer windows that exist; the drop-down
// list is not counted.
RECT DesignerBounds() {
    RECT bounds{};
    GetWindowRect(vb::FormWindow(), &bounds);
    for (HWND hwnd : {D().toolbox, D().properties}) {
        RECT rc;
        if (!IsWindow(hwnd))
            continue;
        GetWindowRect(hwnd, &rc);
        UnionRect(&bounds, &bounds, &rc);
    }
    return bounds;
}

// True means that the message is dealt with and must not be dispatched. Nothing is taken while the
// designer is closed or a dialog is open, and messages for the toolbox, the property window and
// the list pass on to their own procedures.
bool DesignerTakesMessage(const MSG& msg) {
    auto& d = D();
    HWND form = vb::FormWindow();
    if (!IsWindow(d.properties) || form == 0 || win::CurrentDialog() != 0)
        return false;
    bool onForm = msg.hwnd == form || IsMark(msg.hwnd);
    // A mark lies over a control but counts as the form here; TakeMouse tells the handles apart by
    // their windows.
    HCTL onControl = onForm ? 0 : ControlOfWindow(msg.hwnd);
    if (!onForm && onControl == 0)
        return false;
    // The client area's mouse messages are numbered without gaps from the move to the right
    // button's double click, so a range covers them; the same holds for the keys below.
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONDBLCLK)
        return TakeMouse(msg, onControl);
    if (msg.message == WM_NCLBUTTONDOWN && msg.hwnd == form)
        return TakeFrame(msg);
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR)
        return TakeKey(msg);
    return false;
}

void PumpDesignerMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posted again because PeekMessage has removed it, and the loop that is to end has yet
            // to see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (DesignerTakesMessage(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    win::PumpMessages();
}

HWND ToolboxWindow() {
    return D().toolbox;
}

HWND PropertyWindow() {
    return D().properties;
}

HWND PropertyListWindow() {
    return D().list;
}

HCTL SelectedControl() {
    return D().selected;
}

void SelectControl(HCTL hctl) {
    auto& d = D();
    // Has to come before d.selected changes, or the text would be set in the newly selected
    // object.
    CommitTyped(); // into the object selected until now
    // The open list's items belong to the old row.
    CloseList();
    // A control without a window cannot carry handles, so the form is selected in its place.
    d.selected = vb::ControlWindow(hctl) != 0 ? hctl : 0;
    std::vector<vb::PropertyDesc> shown;
    if (d.selected == 0) {
        shown = vb::FormProperties();
    } else {
        for (const vb::PropertyDesc& p : vb::ModelProperties(vb::ControlModel(d.selected))) {
            if ((p.flags & PF_NOSHOW) == 0)
                shown.push_back(p);
        }
    }
    d.rows = PropertyWindowOrder(std::move(shown));
    // The old index means nothing in the new rows. It is cleared until SelectRow gets the one
    // found by name.
    d.row = -1;
    int keep = -1;
    for (size_t i = 0; i < d.rows.size(); ++i) {
        // If the new object lacks the property, no row is selected, but the name is remembered for
        // the object after it.
        if (d.rows[i].name == d.rowName)
            keep = static_cast<int>(i);
    }
    ShowHandles();
    if (IsWindow(d.properties))
        UpdateCaption();
    SelectRow(keep);
}

// The names in the order in which the property window shows them, for the object selected now.
std::vector<std::string> PropertyRowNames() {
    std::vector<std::string> names;
    for (const auto& p : D().rows)
        names.push_back(p.name);
    return names;
}

} // namespace veskot
