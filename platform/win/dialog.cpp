// dialog.cpp - modal dialog boxes from a module's templates, the BUTTON (push button) and
// STATIC (text, icon) window classes and the dialog keyboard (Enter, Escape, Tab). Offers
// the dialog part of win16.h, win::SetDialogObserver and win::CurrentDialog.
#include "winhost.h"
#include "winrecords.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace win {
namespace detail {

// Runs modal dialogs on top of the window functions. DialogBox builds a window and its controls
// from a resource template, files a DialogState under the window's handle and pumps messages until
// EndDialog marks that state ended. In the loop IsDialogMessage takes the dialog keys first; the
// rest is dispatched to ButtonProc, StaticProc or DefDlgProc, which offers each message to the
// caller's DLGPROC before its own defaults. Buttons report clicks to their parent as WM_COMMAND,
// and that is where a dialog procedure normally calls EndDialog. All of this shares the one
// DialogGlobals, so the state must be filed before WM_INITDIALOG is sent.
const char kDialogClass[] = "#32770";

namespace {

// EndDialog only writes ended and result; the loop in DialogBox reads them. The font belongs to
// the dialog and is 0 when the template names none.
struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = 0;
    bool ended = false;
    int result = 0;
};

// modalStack has the innermost dialog last. A dialog is in the map before it is on the stack,
// since its controls are made and WM_INITDIALOG runs in between.
struct DialogGlobals {
    std::map<HWND, DialogState> dialogs;
    std::vector<HWND> modalStack;
    DialogObserver observer;
};

DialogGlobals& Dialogs() {
    static DialogGlobals globals;
    return globals;
}

// Extra bytes of BUTTON and STATIC windows: the font (word 0) and the button state (word 2).
constexpr int kFontWord = 0;
// Offsets are in bytes: the font's 16-bit word fills bytes 0 and 1, the state bytes 2 and 3, which
// uses up the cbWndExtra of 4 in RegisterSystemClasses.
constexpr int kStateWord = 2;
constexpr WORD kPressed = 1;

// Rounds to the nearest integer, halves away from zero, by adding half of c with the sign of the
// product before the truncating division: 10 * 96 / 72 gives (960 + 36) / 72 = 13. It needs c > 0
// and a product, with that half added, that fits an int.
int MulDiv(int a, int b, int c) {
    return (a * b + (a * b >= 0 ? c / 2 : -c / 2)) / c;
}

struct BaseUnits {
    int x, y;
};

// Dialog base units of a font, as Windows 3.1 computes them: the average width of the 52
// letters, rounded (the extent includes a simulated bold's overhang), and the cell height.
BaseUnits UnitsOf(HFONT font) {
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    DWORD extent = GetTextExtent(hdc, kLetters, 52);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    // Dividing by 26 leaves twice the average width, so adding 1 and halving rounds it: an extent
    // of 390 gives 15, then 16 / 2 = 8, for an average of 7.5.
    return {(LOWORD(extent) / 26 + 1) / 2, tm.tmHeight};
}

// Finds the nearest dialog at or above a window, so a control of a nested dialog counts for the
// inner one only.
HWND DialogOf(HWND hwnd) {
    for (HWND h = hwnd; h != 0; h = GetParent(h)) {
        if (Dialogs().dialogs.count(h))
            return h;
        Window* w = FindWindow(h);
        // GetParent gives the owner of a popup, so the climb ends at a window that is no child;
        // otherwise a popup owned by a dialog would pass for one of its controls.
        if (w == nullptr || (w->style & WS_CHILD) == 0)
            break;
    }
    return 0;
}

// The default push button of a dialog, or 0.
HWND DefaultButton(HWND dialog) {
    Window* w = FindWindow(dialog);
    if (w == nullptr)
        return 0;
    // Asks each control by message instead of reading its style, so a control of another class can
    // also answer as the default button.
    for (HWND child : w->children) {
        if (SendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return child;
    }
    return 0;
}

// The button may be 0: the command then carries the id with a null handle, which lets Enter and
// Escape work in a dialog without such a button.
void Click(HWND dialog, HWND button, int id) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

// Moves the focus to the next control with WS_TABSTOP (previous with shift), wrapping.
void NextTabStop(HWND dialog, bool backward) {
    Window* w = FindWindow(dialog);
    if (w == nullptr)
        return;
    std::vector<HWND> stops;
    for (HWND child : w->children) {
        Window* c = FindWindow(child);
        if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            stops.push_back(child);
    }
    if (stops.empty())
        return;
    auto it = std::find(stops.begin(), stops.end(), GetFocus());
    size_t i = it == stops.end() ? 0 : static_cast<size_t>(it - stops.begin());
    size_t n = stops.size();
    // Adding n before subtracting 1 keeps the unsigned index from dropping below zero: with 3
    // stops, going back from 0 gives (0 + 3 - 1) % 3 = 2. When the focus is on none of the stops,
    // either direction starts at the first.
    size_t next = it == stops.end() ? 0 : (backward ? (i + n - 1) % n : (i + 1) % n);
    SetFocus(stops[next]);
}

HFONT FontOf(HWND hwnd) {
    return GetWindowWord(hwnd, kFontWord);
}

// The colours and brush the parent gives a control, applied to its DC.
HBRUSH ParentColors(HWND hwnd, HDC hdc, WORD type) {
    // The parent gets the control's DC and may set text colours in it, so this must run before the
    // text is drawn. An answer of 0, or no parent, falls back to the window colour; a colour index
    // plus 1 serves as a brush, so that index 0 is not a null handle.
    HWND parent = GetParent(hwnd);
    LRESULT brush = parent ? SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, type)) : 0;
    return brush ? static_cast<HBRUSH>(brush) : static_cast<HBRUSH>(COLOR_WINDOW + 1);
}

