// designer.cpp - the design environment's windows: a toolbox whose button arms the drawing of
// a new control on the form, the selection of a control with a frame of black handles (Delete
// removes it), and the property window that lists, edits and explains the selected control's
// properties.
#include "designer.h"

#include "environment.h"
#include "scriptwords.h"

#include "winhost.h"

#include <algorithm>
#include <cstdio>

namespace veskot {
namespace {

constexpr char kToolboxClass[] = "VeskotToolbox";
constexpr char kPropertiesClass[] = "VeskotProperties";
constexpr char kMarkClass[] = "VeskotMark";
constexpr char kClassName[] = "DateEdit";
constexpr UINT kToolBitmap = 8000;        // the model's toolbox bitmap
constexpr UINT kToolBitmapPressed = 8001; // the same on a pressed button
constexpr int kToolSize = 28, kToolMargin = 4;
constexpr int kGap = 8; // between the windows on the screen
constexpr int kHandle = 6;
constexpr int kDefaultWidth = 160, kDefaultHeight = 24; // a control made by a plain click
constexpr int kMinDrag = 4;                             // a smaller drag counts as a plain click
constexpr int kPropWidth = 230, kNameWidth = 100, kRowHeight = 14, kEditHeight = 20;
constexpr int kDotsWidth = 16;

struct DesignerState {
    HWND toolbox = 0;
    HWND properties = 0;
    bool armed = false;    // the toolbox button is down: the next press on the form draws
    bool dragging = false; // drawing a new control
    POINT anchor{}, corner{};
    HCTL selected = 0;
    std::vector<HWND> handles; // the selection frame
    std::vector<HWND> band;    // the outline of the control being drawn
    std::vector<vb::PropertyDesc> rows;
    int row = -1;         // the selected row
    std::string rowName;  // kept when another control is selected
    bool editing = false; // the value text has been typed over
    std::string editText;
};

DesignerState& D() {
    static DesignerState state;
    return state;
}

HFONT SmallFont() {
    return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

RECT MakeRect(int left, int top, int right, int bottom) {
    RECT rc;
    SetRect(&rc, left, top, right, bottom);
    return rc;
}

int16_t LoX(LPARAM lp) {
    return static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lp)));
}
int16_t HiY(LPARAM lp) {
    return static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lp)));
}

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

void DestroyAll(std::vector<HWND>* windows) {
    for (HWND hwnd : *windows) {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    windows->clear();
}

HWND NewMark(int x, int y, int width, int height) {
    return CreateWindow(kMarkClass, "", WS_CHILD | WS_VISIBLE, x, y, std::max(width, 1),
                        std::max(height, 1), vb::FormWindow(), 0, 0, nullptr);
}

void ShowHandles() {
    auto& d = D();
    DestroyAll(&d.handles);
    if (d.selected == 0)
        return;
    RECT r = ControlRect(d.selected);
    int xs[3] = {r.left - kHandle / 2, (r.left + r.right - kHandle) / 2, r.right - kHandle / 2};
    int ys[3] = {r.top - kHandle / 2, (r.top + r.bottom - kHandle) / 2, r.bottom - kHandle / 2};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i != 1 || j != 1)
                d.handles.push_back(NewMark(xs[i], ys[j], kHandle, kHandle));
        }
    }
}

RECT DragRect() {
    const auto& d = D();
    return MakeRect(std::min(d.anchor.x, d.corner.x), std::min(d.anchor.y, d.corner.y),
                    std::max(d.anchor.x, d.corner.x), std::max(d.anchor.y, d.corner.y));
}

void ShowBand() {
    auto& d = D();
    DestroyAll(&d.band);
    RECT r = DragRect();
    int w = r.right - r.left, h = r.bottom - r.top;
    d.band.push_back(NewMark(r.left, r.top, w, 1));
    d.band.push_back(NewMark(r.left, r.bottom, w + 1, 1));
    d.band.push_back(NewMark(r.left, r.top, 1, h));
    d.band.push_back(NewMark(r.right, r.top, 1, h));
}

// ---- Property values as the property window shows and takes them -----------------------

bool IsColor(const vb::PropertyDesc& p) {
    return p.standard && (p.name == "BackColor" || p.name == "ForeColor");
}

