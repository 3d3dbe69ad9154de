// sysmenu.cpp - the system menu of a window with a control-menu box (WS_SYSMENU): a press on
// the box opens the menu under it with Close (Alt+F4); choosing Close, Enter or C in the
// menu, or a second press on the box soon after the first (a double click) closes the
// window; Escape or a press elsewhere closes the menu. Offers detail::InSystemMenuBox and
// detail::OpenSystemMenu for InjectMouse and DefWindowProc.
#include "winhost.h"
#include "wininternal.h"
#include "winrecords.h"

namespace win::detail {
namespace {

constexpr char kMenuClass[] = "SystemMenu";
constexpr int kItemHeight = 18, kMenuWidth = 120;
constexpr DWORD kDoubleClickMs = 500;

struct MenuState {
    HWND menu = 0;
    HWND owner = 0;
    HWND focus = 0; // the focus before the menu took it
    DWORD openedAt = 0;
    bool hot = false;
};

MenuState& M() {
    static MenuState state;
    return state;
}

void CloseMenu() {
    MenuState s = M();
    M() = MenuState{};
    if (GetCapture() == s.menu)
        ReleaseCapture();
    if (IsWindow(s.menu))
        DestroyWindow(s.menu);
    if (IsWindow(s.focus))
        SetFocus(s.focus);
}

void ChooseClose() {
    HWND owner = M().owner;
    CloseMenu();
    if (IsWindow(owner))
        PostMessage(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool OnItem(LPARAM lp) {
    int x = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lp)));
    int y = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lp)));
    return x >= 0 && x < kMenuWidth && y >= 0 && y < kItemHeight;
}

// The one item, highlighted while the mouse is on it.
void PaintMenu(HWND hwnd, bool hot) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    HFONT font =
        CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(hdc, font);
    RECT item;
    GetClientRect(hwnd, &item);
    FillRect(hdc, &item, static_cast<HBRUSH>((hot ? COLOR_HIGHLIGHT : COLOR_MENU) + 1));
    SetTextColor(hdc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    SetBkMode(hdc, TRANSPARENT);
    InflateRect(&item, -12, 0);
    DrawText(hdc, "&Close", -1, &item, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawText(hdc, "Alt+F4", -1, &item, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, old);
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

LRESULT MenuProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MenuState& s = M();
    switch (msg) {
    case WM_PAINT: PaintMenu(hwnd, s.hot); return 0;
    case WM_MOUSEMOVE:
        if (OnItem(lp) != s.hot) {
            s.hot = !s.hot;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (OnItem(lp))
            ChooseClose();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (OnItem(lp))
            return 0;
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lp))),
                 static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lp)))};
        ClientToScreen(hwnd, &pt);
        Window* owner = FindWindow(s.owner);
        POINT inOwner = pt;
        if (owner != nullptr)
            ScreenToClient(s.owner, &inOwner);
        bool again = owner != nullptr && InSystemMenuBox(*owner, inOwner) &&
                     GetTickCount() - s.openedAt <= kDoubleClickMs;
        if (again)
            ChooseClose();
        else
            CloseMenu();
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == 'C')
            ChooseClose();
        else if (wp == VK_ESCAPE)
            CloseMenu();
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

} // namespace

bool InSystemMenuBox(const Window& w, POINT client) {
    Insets in = WindowInsets(w);
    if ((w.style & WS_SYSMENU) == 0 || in.caption == 0)
        return false;
    // In window coordinates: the square at the left of the title bar, as the frame draws it.
    int x = client.x + in.left, y = client.y + in.top;
    int top = in.top - in.caption;
    int size = in.caption - GetSystemMetrics(SM_CYBORDER);
    return x >= in.left && x < in.left + size && y >= top && y < top + size;
}

void OpenSystemMenu(HWND owner) {
    Window* w = FindWindow(owner);
    if (w == nullptr)
        return;
    if (M().owner == owner && IsWindow(M().menu))
        return;
    CloseMenu();
    WNDCLASS wc{};
    wc.lpfnWndProc = MenuProc;
    wc.lpszClassName = kMenuClass;
    RegisterClass(&wc);
    Insets in = WindowInsets(*w);
    RECT rc;
    GetWindowRect(owner, &rc);
    int x = rc.left + in.left, y = rc.top + in.top - GetSystemMetrics(SM_CYBORDER);
    HWND focus = GetFocus();
    HWND menu = CreateWindow(kMenuClass, "", WS_POPUP | WS_BORDER | WS_VISIBLE, x, y,
                             kMenuWidth + 2, kItemHeight + 2, owner, 0, 0, nullptr);
    if (menu == 0)
        return;
    M() = MenuState{menu, owner, focus, GetTickCount(), false};
    SetCapture(menu);
    SetFocus(menu);
}

void ResetSystemMenu() {
    M() = MenuState{};
}

} // namespace win::detail