void DrawFocusRect(HDC hdc, const RECT& r) {
    // Sets every second pixel along each side; the right and bottom edges are exclusive, hence the
    // - 1.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(hdc, x, r.top, RGB(0, 0, 0));
        SetPixel(hdc, x, r.bottom - 1, RGB(0, 0, 0));
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(hdc, r.left, y, RGB(0, 0, 0));
        SetPixel(hdc, r.right - 1, y, RGB(0, 0, 0));
    }
}

void FillBox(HDC hdc, int l, int t, int r, int b, HBRUSH brush) {
    RECT rc;
    SetRect(&rc, l, t, r, b);
    FillRect(hdc, &rc, brush);
}

// A push button as Windows 3.1 draws it: a black outline with cut corners (two pixels
// thick for the default button), a two-pixel bevel, the centred text, a dotted focus frame.
void PaintButton(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int w = rc.right, h = rc.bottom;
    bool pressed = GetWindowWord(hwnd, kStateWord) & kPressed;
    bool isDefault = (GetWindowLong(hwnd, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    HBRUSH background = ParentColors(hwnd, hdc, CTLCOLOR_BTN);
    FillRect(hdc, &rc, background);
    HBRUSH black = static_cast<HBRUSH>(COLOR_WINDOWFRAME + 1);
    int edge = isDefault ? 2 : 1;
    // The horizontal bars leave out the first and last column and the vertical bars the first and
    // last row, so the four corner pixels keep the parent's background, with either thickness.
    FillBox(hdc, 1, 0, w - 1, edge, black);
    FillBox(hdc, 1, h - edge, w - 1, h, black);
    FillBox(hdc, 0, 1, edge, h - 1, black);
    FillBox(hdc, w - edge, 1, w, h - 1, black);
    FillBox(hdc, edge, edge, w - edge, h - edge, COLOR_BTNFACE + 1);
    if (pressed) {
        FillBox(hdc, edge, edge, w - edge, edge + 1, COLOR_BTNSHADOW + 1);
        FillBox(hdc, edge, edge, edge + 1, h - edge, COLOR_BTNSHADOW + 1);
    } else {
        FillBox(hdc, edge, edge, w - edge - 1, edge + 2, COLOR_BTNHIGHLIGHT + 1);
        FillBox(hdc, edge, edge, edge + 2, h - edge - 1, COLOR_BTNHIGHLIGHT + 1);
        // The shadow goes on after the highlight and wins where they meet. At the lower left, the
        // highlight keeps column edge down to row h - edge - 2, while the shadow starts one column
        // further right, which gives the slanted joint.
        FillBox(hdc, edge + 1, h - edge - 2, w - edge, h - edge, COLOR_BTNSHADOW + 1);
        FillBox(hdc, w - edge - 2, edge + 1, w - edge, h - edge, COLOR_BTNSHADOW + 1);
    }
    HGDIOBJ oldFont = SelectObject(hdc, FontOf(hwnd) ? FontOf(hwnd) : GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    char text[128];
    GetWindowText(hwnd, text, sizeof text);
    RECT inner = rc;
    if (pressed)
        OffsetRect(&inner, 1, 1);
    DrawText(hdc, text, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() == hwnd) {
        RECT textBox = inner;
        // DT_CALCRECT measures the text without drawing it. The frame is then centred like the
        // text with two pixels to spare at each side: w = 80 and tw = 30 give 23 to 57. Working
        // from inner makes it shift along with a pressed button's text.
        DrawText(hdc, text, -1, &textBox, DT_CALCRECT | DT_SINGLELINE);
        int tw = textBox.right - textBox.left, th = textBox.bottom - textBox.top;
        RECT focus;
        SetRect(&focus, inner.left + (w - tw) / 2 - 2, inner.top + (h - th) / 2,
                inner.left + (w - tw) / 2 + tw + 2, inner.top + (h - th) / 2 + th);
        DrawFocusRect(hdc, focus);
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

// Repaints only when the bit really changes, so the stream of mouse moves during a captured press
// costs no painting.
void SetPressed(HWND hwnd, bool pressed) {
    WORD state = GetWindowWord(hwnd, kStateWord);
    WORD next =
        pressed ? static_cast<WORD>(state | kPressed) : static_cast<WORD>(state & ~kPressed);
    if (next != state) {
        SetWindowWord(hwnd, kStateWord, next);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// BUTTON and STATIC keep their font in the window's extra bytes.
LRESULT FontMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Any message but WM_GETFONT is taken as WM_SETFONT. The control only borrows the font:
    // whoever set it has to keep it alive while the control may paint, and delete it afterwards.
    if (msg == WM_GETFONT)
        return FontOf(hwnd);
    SetWindowWord(hwnd, kFontWord, wp);
    if (lp)
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT SetTextAndRepaint(HWND hwnd, WPARAM wp, LPARAM lp) {
    // The text is stored first and the repaint asked for afterwards, so the next paint reads the
    // new text.
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wp, lp);
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
}

void ButtonClicked(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, GetWindowWord(hwnd, GWW_ID), MAKELPARAM(hwnd, BN_CLICKED));
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: PaintButton(hwnd); return 0;
    // Reports the background as erased, because PaintButton fills the whole client area itself;
    // erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
    case WM_GETFONT: return FontMessage(hwnd, msg, wp, lp);
    case WM_GETDLGCODE:
        return DLGC_BUTTON |
               ((GetWindowLong(hwnd, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                            : DLGC_UNDEFPUSHBUTTON);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetCapture(hwnd);
        SetFocus(hwnd);
        SetPressed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        // Holding the capture means a mouse press is under way. Dragging off the button lifts it
        // and dragging back presses it again, so a release outside makes no click.
        if (GetCapture() == hwnd) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // The coordinates are sign-extended because captured moves can lie left of or above
            // the button: 0xFFFB has to read as -5, not 65531.
            POINT pt{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
            SetPressed(hwnd, PtInRect(&rc, pt));
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            // The capture is given up and the button drawn up before the click is reported, since
            // the parent's handler may open another dialog or destroy this button. wasPressed has
            // to be read before SetPressed clears the bit.
            ReleaseCapture();
            bool wasPressed = GetWindowWord(hwnd, kStateWord) & kPressed;
            SetPressed(hwnd, false);
            if (wasPressed)
                ButtonClicked(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE)
            SetPressed(hwnd, true);
        return 0;
    case WM_KEYUP:
        // Space clicks on release, and only if the button is still pressed, so a key-up whose
        // key-down went to another window does nothing.
        if (wp == VK_SPACE && (GetWindowWord(hwnd, kStateWord) & kPressed)) {
            SetPressed(hwnd, false);
            ButtonClicked(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETTEXT: return SetTextAndRepaint(hwnd, wp, lp);
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

void PaintStatic(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH background = ParentColors(hwnd, hdc, CTLCOLOR_STATIC);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    if (style == SS_ICON) {
        // The text names the icon: "#106" is icon 106 of the module.
        if (text[0] == '#') {
            HICON icon = LoadIcon(GetWindowWord(hwnd, GWW_HINSTANCE),
                                  static_cast<UINT>(std::strtoul(text + 1, nullptr, 10)));
            DrawIcon(hdc, 0, 0, icon);
        }
    } else {
        FillRect(hdc, &rc, background);
        HGDIOBJ oldFont =
            SelectObject(hdc, FontOf(hwnd) ? FontOf(hwnd) : GetStockObject(SYSTEM_FONT));
        // Set after ParentColors, so the grey of a disabled control overrides a text colour the
        // parent chose.
        if (!IsWindowEnabled(hwnd))
            SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        UINT align = style == SS_CENTER ? DT_CENTER : style == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        DrawText(hdc, text, -1, &rc, align | DT_WORDBREAK);
        SelectObject(hdc, oldFont);
    }
    EndPaint(hwnd, &ps);
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: PaintStatic(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
    case WM_GETFONT: return FontMessage(hwnd, msg, wp, lp);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETTEXT: return SetTextAndRepaint(hwnd, wp, lp);
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

} // namespace

// Only forgets the records; no window is destroyed and no font deleted here. A DialogBox loop
// still running finds its record gone and returns -1.
void ResetDialogs() {
    DialogGlobals& g = Dialogs();
    g.dialogs.clear();
    g.modalStack.clear();
    g.observer = nullptr;
}

// One WNDCLASS is filled step by step, so the order counts: the extra bytes go back to 0 and the
// background is set only once BUTTON and STATIC are registered. DialogBox calls this each time, so
// it also runs for classes already registered.
void RegisterSystemClasses() {
    WNDCLASS wc{};
    wc.cbWndExtra = 4;
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = "BUTTON";
    RegisterClass(&wc);
    wc.lpfnWndProc = StaticProc;
    wc.lpszClassName = "STATIC";
    RegisterClass(&wc);
    wc.cbWndExtra = 0;
    wc.lpfnWndProc = DefDlgProc;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
}

} // namespace detail

// The observer is called with true once a dialog is set up and about to run its loop, and with
// false and the result after it is gone. A new observer replaces the old one.
void SetDialogObserver(DialogObserver observer) {
    detail::Dialogs().observer = std::move(observer);
}

// The innermost running dialog, or 0. During its own WM_INITDIALOG a dialog is not yet the current
// one.
HWND CurrentDialog() {
    auto& stack = detail::Dialogs().modalStack;
    return stack.empty() ? 0 : stack.back();
}

} // namespace win

using namespace win::detail;

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    auto& dialogs = Dialogs().dialogs;
    // Messages sent while CreateWindow runs find no record yet and get the default handling, so
    // the DLGPROC does not see them.
    auto it = dialogs.find(dialog);
    if (it != dialogs.end() && it->second.proc) {
        BOOL handled = it->second.proc(dialog, msg, wp, lp);
        // The answer to WM_INITDIALOG goes back even when it is FALSE, because DialogBox decides
        // from it who sets the focus.
        if (msg == WM_INITDIALOG)
            return handled;
        if (handled)
            return TRUE;
    }
    switch (msg) {
    // Closing is only a request: the dialog procedure gets IDCANCEL like a click on Cancel, and
    // the dialog stays open unless it calls EndDialog.
    case WM_CLOSE: PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); return 0;
    case DM_GETDEFID: {
        HWND button = DefaultButton(dialog);
        // The id is in the low word; the nonzero high word tells a default button with id 0 from
        // having no default button.
        return button ? MAKELONG(GetWindowWord(button, GWW_ID), 0x534B) : 0;
    }
    default: return DefWindowProc(dialog, msg, wp, lp);
    }
}

// Returns only when the dialog is over, with the result given to EndDialog, or -1 when the
// template is not found, the window cannot be made or the loop stops without EndDialog.
int DialogBox(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc) {
    const MODULERESOURCES* res = win::ModuleResources(instance);
    const RESDIALOG* tpl = nullptr;
    // A module without resources skips the loop; if two templates share an id, the last one is
    // taken.
    for (UINT i = 0; res && i < res->cDialogs; ++i) {
        if (res->dialogs[i].id == templateId)
            tpl = &res->dialogs[i];
    }
    if (tpl == nullptr)
        return -1;
    RegisterSystemClasses();
    HFONT font = 0;
    // Points become pixels at 96 per inch, so 8 points give 11. The negative height asks for that
    // character height rather than cell height.
    if (tpl->style & DS_SETFONT)
        font = CreateFont(-MulDiv(tpl->pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          ANSI_CHARSET, 0, 0, 0, 0, tpl->faceName);
    BaseUnits units = UnitsOf(font);
    // Template measures are quarters of the base width and eighths of the base height: with units
    // of 8 by 16, 50 across is 100 pixels and 14 down is 28.
    auto px = [&](int dlu) { return MulDiv(dlu, units.x, 4); };
    auto py = [&](int dlu) { return MulDiv(dlu, units.y, 8); };

    // WS_VISIBLE is held back, so the dialog stays hidden until its controls exist and
    // WM_INITDIALOG has run.
    DWORD style = tpl->style & 0xFFFF0000 & ~WS_VISIBLE; // the low word holds dialog styles
    HWND dialog = CreateWindow(kDialogClass, tpl->caption, style, px(tpl->x), py(tpl->y), 0, 0,
                               owner, 0, instance, nullptr);
    if (dialog == 0) {
        if (font)
            DeleteObject(font);
        return -1;
    }
    // The template gives the client size, but the frame depends on modalFrame, which can be set
    // only once the record exists. So the window is made with size 0 and then sized to the client
    // area plus the insets.
    Window* w = FindWindow(dialog);
    w->modalFrame = (tpl->style & DS_MODALFRAME) != 0;
    Insets in = WindowInsets(*w);
    MoveWindow(dialog, w->x, w->y, px(tpl->cx) + in.left + in.right,
               py(tpl->cy) + in.top + in.bottom, FALSE);
    // From here on DefDlgProc reaches the caller's procedure and EndDialog finds the dialog, even
    // when called from WM_INITDIALOG.
    Dialogs().dialogs[dialog] = DialogState{proc, font, false, 0};
    for (UINT i = 0; i < tpl->cItems; ++i) {
        const RESDLGITEM& item = tpl->items[i];
        HWND child = CreateWindow(item.className, item.text, item.style | WS_CHILD, px(item.x),
                                  py(item.y), px(item.cx), py(item.cy), dialog,
                                  static_cast<HMENU>(item.id), instance, nullptr);
        if (child && font)
            SendMessage(child, WM_SETFONT, font, 0);
    }
    HWND firstStop = 0;
    for (HWND child : FindWindow(dialog)->children) {
        if (GetWindowLong(child, GWL_STYLE) & WS_TABSTOP) {
            firstStop = child;
            break;
        }
    }
    // A nonzero answer asks for the default focus; zero means the procedure has placed the focus
    // itself. The procedure may also have destroyed the control, hence IsWindow.
    if (SendMessage(dialog, WM_INITDIALOG, firstStop, 0) && firstStop && IsWindow(firstStop))
        SetFocus(firstStop);
    // An owner that was already disabled is not enabled at the end, so whoever disabled it keeps
    // control of that.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    if (IsWindow(dialog) && (tpl->style & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOW);
    // Pushed before the observer is told, so CurrentDialog already names this dialog inside the
    // callback.
    Dialogs().modalStack.push_back(dialog);
    if (Dialogs().observer)
        Dialogs().observer(dialog, true, 0);

    int result = -1;
    MSG msg;
    for (;;) {
        // Looked up again on every pass, because handlers may destroy the dialog or reset the
        // records. Testing ended before GetMessage lets an EndDialog from WM_INITDIALOG close the
        // dialog without waiting for input.
        auto it = Dialogs().dialogs.find(dialog);
        if (it == Dialogs().dialogs.end() || !IsWindow(dialog))
            break;
        if (it->second.ended) {
            result = it->second.result;
            break;
        }
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The input ended (or WM_QUIT): the dialog closes as if cancelled, and the quit
            // goes on to the outer loop.
            if (msg.message == WM_QUIT && msg.wParam != 0)
                PostQuitMessage(msg.wParam);
            break;
        }
        // Messages for windows outside this dialog are dispatched here too, so the rest of the
        // program keeps painting and getting its timers while the dialog is up.
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    std::erase(Dialogs().modalStack, dialog);
    // The owner is enabled before the dialog's window goes: Windows cannot activate a disabled
    // owner and would pass activation to another window.
    if (ownerWasEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    auto it = Dialogs().dialogs.find(dialog);
    if (it != Dialogs().dialogs.end()) {
        // The font handle is copied out because the record is erased before the font is deleted.
        // The font goes last, as the controls use it until DestroyWindow is done, and the record
        // outlives the window so that the procedure still gets its closing messages.
        HFONT dialogFont = it->second.font;
        DestroyWindow(dialog);
        Dialogs().dialogs.erase(dialog);
        if (dialogFont)
            DeleteObject(dialogFont);
    }
    if (Dialogs().observer)
        Dialogs().observer(dialog, false, result);
    return result;
}

// Destroys nothing itself, so a handler can go on using the dialog after calling it. A second call
// before the loop looks again replaces the result.
void EndDialog(HWND dialog, int result) {
    auto& dialogs = Dialogs().dialogs;
    auto it = dialogs.find(dialog);
    if (it == dialogs.end())
        return;
    it->second.ended = true;
    it->second.result = result;
    PostMessage(dialog, WM_NULL, 0, 0); // wakes the modal loop
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FindWindow(dialog);
    if (w == nullptr)
        return 0;
    for (HWND child : w->children) {
        // The id word is sign-extended, so a control stored with 0xFFFF is found as -1. Only
        // direct children are searched, and the first match wins.
        if (static_cast<int16_t>(GetWindowWord(child, GWW_ID)) == id)
            return child;
    }
    return 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    SetWindowText(GetDlgItem(dialog, id), text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

// TRUE means the message is used up, dispatched here if need be, and the caller must not dispatch
// it again.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (msg == nullptr || DialogOf(msg->hwnd) != dialog)
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_RETURN: {
            HWND button = DefaultButton(dialog);
            // Enter goes to the default button whichever control has the focus; with no default
            // button the dialog gets IDOK.
            Click(dialog, button, button ? GetWindowWord(button, GWW_ID) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE: Click(dialog, GetDlgItem(dialog, IDCANCEL), IDCANCEL); return TRUE;
        // A negative key state means the key is down, so Shift+Tab goes backwards.
        case VK_TAB: NextTabStop(dialog, GetKeyState(VK_SHIFT) < 0); return TRUE;
        default: break;
        }
    }
    // Drops the characters belonging to the three keys handled above, so that no control receives
    // them as typed text.
    if (msg->message == WM_CHAR &&
        (msg->wParam == '\r' || msg->wParam == 0x1B || msg->wParam == '\t'))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

DWORD GetDialogBaseUnits() {
    // Font 0 makes UnitsOf measure the system font, so dialogs with a font of their own use other
    // units than these.
    BaseUnits units = UnitsOf(0);
    return MAKELONG(static_cast<WORD>(units.x), static_cast<WORD>(units.y));
}
