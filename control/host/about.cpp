// about.cpp - the About box and help of the design environment. The popup window that the
// host shows for (About) opens the About box; HM_HELP opens the help topic of a property,
// the Change event or the control. Offers ABOUTPOPUPWNDPROC, ABOUTDLGPROC, ShowAboutPopup
// and ShowHelp.
#include "dateedit.h"

namespace {

// Posted by the popup to itself: the box opens only once the show has completed.
constexpr UINT PM_SHOWABOUT = WM_USER + 0x4D;
static_assert(PM_SHOWABOUT == 0x044D);

constexpr char kszPopupClass[] = "VeskotVbx_ClassAboutDlg";
constexpr char kszHelpFile[] = "VESKOT.HLP";
constexpr UINT IDD_ABOUT = 112;
constexpr int IDC_VERSION = 1002;
constexpr int VERSION_MAJOR = 3, VERSION_MINOR = 1, VERSION_BUILD = 20;

struct HelpContext {
    WORD wKind; // HELPKIND_PROPERTY or HELPKIND_EVENT
    WORD iIndex;
    DWORD idContext;
};

constexpr HelpContext kHelpContexts[] = {
    {HELPKIND_PROPERTY, IPROP_TEXT, 5},           {HELPKIND_PROPERTY, IPROP_TIMESTEP, 4},
    {HELPKIND_PROPERTY, IPROP_ALIGNMENT, 2},      {HELPKIND_PROPERTY, IPROP_FORMATOPTION, 3},
    {HELPKIND_PROPERTY, IPROP_TIMERESOLUTION, 7}, {HELPKIND_PROPERTY, IPROP_FORMAT, 8},
    {HELPKIND_PROPERTY, IPROP_SHOWBUTTONS, 10},   {HELPKIND_PROPERTY, IPROP_KEYBOARDENTRY, 11},
    {HELPKIND_PROPERTY, IPROP_WRAPAROUND, 9},     {HELPKIND_EVENT, IEVENT_CHANGE, 6},
};
static_assert(sizeof kHelpContexts / sizeof kHelpContexts[0] == 10);
constexpr DWORD IDH_CONTROL = 1; // help on the control as a whole

// The context of a help request, 0 when the host's own help should answer.
DWORD FindHelpContext(WORD wKind, WORD iIndex) {
    if (wKind != HELPKIND_PROPERTY && wKind != HELPKIND_EVENT)
        return IDH_CONTROL;
    for (const HelpContext& context : kHelpContexts) {
        if (context.wKind == wKind && context.iIndex == iIndex)
            return context.idContext;
    }
    return 0;
}

} // namespace

BOOL ABOUTDLGPROC(HWND hdlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        // Centred across the screen, a third of the way down.
        RECT rc;
        GetWindowRect(hdlg, &rc);
        int w = rc.right - rc.left;
        int h = rc.bottom - rc.top;
        int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 3;
        MoveWindow(hdlg, x, y, w, h, FALSE);
        char szVersion[32];
        wsprintf(szVersion, "Version %d.%02d.%03d", VERSION_MAJOR, VERSION_MINOR, VERSION_BUILD);
        SetDlgItemText(hdlg, IDC_VERSION, szVersion);
        return TRUE;
    }
    case WM_COMMAND:
        if (wp == IDOK)
            EndDialog(hdlg, 1);
        else if (wp == IDCANCEL)
            EndDialog(hdlg, 0);
        return TRUE;
    default: return FALSE;
    }
}

LRESULT ABOUTPOPUPWNDPROC(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wp != 0) {
            PostMessage(hwnd, PM_SHOWABOUT, 0, 0);
            return 0;
        }
        break;
    case PM_SHOWABOUT:
        ShowWindow(hwnd, SW_HIDE);
        DialogBox(g_hInstance, IDD_ABOUT, 0, ABOUTDLGPROC);
        // The popup has done its work: it never outlives the box.
        DestroyWindow(hwnd);
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT ShowAboutPopup(HCTL hctl, HWND hwnd, WPARAM iProp) {
    if (iProp != IPROP_ABOUT)
        return HostDefControlProc(hctl, hwnd, HM_INITPROPPOPUP, iProp, 0);
    return CreateWindow(kszPopupClass, nullptr, WS_POPUP, 0, 0, 0, 0, 0, 0, g_hInstance, nullptr);
}

LRESULT ShowHelp(HCTL hctl, HWND hwnd, WPARAM wp) {
    DWORD idContext = FindHelpContext(LOBYTE(wp), HIBYTE(wp));
    if (idContext == 0)
        return HostDefControlProc(hctl, hwnd, HM_HELP, wp, 0);
    WinHelp(hwnd, kszHelpFile, HELP_CONTEXT, idContext);
    return 0;
}
