// ctlproc.cpp - DATECTLPROC, the control procedure: every window and host message of a
// DateEdit control arrives here and goes to its handler or to the host's default
// processing. The small handlers that belong to no subsystem (initialise, created, focus,
// window text, settings change, font) live here too.
#include "dateedit.h"

#include <cstring>

namespace {

constexpr UINT IDT_SPINDELAY = 1;
constexpr UINT IDT_SPINREPEAT = 2;

// HM_INITIALIZE: a zeroed record with no field selected, TimeStep 1 and the date order.
void InitializeControl(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    std::memset(pData, 0, sizeof(DATEEDITDATA));
    ClearFields(pData); // a new control may have the handle of one that is gone
    pData->iCurField = -1;
    pData->nTimeStep = 1;
    ReadIntlSettings(hctl);
}

// HM_CREATED: the Language text "default" and FormatOption 0 when nothing was stored.
void ControlCreated(HCTL hctl) {
    static const char szDefault[] = "default";
    DATEEDITDATA* pData = DerefData(hctl);
    if (pData->hstrLanguage == 0)
        HostSetString(&pData->hstrLanguage, szDefault, sizeof szDefault - 1);
    pData = DerefData(hctl);
    if (pData->hstrFormat == 0)
        SetFormatOption(hctl, 0);
}

void InvalidateCurrentField(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    if (pData->iCurField >= 0) {
        RECT rc = pData->aFields[pData->iCurField].rc;
        HostInvalidate(hctl, &rc, TRUE);
    }
}

void FocusGained(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    pData->fHasFocus = 1;
    if (pData->iCurField < 0)
        SelectFirstField(hctl);
    InvalidateCurrentField(hctl);
}

void FocusLost(HCTL hctl) {
    DerefData(hctl)->fHasFocus = 0;
    InvalidateCurrentField(hctl);
}

// WM_GETTEXT: the Format text in design mode, else the display text; returns its length.
LRESULT GetWindowTextOf(HCTL hctl, WPARAM cbBuffer, LPSTR pszBuffer) {
    if (cbBuffer == 0 || pszBuffer == nullptr)
        return 0;
    if (HostGetMode() == MODE_DESIGN)
        GetFormatText(hctl, pszBuffer, cbBuffer);
    else
        GetDisplayText(hctl, pszBuffer, cbBuffer);
    return lstrlen(pszBuffer);
}

LRESULT GetWindowTextLengthOf(HCTL hctl) {
    char szText[80];
    return GetWindowTextOf(hctl, sizeof szText, szText);
}

// WM_WININICHANGE: the "intl" section (or every section) re-reads the settings.
LRESULT SettingsChanged(HCTL hctl, LPCSTR pszSection) {
    if (pszSection != nullptr && lstrcmpi(pszSection, "intl") != 0)
        return 0;
    ReadIntlSettings(hctl);
    CompileFormat(hctl);
    return 0;
}

LRESULT SetControlFont(HCTL hctl, HFONT hFont) {
    DerefData(hctl)->hFont = hFont;
    InvalidateLayout(hctl);
    return 0;
}

// WM_PAINT: into the DC the message brings, or between BeginPaint and EndPaint.
void Paint(HCTL hctl, HWND hwnd, HDC hdc) {
    if (hdc != 0) {
        PaintControl(hctl, hwnd, hdc);
        return;
    }
    PAINTSTRUCT ps;
    hdc = BeginPaint(hwnd, &ps);
    PaintControl(hctl, hwnd, hdc);
    EndPaint(hwnd, &ps);
}

// HM_METHOD 5 releases both spin buttons and stops their auto-repeat, whose ticks would
// step nothing from then on; 10 clears the value as an empty Text does.
LRESULT Method(HCTL hctl, HWND hwnd, WPARAM wp, LPARAM lp) {
    constexpr WPARAM METHOD_RELEASE = 5;
    constexpr WPARAM METHOD_CLEAR = 10;
    if (wp == METHOD_CLEAR) {
        SetTextProperty(hctl, 0);
        return 0;
    }
    if (wp == METHOD_RELEASE) {
        TrackMouse(hctl, hwnd, 0, 0, 0);
        KillTimer(hwnd, IDT_SPINDELAY);
        KillTimer(hwnd, IDT_SPINREPEAT);
    }
    return HostDefControlProc(hctl, hwnd, HM_METHOD, wp, lp);
}

// Spin-button auto-repeat: the first tick of the 250 ms delay starts the 100 ms repeat;
// every tick steps while a button is held.
void Timer(HCTL hctl, HWND hwnd, WPARAM idTimer) {
    if (idTimer == IDT_SPINDELAY) {
        KillTimer(hwnd, IDT_SPINDELAY);
        SetTimer(hwnd, IDT_SPINREPEAT, 100, nullptr);
    }
    DATEEDITDATA* pData = DerefData(hctl);
    if (pData->fUpPressed)
        StepField(hctl, 1);
    else if (pData->fDownPressed)
        StepField(hctl, -1);
}

int16_t PointX(LPARAM lp) {
    return static_cast<int16_t>(LOWORD(static_cast<DWORD>(lp)));
}
int16_t PointY(LPARAM lp) {
    return static_cast<int16_t>(HIWORD(static_cast<DWORD>(lp)));
}

// A press steps a spin button at once and starts the delay; the pointer is captured until
// the release, so a release outside the window still lets the button go.
void ButtonDown(HCTL hctl, HWND hwnd, LPARAM lp) {
    TrackMouse(hctl, hwnd, PointX(lp), PointY(lp), 1);
    SetTimer(hwnd, IDT_SPINDELAY, 250, nullptr);
    SetFocus(hwnd);
    SetCapture(hwnd);
}

void ButtonUp(HCTL hctl, HWND hwnd, LPARAM lp) {
    TrackMouse(hctl, hwnd, PointX(lp), PointY(lp), 0);
    KillTimer(hwnd, IDT_SPINDELAY);
    KillTimer(hwnd, IDT_SPINREPEAT);
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

void KeyDown(HCTL hctl, WPARAM vk) {
    switch (vk) {
    case VK_END: SelectLastField(hctl); break;
    case VK_HOME: SelectFirstField(hctl); break;
    case VK_LEFT: MoveField(hctl, -1); break;
    case VK_RIGHT: MoveField(hctl, 1); break;
    case VK_UP: StepField(hctl, 1); break;
    case VK_DOWN: StepField(hctl, -1); break;
    default: break;
    }
}

} // namespace

LRESULT DATECTLPROC(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
    case WM_SIZE: LayoutControl(hctl, hwnd); break;
    case WM_SETFOCUS: FocusGained(hctl); break;
    case WM_KILLFOCUS: FocusLost(hctl); break;
    case WM_ENABLE: HostInvalidate(hctl, nullptr, FALSE); break;
    case WM_GETTEXT: return GetWindowTextOf(hctl, wp, reinterpret_cast<LPSTR>(lp));
    case WM_GETTEXTLENGTH: return GetWindowTextLengthOf(hctl);
    case WM_PAINT: Paint(hctl, hwnd, wp); break;
    case WM_WININICHANGE: return SettingsChanged(hctl, reinterpret_cast<LPCSTR>(lp));
    case WM_SETFONT: return SetControlFont(hctl, wp);
    case WM_GETFONT: return DerefData(hctl)->hFont;
    case WM_KEYDOWN: KeyDown(hctl, wp); break;
    case WM_CHAR: TypeChar(hctl, static_cast<char>(LOBYTE(wp))); break;
    case WM_TIMER: Timer(hctl, hwnd, wp); break;
    case WM_MOUSEMOVE: TrackMouse(hctl, hwnd, PointX(lp), PointY(lp), wp & MK_LBUTTON); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: ButtonDown(hctl, hwnd, lp); break;
    case WM_LBUTTONUP: ButtonUp(hctl, hwnd, lp); break;
    case HM_CREATED: ControlCreated(hctl); break;
    case HM_INITIALIZE: InitializeControl(hctl); break;
    case HM_GETPROPERTY: return DateEditGetProperty(hctl, hwnd, wp, reinterpret_cast<LPVOID>(lp));
    case HM_SETPROPERTY: return DateEditSetProperty(hctl, hwnd, wp, static_cast<LONG>(lp));
    case HM_INITPROPPOPUP: return ShowAboutPopup(hctl, hwnd, wp);
    case HM_METHOD: return Method(hctl, hwnd, wp, lp);
    case HM_HELP: return ShowHelp(hctl, hwnd, wp);
    default: break;
    }
    return HostDefControlProc(hctl, hwnd, msg, wp, lp);
}