std::string ValueText(HCTL hctl, const vb::PropertyDesc& p) {
    vb::Value value;
    if (vb::GetProperty(hctl, p.name, &value) != 0)
        return "";
    if (const auto* text = std::get_if<std::string>(&value))
        return *text; // shown as it stands, in code page 1252
    if (const auto* n = std::get_if<int32_t>(&value)) {
        if (*n >= 0 && static_cast<size_t>(*n) < p.valueTexts.size())
            return p.valueTexts[static_cast<size_t>(*n)];
        if (IsColor(p)) {
            char buffer[16];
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
        if (lstrcmpi(text.c_str(), p.valueTexts[i].c_str()) == 0) {
            if ((p.flags & PTYPE_MASK) == PTYPE_BOOL)
                return i != 0;
            return static_cast<int32_t>(i);
        }
    }
    return text;
}

bool HasPopup(const vb::PropertyDesc& p) {
    return !p.standard && (p.flags & PTYPE_MASK) == PTYPE_HSZ;
}

void UpdateCaption() {
    const auto& d = D();
    std::string caption = "Properties";
    if (d.selected != 0)
        caption += " - " + vb::ControlName(d.selected);
    SetWindowText(d.properties, caption.c_str());
    InvalidateRect(d.properties, nullptr, TRUE);
}

void SelectRow(int row) {
    auto& d = D();
    d.row = row >= 0 && row < static_cast<int>(d.rows.size()) ? row : -1;
    d.rowName = d.row >= 0 ? d.rows[static_cast<size_t>(d.row)].name : d.rowName;
    d.editing = false;
    d.editText = d.row >= 0 ? ValueText(d.selected, d.rows[static_cast<size_t>(d.row)]) : "";
    InvalidateRect(d.properties, nullptr, TRUE);
}

// Sets the selected row's property; an error shows Basic's message and leaves the value.
void SetRowValue(const vb::Value& value) {
    auto& d = D();
    if (d.selected == 0 || d.row < 0)
        return;
    const vb::PropertyDesc p = d.rows[static_cast<size_t>(d.row)];
    if (ERR err = vb::SetProperty(d.selected, p.name, value)) {
        MessageBox(d.properties, vb::ErrorMessage(err).c_str(), "Visual Basic",
                   MB_OK | MB_ICONEXCLAMATION);
    } else {
        MarkDesignChanged();
    }
    if (IsWindow(d.properties)) {
        SelectRow(d.row);
        UpdateCaption(); // a new Name
        ShowHandles();   // a new position or size
    }
}

// Enter: a typed text is set; without one, an enumeration steps to its next value.
void CommitRow() {
    auto& d = D();
    if (d.selected == 0 || d.row < 0)
        return;
    const vb::PropertyDesc& p = d.rows[static_cast<size_t>(d.row)];
    if (d.editing) {
        SetRowValue(TypedValue(p, d.editText));
        return;
    }
    if (p.valueTexts.empty())
        return;
    std::string current = ValueText(d.selected, p);
    size_t i = 0;
    while (i < p.valueTexts.size() && p.valueTexts[i] != current)
        ++i;
    SetRowValue(TypedValue(p, p.valueTexts[(i + 1) % p.valueTexts.size()]));
}

void OpenPopup() {
    const auto& d = D();
    if (d.selected == 0 || d.row < 0)
        return;
    HCTL hctl = d.selected;
    LRESULT r =
        vb::SendControlMessage(hctl, HM_INITPROPPOPUP, d.rows[static_cast<size_t>(d.row)].index, 0);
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
    if (onRow && d.row >= 0)
        kind = static_cast<WPARAM>(1 | d.rows[static_cast<size_t>(d.row)].index << 8);
    vb::SendControlMessage(d.selected, HM_HELP, kind, 0);
}

RECT DotsRect(int row) {
    int top = kEditHeight + row * kRowHeight;
    return MakeRect(kPropWidth - kDotsWidth, top, kPropWidth, top + kRowHeight);
}

// ---- Window procedures ------------------------------------------------------------------

void PaintProperties(HWND hwnd) {
    const auto& d = D();
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    HFONT font = SmallFont();
    HGDIOBJ oldFont = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    HPEN grey = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(hdc, grey);

    // The settings box: the selected row's value, as typed
    RECT box = MakeRect(0, 0, client.right, kEditHeight - 2);
    FillRect(hdc, &box, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    RECT text = MakeRect(4, 2, client.right - 4, kEditHeight - 4);
    FillRect(hdc, &text, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    RECT inner = text;
    InflateRect(&inner, -2, 0);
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
        std::string valueText = current ? d.editText : ValueText(d.selected, d.rows[i]);
        DrawText(hdc, valueText.c_str(), -1, &value,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (HasPopup(d.rows[i])) {
            RECT dots = DotsRect(static_cast<int>(i));
            FillRect(hdc, &dots, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
            DrawText(hdc, "...", -1, &dots, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        MoveTo(hdc, 0, top + kRowHeight - 1);
        LineTo(hdc, client.right, top + kRowHeight - 1);
        MoveTo(hdc, kNameWidth, top);
        LineTo(hdc, kNameWidth, top + kRowHeight);
    }
    SelectObject(hdc, oldPen);
    DeleteObject(grey);
    SelectObject(hdc, oldFont);
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

void PropertiesKey(int vk) {
    auto& d = D();
    switch (vk) {
    case VK_RETURN: CommitRow(); break;
    case VK_ESCAPE: SelectRow(d.row); break;
    case VK_UP: SelectRow(d.row <= 0 ? 0 : d.row - 1); break;
    case VK_DOWN: SelectRow(std::min(d.row + 1, static_cast<int>(d.rows.size()) - 1)); break;
    case VK_F1: AskHelp(true); break;
    case VK_BACK:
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
    if (static_cast<uint8_t>(ch) < 0x20 || d.row < 0 ||
        HasPopup(d.rows[static_cast<size_t>(d.row)]))
        return;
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
        if (y < kEditHeight)
            return 0;
        int row = (y - kEditHeight) / kRowHeight;
        if (row >= static_cast<int>(d.rows.size()))
            return 0;
        if (row != d.row)
            SelectRow(row);
        const vb::PropertyDesc& p = d.rows[static_cast<size_t>(row)];
        POINT pt{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        RECT dots = DotsRect(row);
        if (HasPopup(p) && PtInRect(&dots, pt))
            OpenPopup();
        else if (msg == WM_LBUTTONDBLCLK && x >= kNameWidth && !d.editing)
            CommitRow(); // a double click steps an enumeration
        return 0;
    }
    case WM_KEYDOWN: PropertiesKey(wp); return 0;
    case WM_CHAR: PropertiesChar(static_cast<char>(wp)); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

RECT ToolRect() {
    return MakeRect(kToolMargin, kToolMargin, kToolMargin + kToolSize, kToolMargin + kToolSize);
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
        const MODEL* model = vb::RegisteredModel(kClassName);
        if (model != nullptr)
            win::DrawResourceBitmap(hdc, kToolMargin, kToolMargin, vb::ModelInstance(model),
                                    d.armed ? kToolBitmapPressed : kToolBitmap);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        POINT pt{LoX(lp), HiY(lp)};
        RECT tool = ToolRect();
        if (PtInRect(&tool, pt)) {
            d.armed = !d.armed;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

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

size_t ShownRows(const MODEL* model) {
    auto list = vb::ModelProperties(model);
    return static_cast<size_t>(std::count_if(
        list.begin(), list.end(), [](const auto& p) { return (p.flags & PF_NOSHOW) == 0; }));
}

// ---- The form in design mode ------------------------------------------------------------

// The first free name of the class's default name and a number: Date1, Date2 ...
std::string FreeName(const MODEL& model) {
    for (int n = 1;; ++n) {
        std::string name = std::string(model.pszDefName) + std::to_string(n);
        if (vb::FindControl(name) == 0)
            return name;
    }
}

void DrawNewControl() {
    auto& d = D();
    DestroyAll(&d.band);
    d.dragging = false;
    d.armed = false;
    InvalidateRect(d.toolbox, nullptr, FALSE);
    ReleaseCapture();
    const MODEL* model = vb::RegisteredModel(kClassName);
    if (model == nullptr)
        return;
    RECT r = DragRect();
    if (r.right - r.left < kMinDrag && r.bottom - r.top < kMinDrag)
        r = MakeRect(d.anchor.x, d.anchor.y, d.anchor.x + kDefaultWidth,
                     d.anchor.y + kDefaultHeight);
    std::string error;
    HCTL hctl = vb::CreateControl(kClassName, FreeName(*model), r.left, r.top,
                                  std::max<int>(r.right - r.left, 1),
                                  std::max<int>(r.bottom - r.top, 1), &error);
    if (hctl == 0) {
        MessageBox(vb::FormWindow(), error.c_str(), "Visual Basic", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    MarkDesignChanged();
    SelectControl(hctl);
}

// A point of a message on the form or one of its children, in the form's client area.
POINT FormPoint(const MSG& msg) {
    POINT pt{LoX(msg.lParam), HiY(msg.lParam)};
    if (msg.hwnd != vb::FormWindow()) {
        ClientToScreen(msg.hwnd, &pt);
        ScreenToClient(vb::FormWindow(), &pt);
    }
    return pt;
}

bool TakeMouse(const MSG& msg, HCTL onControl) {
    auto& d = D();
    if (d.dragging) {
        d.corner = FormPoint(msg);
        if (msg.message == WM_LBUTTONUP)
            DrawNewControl();
        else if (msg.message == WM_MOUSEMOVE)
            ShowBand();
        return true;
    }
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_RBUTTONDOWN)
        return true;
    SetFocus(vb::FormWindow()); // no control takes the focus in design mode
    if (d.armed && msg.message == WM_LBUTTONDOWN) {
        d.dragging = true;
        d.anchor = d.corner = FormPoint(msg);
        SetCapture(vb::FormWindow());
        return true;
    }
    if (!IsMark(msg.hwnd))
        SelectControl(onControl);
    return true;
}

bool TakeKey(const MSG& msg) {
    auto& d = D();
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE && d.selected != 0) {
        HCTL gone = d.selected;
        SelectControl(0);
        vb::DestroyControl(gone);
        MarkDesignChanged();
    } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        AskHelp(false);
    } else if (msg.message == WM_CHAR && d.selected != 0 && d.row >= 0 &&
               static_cast<uint8_t>(msg.wParam) >= 0x20) {
        // Typing on the form goes to the selected property, as in the property window
        SetFocus(d.properties);
        PropertiesChar(static_cast<char>(msg.wParam));
    } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        CommitRow();
    }
    return true;
}

} // namespace

bool OpenDesigner(std::string* error) {
    auto& d = D();
    HWND form = vb::FormWindow();
    if (form == 0 || !IsWindow(form)) {
        *error = "the form has no window";
        return false;
    }
    CloseDesigner();
    WNDCLASS wc{};
    wc.lpfnWndProc = ToolboxProc;
    wc.lpszClassName = kToolboxClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = PropertiesProc;
    wc.lpszClassName = kPropertiesClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = MarkProc;
    wc.lpszClassName = kMarkClass;
    RegisterClass(&wc);

    RECT rc;
    GetWindowRect(form, &rc);
    DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    d.toolbox = CreateWindow(kToolboxClass, "Toolbox", style, 0, 0, 80, 80, 0, 0, 0, nullptr);
    d.properties =
        CreateWindow(kPropertiesClass, "Properties", style, 0, 0, 80, 80, 0, 0, 0, nullptr);
    if (d.toolbox == 0 || d.properties == 0) {
        *error = "the designer's windows cannot be made";
        CloseDesigner();
        return false;
    }
    int side = kToolSize + 2 * kToolMargin;
    SetClientSize(d.toolbox, kGap, rc.top, std::max(side, 56), side);
    RECT tool;
    GetWindowRect(d.toolbox, &tool);
    int formX = std::max<int>(rc.left, tool.right + kGap);
    MoveWindow(form, formX, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    // Tall enough for every row of the toolbox's class (and of the form's other controls)
    size_t rows = ShownRows(vb::RegisteredModel(kClassName));
    for (HCTL hctl : vb::Controls())
        rows = std::max(rows, ShownRows(vb::ControlModel(hctl)));
    SetClientSize(d.properties, formX + (rc.right - rc.left) + kGap, rc.top, kPropWidth,
                  kEditHeight + static_cast<int>(rows) * kRowHeight);
    // The first control of the toolbox's class starts selected, else the first of any.
    std::vector<HCTL> controls = vb::Controls();
    auto first = std::find_if(controls.begin(), controls.end(), [](HCTL hctl) {
        return vb::ControlModel(hctl) == vb::RegisteredModel(kClassName);
    });
    SelectControl(first != controls.end() ? *first : controls.empty() ? 0 : controls.front());
    return true;
}

void CloseDesigner() {
    auto& d = D();
    DestroyAll(&d.handles);
    DestroyAll(&d.band);
    for (HWND hwnd : {d.toolbox, d.properties}) {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    if (d.dragging)
        ReleaseCapture();
    d = DesignerState{};
}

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

bool DesignerTakesMessage(const MSG& msg) {
    auto& d = D();
    HWND form = vb::FormWindow();
    if (!IsWindow(d.properties) || form == 0 || win::CurrentDialog() != 0)
        return false;
    bool onForm = msg.hwnd == form || IsMark(msg.hwnd);
    HCTL onControl = onForm ? 0 : ControlOfWindow(msg.hwnd);
    if (!onForm && onControl == 0)
        return false;
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONDBLCLK)
        return TakeMouse(msg, onControl);
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR)
        return TakeKey(msg);
    return false;
}

void PumpDesignerMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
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

HCTL SelectedControl() {
    return D().selected;
}

void SelectControl(HCTL hctl) {
    auto& d = D();
    d.selected = vb::ControlWindow(hctl) != 0 ? hctl : 0;
    d.rows.clear();
    int keep = -1;
    for (const vb::PropertyDesc& p : vb::ModelProperties(vb::ControlModel(d.selected))) {
        if (p.flags & PF_NOSHOW)
            continue;
        if (p.name == d.rowName)
            keep = static_cast<int>(d.rows.size());
        d.rows.push_back(p);
    }
    ShowHandles();
    if (IsWindow(d.properties))
        UpdateCaption();
    SelectRow(keep);
}

std::vector<std::string> PropertyRowNames() {
    std::vector<std::string> names;
    for (const auto& p : D().rows)
        names.push_back(p.name);
    return names;
}

} // namespace veskot
